import { describe, expect, it } from 'vitest';

import { overlayColour, overlaySegments, writeOverlayColours } from './reliefOverlay';
import { decodeTerrain } from './terrainGrid';

const WHITE = [1, 1, 1, 0.22];

describe('relief overlay colours', () => {
  // HO: a real metre is 1000 / 87 = 11.49 mm of difference for the full colour.
  it.each([
    ['a free cell, whatever the difference', 30, true, false, [1, 0xd6 / 255, 0x0a / 255, 0.9]],
    ['a cell the relief left alone', 0.04, false, false, WHITE],
    ['a wet cell', 8, false, true, WHITE],
    ['lowered by a little: 0.4 of the way to orange', 0.05, false, false, [1, 1 + (0x8a / 255 - 1) * 0.4026, 1 + (0x1f / 255 - 1) * 0.4026, 0.22 + 0.78 * 0.4026]],
    ['raised by a real metre or more: all the way to blue', -20, false, false, [0x2f / 255, 0x8c / 255, 1, 1]],
  ])('%s', (_, d, free, wet, expected) => {
    const colour = overlayColour(d, free, wet, 87);
    expected.forEach((v, i) => expect(colour[i]).toBeCloseTo(v, 3));
  });
});

describe('relief overlay lines', () => {
  it('joins each cell to its neighbours along rows and columns, inside the baseboard only', () => {
    const open = decodeTerrain({ origin: { x: 0, y: 0 }, cell_size: 10, cols: 3, rows: 2, heights: '', free: '' }, null);
    // 2 segments in each of 2 rows, 1 in each of 3 columns.
    expect(overlaySegments(open).length / 2).toBe(7);
    // A triangle over the lower left: the bottom row and cell (0,1) inside.
    const clipped = decodeTerrain(
      { origin: { x: 0, y: 0 }, cell_size: 10, cols: 3, rows: 2, heights: '', free: '' },
      { outline: [{ x: -1, y: -1 }, { x: 25, y: -1 }, { x: -1, y: 15 }] },
    );
    const pairs = [...overlaySegments(clipped)].reduce<number[][]>((all, v, i) => (i % 2 ? (all.at(-1)?.push(v), all) : [...all, [v]]), []);
    expect(pairs).toEqual([[0, 1], [0, 3], [1, 2]]);
  });

  it('recolours a changed rectangle and its ring of neighbours, nothing further', () => {
    const grid = decodeTerrain({ origin: { x: 0, y: 0 }, cell_size: 10, cols: 6, rows: 6, heights: '', free: '' }, null);
    grid.free.fill(1);
    const colours = new Float32Array(4 * 36);
    writeOverlayColours(colours, grid, grid.heights, 87, null, { col: 2, row: 2, cols: 1, rows: 1 });
    const written = Array.from({ length: 36 }, (_, i) => (colours[4 * i + 3] === Math.fround(0.9) ? i : -1)).filter((i) => i >= 0);
    expect(written).toEqual([7, 8, 9, 13, 14, 15, 19, 20, 21]);
  });
});
