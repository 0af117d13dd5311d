// One brush frame on the largest relief the panel creates (600,000 cells), with the surface
// rewritten for the changed rectangle.
import { bench, describe } from 'vitest';

import { applyBrush, type BrushStep } from './brush';
import { surfaceGeometry, writeCells } from './surfaceMesh';
import { decodeTerrain } from './terrainGrid';

const grid = decodeTerrain({ origin: { x: 0, y: 0 }, cell_size: 10, cols: 1000, rows: 600, heights: '', free: '' }, null);
const geometry = surfaceGeometry(grid);
const step = (mode: BrushStep['mode'], radius: number): BrushStep => ({ mode, centre: { x: 5000, y: 3000 }, radius, strength: 0.5, dt: 1 / 60, forced: false, target: () => 10 });

describe('a brush frame on 600,000 cells', () => {
  for (const mode of ['raise', 'smooth', 'flatten'] as const) {
    bench(`${mode}, 60 mm brush, surface rewritten`, () => {
      writeCells(geometry, grid, applyBrush(grid, step(mode, 60)));
    });
  }
  bench('raise, 500 mm brush, surface rewritten', () => {
    writeCells(geometry, grid, applyBrush(grid, step('raise', 500)));
  });
});
