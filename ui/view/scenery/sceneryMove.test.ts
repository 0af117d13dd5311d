import { describe, expect, it } from 'vitest';

import { findPreset } from './presets';
import { selectionPivot, sceneryMoves } from './sceneryMove';
import type { SceneryObject } from './sceneryTypes';

const house: SceneryObject = { id: 1, position: { x: 100, y: 0 }, rotation: 0, kind: findPreset('house_small')!.make(87, 1) };
const road: SceneryObject = {
  id: 2,
  position: { x: 0, y: 0 },
  rotation: 0,
  altitude: 20,
  kind: { ...(findPreset('road_dirt')!.make(87, 1) as Extract<SceneryObject['kind'], { type: 'Road' }>), points: [{ x: 0, y: 0 }, { x: 0, y: 200 }] },
};

describe('moving the selected scenery', () => {
  it('pivots at the middle of the footprints and the lowest base', () => {
    expect(selectionPivot([house])).toMatchObject({ x: 100, y: 0, z: 0 });
    expect(selectionPivot([road])).toMatchObject({ x: 0, y: 100, z: 20 });
  });

  it('sends only the objects that moved, to a tenth of a millimetre', () => {
    expect(sceneryMoves([house, road], { x: 0, y: 0 }, { dx: 0, dy: 0, angle: 0 })).toEqual([]);
    expect(sceneryMoves([house, road], { x: 0, y: 0 }, { dx: 12.34, dy: -5, angle: 0 })).toEqual([
      { id: 1, position: { x: 112.3, y: -5 }, rotation: 0 },
      { id: 2, position: { x: 12.3, y: -5 }, rotation: 0 },
    ]);
  });

  it('turns the group rigidly about the pivot', () => {
    const [moved] = sceneryMoves([house], { x: 0, y: 0 }, { dx: 0, dy: 0, angle: Math.PI / 2 });
    expect(moved!.position.x).toBeCloseTo(0);
    expect(moved!.position.y).toBeCloseTo(100);
    expect(moved!.rotation).toBeCloseTo(90);
    const [back] = sceneryMoves([{ ...house, rotation: 10 }], { x: 100, y: 0 }, { dx: 0, dy: 0, angle: -Math.PI / 9 });
    expect(back!.rotation).toBeCloseTo(350);
  });
});
