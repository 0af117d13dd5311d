// The lowest and highest ground of every block of 8 × 8 cells, so that the highest or lowest
// ground around a track sample is read from a few blocks instead of every cell.
import type { TerrainGrid } from '../terrain/terrainGrid';

const BLOCK = 8;

export interface RangeTable {
  lowestIn(x0: number, y0: number, x1: number, y1: number): number;
  highestIn(x0: number, y0: number, x1: number, y1: number): number;
}

export function rangeTable(grid: TerrainGrid): RangeTable {
  const bc = Math.ceil(grid.cols / BLOCK);
  const br = Math.ceil(grid.rows / BLOCK);
  const min = new Float32Array(bc * br).fill(Infinity);
  const max = new Float32Array(bc * br).fill(-Infinity);
  for (let r = 0; r < grid.rows; r += 1) {
    const row = Math.floor(r / BLOCK) * bc;
    for (let c = 0; c < grid.cols; c += 1) {
      const h = grid.heights[r * grid.cols + c] as number;
      const b = row + Math.floor(c / BLOCK);
      if (h < (min[b] as number)) min[b] = h;
      if (h > (max[b] as number)) max[b] = h;
    }
  }
  const span = (x0: number, y0: number, x1: number, y1: number) => {
    const size = grid.cell * BLOCK;
    return {
      c0: Math.max(0, Math.floor((x0 - grid.x0) / size)),
      c1: Math.min(bc - 1, Math.floor((x1 - grid.x0) / size)),
      r0: Math.max(0, Math.floor((y0 - grid.y0) / size)),
      r1: Math.min(br - 1, Math.floor((y1 - grid.y0) / size)),
    };
  };
  const fold = (table: Float32Array, pick: (a: number, b: number) => number, none: number) =>
    (x0: number, y0: number, x1: number, y1: number) => {
      const { c0, c1, r0, r1 } = span(x0, y0, x1, y1);
      let out = none;
      for (let r = r0; r <= r1; r += 1) for (let c = c0; c <= c1; c += 1) out = pick(out, table[r * bc + c] as number);
      return out;
    };
  return { lowestIn: fold(min, Math.min, Infinity), highestIn: fold(max, Math.max, -Infinity) };
}
