import { describe, expect, it } from 'vitest';

import { skirtGeometry, skirtProfile } from './skirt';
import { decodeTerrain, type TerrainGrid } from './terrainGrid';

// 5 × 3 cells of 10 mm from the origin; one cell raised and one dug.
function grid(raised = 30, dug = 0): TerrainGrid {
  const g = decodeTerrain({ origin: { x: 0, y: 0 }, cell_size: 10, cols: 5, rows: 3, heights: '', free: '' }, null);
  g.heights[1 * 5 + 4] = raised;
  g.heights[1 * 5 + 2] = dug;
  return g;
}

const square = [{ x: 0, y: 0 }, { x: 40, y: 0 }, { x: 40, y: 20 }, { x: 0, y: 20 }];

describe('the relief\'s skirt', () => {
  it.each<[string, number, number, number]>([
    ['reaches 10 mm under the plain ground', 30, 0, -10],
    ['and 10 mm under a dug hole', 30, -25, -35],
  ])('%s', (_, raised, dug, bottom) => {
    expect(skirtProfile(grid(raised, dug), null).bottom).toBe(bottom);
  });

  it('runs round the border cells without a baseboard, at their heights', () => {
    const { points } = skirtProfile(grid(), null);
    expect(points).toHaveLength(2 * 4 + 2 * 2);
    expect(points.find((p) => p.x === 40 && p.y === 10)?.top).toBe(30);
    expect(points.some((p) => p.x === 20 && p.y === 10)).toBe(false);
  });

  it('follows the baseboard every half cell, with the surface between cells and 0 off the grid', () => {
    const { points } = skirtProfile(grid(), [...square.slice(0, 2), { x: 60, y: 10 }, { x: 40, y: 20 }, { x: 0, y: 20 }]);
    // 40 mm, then 22.4 and 22.4 mm out beyond the grid and back, 40 and 20 mm: 8 + 5 + 5 + 8 + 4 steps.
    expect(points).toHaveLength(30);
    expect(points.find((p) => p.x === 40 && p.y === 0)?.top).toBe(0);
    expect(points.find((p) => p.x === 60 && p.y === 10)?.top).toBe(0);
    const onRight = skirtProfile(grid(), square).points.find((p) => p.x === 40 && p.y === 5);
    expect(onRight?.top).toBeCloseTo(15, 6);
  });

  it('closes the wall: two triangles per step, the last back to the first', () => {
    const profile = skirtProfile(grid(), square);
    const geometry = skirtGeometry(profile);
    const n = profile.points.length;
    expect(geometry.getAttribute('position').count).toBe(2 * n);
    const index = Array.from(geometry.getIndex()?.array ?? []);
    expect(index).toHaveLength(6 * n);
    expect(index.slice(-6)).toEqual([2 * n - 2, 2 * n - 1, 0, 0, 2 * n - 1, 1]);
  });
});
