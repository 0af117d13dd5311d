// The sculpted relief laid over the surface: lines along the grid's rows and columns at the
// working heights, coloured by how far the shaped ground moved away from what the user
// sculpted, so that the user sees where the tracks override the brush and which cells are free.
import { rewrittenCells, type CellRect } from './brush';
import type { TerrainGrid } from './terrainGrid';

const FREE = [0xff / 255, 0xd6 / 255, 0x0a / 255];
const LOWERED = [0xff / 255, 0x8a / 255, 0x1f / 255];
const RAISED = [0x2f / 255, 0x8c / 255, 0xff / 255];
const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/**
 * The colour (r, g, b, a) of a cell: d is the working height less the shaped one (mm); a metre
 * of the real world (1000 / scale ratio) gives the full colour.
 */
export function overlayColour(d: number, free: boolean, wet: boolean, ratio: number): [number, number, number, number] {
  if (free) return [FREE[0] as number, FREE[1] as number, FREE[2] as number, 0.9];
  if (wet || Math.abs(d) < 0.05) return [1, 1, 1, 0.22];
  const o = 0.4 + 0.6 * clamp01(Math.abs(d) / (1000 / ratio));
  const towards = d > 0 ? LOWERED : RAISED;
  return [1 + ((towards[0] as number) - 1) * o, 1 + ((towards[1] as number) - 1) * o, 1 + ((towards[2] as number) - 1) * o, 0.22 + 0.78 * o];
}

/**
 * The segments joining each cell to its right and upper neighbours; on a clipped grid only
 * those between two cells inside the baseboard, where the surface is.
 */
export function overlaySegments(grid: Pick<TerrainGrid, 'cols' | 'rows' | 'inside'>): Uint32Array {
  const { cols, rows, inside } = grid;
  const list = new Uint32Array(2 * ((cols - 1) * rows + cols * (rows - 1)));
  let n = 0;
  const keep = (a: number, b: number) => !inside || (inside[a] && inside[b]);
  for (let r = 0; r < rows; r += 1) {
    for (let c = 0; c < cols; c += 1) {
      const a = r * cols + c;
      if (c + 1 < cols && keep(a, a + 1)) {
        list[n++] = a;
        list[n++] = a + 1;
      }
      if (r + 1 < rows && keep(a, a + cols)) {
        list[n++] = a;
        list[n++] = a + cols;
      }
    }
  }
  return list.slice(0, n);
}

/**
 * Writes the colours (four floats a cell) of a rectangle grown by one cell, or of every cell;
 * `shaped` is the ground as shown (the working heights where nothing shapes it).
 */
export function writeOverlayColours(
  colours: Float32Array,
  grid: TerrainGrid,
  shaped: Float32Array,
  ratio: number,
  wet: Uint8Array | null = null,
  rect: CellRect | null = null,
) {
  const { c0, r0, c1, r1 } = rewrittenCells(grid, rect);
  for (let r = r0; r <= r1; r += 1) {
    for (let c = c0; c <= c1; c += 1) {
      const i = r * grid.cols + c;
      const colour = overlayColour((grid.heights[i] as number) - (shaped[i] as number), grid.free[i] === 1, wet?.[i] === 1, ratio);
      colours.set(colour, 4 * i);
    }
  }
}
