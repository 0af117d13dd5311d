// The corridor refreshed on the largest relief the panel creates (600,000 cells of 10 mm) over
// hills, under 50 m of track at a steady height: embankments, cuttings and two tunnels.
import { bench, describe } from 'vitest';

import type { TerrainGrid } from '../terrain/terrainGrid';
import type { TrackLine } from './corridor';
import { ReliefModel } from './reliefModel';
import { reliefOptions } from './reliefOptions';

const cols = 1000;
const rows = 600;
const heights = new Float32Array(cols * rows);
for (let r = 0; r < rows; r += 1) for (let c = 0; c < cols; c += 1) heights[r * cols + c] = 40 + 60 * Math.sin(c / 90) * Math.cos(r / 70);
const grid: TerrainGrid = { x0: 0, y0: 0, cell: 10, cols, rows, heights, free: new Uint8Array(cols * rows), inside: null };

// Six lines across the board, 8.33 m each: 50 m in all.
const lines: TrackLine[] = Array.from({ length: 6 }, (_, i) => {
  const points = [];
  for (let x = 800; x <= 9133; x += 10) points.push({ x, y: 500 + i * 1000, z: 45 });
  return { track: i + 1, choice: null, points };
});

const model = new ReliefModel(grid, lines, reliefOptions(87, 27.5, 10));

describe('the relief under 50 m of track, 600,000 cells', () => {
  bench('refresh', () => {
    model.refresh();
  });
});
