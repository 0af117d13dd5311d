import { describe, expect, it } from 'vitest';

import { edgeAt, edges, insertedPoint, movedPoint, removedPoint, withKindPoints } from './pointEdits';
import { findPreset } from './presets';

const fence = { ...findPreset('fence_wood')!.make(87, 1), points: [{ x: 0, y: 0, z: 0 }, { x: 100, y: 0, z: 10 }] };
const lake = { ...findPreset('lake')!.make(87, 1), outline: [{ x: 0, y: 0 }, { x: 100, y: 0 }, { x: 0, y: 100 }] };

describe('editing the points of a drawn object', () => {
  it('moves a point in the plane and keeps its height', () => {
    expect(movedPoint(fence.points, 1, { x: 50.04, y: 20 })).toEqual([{ x: 0, y: 0, z: 0 }, { x: 50, y: 20, z: 10 }]);
  });

  it('inserts a point on an edge with its height between its ends, to 0.1 mm', () => {
    expect(insertedPoint(fence.points, 0, 0.333)).toEqual([fence.points[0], { x: 33.3, y: 0, z: 3.3 }, fence.points[1]]);
    // The closing edge of an outline runs back to the first point.
    expect(insertedPoint(lake.outline, 2, 0.5)[3]).toEqual({ x: 0, y: 50, z: 0 });
  });

  it.each([
    ['a fence of two points', fence, fence.points, null],
    ['a lake of three', lake, lake.outline, null],
    ['a lake of four', lake, [...lake.outline, { x: -50, y: 50 }], 3],
  ] as const)('removes a point from %s only above the least it needs', (_case, kind, points, left) => {
    const next = removedPoint(kind, [...points], 0);
    expect(next?.length ?? null).toBe(left);
  });

  it('finds the edge under the pointer and where along it, the closing edge of an outline included', () => {
    const screen = [{ x: 0, y: 0 }, { x: 100, y: 0 }, { x: 100, y: 100 }];
    expect(edgeAt(screen, false, { x: 25, y: 3 }, 5)).toEqual({ edge: 0, fraction: 0.25 });
    expect(edgeAt(screen, false, { x: 50, y: 50 }, 5)).toBeNull();
    expect(edgeAt(screen, true, { x: 50, y: 50 }, 5)).toEqual({ edge: 2, fraction: 0.5 });
    expect(edges(2, true)).toEqual([[0, 1]]);
  });

  it('stores the new points in the kind\'s own member, to 0.1 mm', () => {
    expect(withKindPoints(lake, [{ x: 1.04, y: 2 }, { x: 3, y: 4 }, { x: 5, y: 6.06 }])).toMatchObject({ outline: [{ x: 1 }, { x: 3 }, { x: 5, y: 6.1 }] });
  });
});
