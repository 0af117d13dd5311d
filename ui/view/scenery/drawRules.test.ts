import { describe, expect, it } from 'vitest';

import { createArgs, drawnKind, turnedBy, withPoint } from './drawRules';
import { findPreset } from './presets';

describe('the place tool', () => {
  it.each([
    [0, false, false, 15],
    [0, true, false, 345],
    [350, false, false, 5],
    [10, false, true, 15],
    [0, true, true, 355],
  ])('turns %s° by r (shift %s, alt %s) to %s°', (from, shift, alt, to) => {
    expect(turnedBy(from, { shift, alt })).toBe(to);
  });

  it('creates an object on the relief at altitude 0', () => {
    const kind = findPreset('tree_conifer')!.make(87, 5);
    expect(createArgs(kind, { x: 10.04, y: -3.06 }, 30, 42, true)).toEqual({ kind, position: { x: 10, y: -3.1 }, rotation: 30, altitude: 0, onTerrain: true });
    expect(createArgs(kind, { x: 0, y: 0 }, 0, 42, false)).toMatchObject({ altitude: 42, onTerrain: false });
  });
});

describe('the line and outline tools', () => {
  it('ignores a click within half a millimetre of the last point', () => {
    const one = withPoint([], { x: 10, y: 10 }, false);
    expect(withPoint(one, { x: 10.4, y: 10.2 }, false)).toBe(one);
    expect(withPoint(one, { x: 11, y: 10 }, false)).toHaveLength(2);
  });

  it('snaps the new segment to 15° steps with Shift', () => {
    const [, p] = withPoint([{ x: 0, y: 0 }], { x: 100, y: 3 }, true);
    expect(p).toEqual({ x: 100, y: 0 });
  });

  it('gives the points relative to the first, to a tenth of a millimetre', () => {
    const road = drawnKind(findPreset('road_dirt')!.make(87, 1), [{ x: 100, y: 50 }, { x: 200.04, y: 50 }], 0);
    expect(road).toMatchObject({ type: 'Road', points: [{ x: 0, y: 0, z: 0 }, { x: 100, y: 0, z: 0 }] });
    const lake = drawnKind(findPreset('lake')!.make(87, 1), [{ x: 1, y: 1 }, { x: 5, y: 1 }, { x: 5, y: 5 }], 12);
    expect(lake).toMatchObject({ type: 'Lake', outline: [{ x: 0, y: 0, z: 12 }, { x: 4, y: 0, z: 12 }, { x: 4, y: 4, z: 12 }] });
  });
});
