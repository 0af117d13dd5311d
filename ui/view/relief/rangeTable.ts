// The lowest and highest ground of every block of 8 × 8 cells, so that the highest or lowest
// ground around a track sample is read from a few blocks instead of every cell. A block is
// folded the first time it is asked for: the tracks reach a small part of a large relief.
import type { TerrainGrid } from '../terrain/terrainGrid';

const BLOCK = 8;

export interface RangeTable {
  lowestIn(x0: number, y0: number, x1: number, y1: number): number;
  highestIn(x0: number, y0: number, x1: number, y1: number): number;
  /** Both at once, read back from `lowest` and `highest`. */
  extremesIn(x0: number, y0: number, x1: number, y1: number): void;
  readonly lowest: number;
  readonly highest: number;
}

class BlockRanges implements RangeTable {
  private readonly bc: number;
  private readonly br: number;
  private readonly size: number;
  private readonly min: Float32Array;
  private readonly max: Float32Array;
  private readonly done: Uint8Array;

  constructor(private readonly grid: TerrainGrid) {
    this.bc = Math.ceil(grid.cols / BLOCK);
    this.br = Math.ceil(grid.rows / BLOCK);
    this.size = grid.cell * BLOCK;
    this.min = new Float32Array(this.bc * this.br);
    this.max = new Float32Array(this.bc * this.br);
    this.done = new Uint8Array(this.bc * this.br);
  }

  private fold(b: number): void {
    const { cols, rows, heights } = this.grid;
    const r0 = Math.floor(b / this.bc) * BLOCK;
    const c0 = (b % this.bc) * BLOCK;
    const r1 = Math.min(rows, r0 + BLOCK);
    const c1 = Math.min(cols, c0 + BLOCK);
    let lo = Infinity;
    let hi = -Infinity;
    for (let r = r0; r < r1; r += 1) {
      for (let i = r * cols + c0, end = r * cols + c1; i < end; i += 1) {
        const h = heights[i] as number;
        if (h < lo) lo = h;
        if (h > hi) hi = h;
      }
    }
    this.min[b] = lo;
    this.max[b] = hi;
    this.done[b] = 1;
  }

  lowest = Infinity;
  highest = -Infinity;

  extremesIn(x0: number, y0: number, x1: number, y1: number): void {
    const { size, bc, br, min, max, done } = this;
    const c0 = Math.max(0, Math.floor((x0 - this.grid.x0) / size));
    const c1 = Math.min(bc - 1, Math.floor((x1 - this.grid.x0) / size));
    const r0 = Math.max(0, Math.floor((y0 - this.grid.y0) / size));
    const r1 = Math.min(br - 1, Math.floor((y1 - this.grid.y0) / size));
    let lo = Infinity;
    let hi = -Infinity;
    for (let r = r0; r <= r1; r += 1) {
      for (let c = c0; c <= c1; c += 1) {
        const b = r * bc + c;
        if (!done[b]) this.fold(b);
        lo = Math.min(lo, min[b] as number);
        hi = Math.max(hi, max[b] as number);
      }
    }
    this.lowest = lo;
    this.highest = hi;
  }

  lowestIn(x0: number, y0: number, x1: number, y1: number): number {
    this.extremesIn(x0, y0, x1, y1);
    return this.lowest;
  }

  highestIn(x0: number, y0: number, x1: number, y1: number): number {
    this.extremesIn(x0, y0, x1, y1);
    return this.highest;
  }
}

export function rangeTable(grid: TerrainGrid): RangeTable {
  return new BlockRanges(grid);
}
