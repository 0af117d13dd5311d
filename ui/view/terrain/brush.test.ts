// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';

import { applyBrush, brushWeight, tracksTarget, type BrushStep } from './brush';
import { BRUSH_STORAGE_KEY, createBrushStore } from './brushStore';
import { decodeTerrain, heightAt, rayHit, type TerrainGrid } from './terrainGrid';
import { encodeHeights } from './terrainCodec';

// 11 × 11 cells of 10 mm from the origin, flat at 0.
function flatGrid(): TerrainGrid {
  return decodeTerrain({ origin: { x: 0, y: 0 }, cell_size: 10, cols: 11, rows: 11, heights: '', free: '' }, null);
}

const at = (grid: TerrainGrid, c: number, r: number) => grid.heights[r * grid.cols + c] as number;
const step = (more: Partial<BrushStep>): BrushStep => ({ mode: 'raise', centre: { x: 50, y: 50 }, radius: 30, strength: 1, dt: 0.05, forced: false, ...more });

describe('brush weights', () => {
  it.each([
    [0, 1],
    [15, 0.5625],
    [30, 0],
    [40, 0],
  ])('at %i mm of a 30 mm brush: %f', (d, w) => {
    expect(brushWeight(d, 30)).toBeCloseTo(w, 10);
  });
});

describe('brush strokes', () => {
  it('raises by 1.5 × radius × strength × weight × dt, frames capped at 0.05 s', () => {
    const grid = flatGrid();
    applyBrush(grid, step({ dt: 0.5 }));
    expect(at(grid, 5, 5)).toBeCloseTo(1.5 * 30 * 1 * 1 * 0.05, 5);
    expect(at(grid, 8, 5)).toBe(0);
    applyBrush(grid, step({ mode: 'dig' }));
    expect(at(grid, 5, 5)).toBeCloseTo(0, 5);
  });

  it.each([
    [false, 0],
    [true, 1],
  ])('forced %s leaves free flags at %i under the brush only', (forced, flag) => {
    const grid = flatGrid();
    grid.free.fill(1 - flag);
    applyBrush(grid, step({ forced }));
    expect(grid.free[5 * 11 + 5]).toBe(flag);
    expect(grid.free[0]).toBe(1 - flag);
  });

  it('smooths towards the neighbours of the frame before', () => {
    const grid = flatGrid();
    grid.heights[5 * 11 + 5] = 9;
    applyBrush(grid, step({ mode: 'smooth', radius: 15 }));
    expect(at(grid, 5, 5)).toBeCloseTo(9 + (1 - 9) * 0.5, 5);
    expect(at(grid, 6, 5)).toBeGreaterThan(0);
  });

  it('flattens towards the nearest tracks, and far from any track changes nothing', () => {
    const grid = flatGrid();
    applyBrush(grid, step({ mode: 'flatten', target: tracksTarget([{ x: 50, y: 50, z: 20 }], { x: 50, y: 50 }, 30) }));
    expect(at(grid, 5, 5)).toBeCloseTo(20 * 0.3, 5);
    const untouched = flatGrid();
    applyBrush(untouched, step({ mode: 'flatten', target: tracksTarget([{ x: 500, y: 500, z: 20 }], { x: 50, y: 50 }, 30) }));
    expect([...untouched.heights].every((h) => h === 0)).toBe(true);
  });

  it('does nothing off the grid and leaves cells outside the baseboard alone', () => {
    const grid = flatGrid();
    expect(applyBrush(grid, step({ centre: { x: 500, y: 500 } }))).toBeNull();
    const clipped = decodeTerrain(
      { origin: { x: 0, y: 0 }, cell_size: 10, cols: 11, rows: 11, heights: encodeHeights(new Array(121).fill(5)) },
      { outline: [{ x: 0, y: 0 }, { x: 45, y: 0 }, { x: 45, y: 100 }, { x: 0, y: 100 }] },
    );
    expect(at(clipped, 6, 5)).toBe(0);
    applyBrush(clipped, step({}));
    expect(at(clipped, 6, 5)).toBe(0);
    expect(at(clipped, 4, 5)).toBeGreaterThan(5);
  });
});

describe('surface queries', () => {
  it('interpolates between cells and finds where a ray meets the ground', () => {
    const grid = flatGrid();
    grid.heights[5 * 11 + 5] = 10;
    expect(heightAt(grid, 55, 50)).toBeCloseTo(5, 6);
    expect(heightAt(grid, -1, 0)).toBeNull();
    const hit = rayHit(grid, { origin: { x: 20, y: 20, z: 100 }, direction: { x: 1, y: 1, z: -2 } });
    expect(hit?.x).toBeCloseTo(70, 3);
    expect(rayHit(grid, { origin: { x: 20, y: 20, z: 100 }, direction: { x: 1, y: 0, z: 0 } })).toBeNull();
  });
});

describe('brush store', () => {
  beforeEach(() => localStorage.clear());
  it('clamps, rounds and remembers radius and strength', () => {
    const store = createBrushStore();
    store.getState().setRadius(700.4);
    store.getState().setStrength(0.01);
    expect(store.getState()).toMatchObject({ radius: 500, strength: 0.05 });
    expect(JSON.parse(localStorage.getItem(BRUSH_STORAGE_KEY) ?? '')).toEqual({ radius: 500, strength: 0.05 });
    expect(createBrushStore().getState().radius).toBe(500);
    store.getState().setFlattenTarget('high');
    expect(store.getState().flattenTarget).toBeNull();
    store.getState().setFlattenTarget(42);
    expect(store.getState().flattenTarget).toBe(42);
  });
});
