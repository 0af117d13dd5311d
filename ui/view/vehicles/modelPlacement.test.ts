import { describe, expect, it } from 'vitest';
import { Box3, Vector3 } from 'three';

import { modelBodies } from '../../assets/locomotives/bodies';
import { modelPlacement } from './modelPlacement';

const bodies = Object.fromEntries(modelBodies().map((b) => [b.id, b.geometry]));

function authoredBox(id: string): Box3 {
  const geometry = bodies[id];
  if (!geometry) throw new Error(id);
  geometry.computeBoundingBox();
  return geometry.boundingBox as Box3;
}

/** The highest point of a model as authored: the 141-R's chimney, the diesel's cab roof. */
function highestPoint(id: string): Vector3 {
  const position = bodies[id]?.getAttribute('position');
  const top = new Vector3(0, -Infinity, 0);
  for (let i = 0; i < (position?.count ?? 0); i += 1) if ((position?.getY(i) ?? 0) > top.y) top.set(position?.getX(i) ?? 0, position?.getY(i) ?? 0, position?.getZ(i) ?? 0);
  return top;
}

describe('built-in model placement', () => {
  it('A 141-R model faces forward although it was authored backwards', () => {
    const chimney = highestPoint('141-R');
    // Authored with its smoke box and chimney at -x ...
    expect(chimney.x).toBeLessThan(-8);
    // ... and drawn with them ahead, at +x of the vehicle's frame.
    const drawn = chimney.clone().applyMatrix4(modelPlacement(authoredBox('141-R'), '141-R', 'HO'));
    expect(drawn.x).toBeGreaterThan(0.9);
    expect(drawn.z).toBeGreaterThan(0.4);
  });

  it('keeps a model authored forwards as it is, and draws an unknown id as the first model', () => {
    const front = new Vector3(8, 1, 0).applyMatrix4(modelPlacement(authoredBox('BB67000'), 'BB67000', 'HO'));
    expect(front.x).toBeGreaterThan(0.9);
    expect(modelPlacement(authoredBox('BB67000'), 'no such model', 'HO').equals(modelPlacement(authoredBox('BB67000'), 'BB67000', 'HO'))).toBe(true);
  });

  // Real length × width × height in metres, at 10 scene units per metre over the scale's ratio.
  it.each([
    ['BB67000', 'HO', 87, [17.09, 2.94, 4.14]],
    ['BB67000', 'N', 160, [17.09, 2.94, 4.14]],
    ['EAD-X', 'HO', 87, [21.2, 2.85, 3.74]],
    ['EAD-X', 'N', 160, [21.2, 2.85, 3.74]],
    ['141-R', 'HO', 87, [24.13, 3.1, 4.28]],
    ['141-R', 'N', 160, [24.13, 3.1, 4.28]],
  ] as const)('draws the %s in %s at its real size over 1:%d, centred and set on the rails', (id, scale, ratio, [length, width, height]) => {
    const drawn = authoredBox(id).clone().applyMatrix4(modelPlacement(authoredBox(id), id, scale));
    const size = drawn.getSize(new Vector3());
    expect(size.x).toBeCloseTo((length / ratio) * 10, 6);
    expect(size.y).toBeCloseTo((width / ratio) * 10, 6);
    expect(size.z).toBeCloseTo((height / ratio) * 10, 6);
    expect((drawn.min.x + drawn.max.x) / 2).toBeCloseTo(0, 6);
    expect((drawn.min.y + drawn.max.y) / 2).toBeCloseTo(0, 6);
    expect(drawn.min.z).toBeCloseTo(-0.015, 6);
  });
});
