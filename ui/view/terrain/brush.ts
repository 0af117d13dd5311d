// The four sculpting brushes, working in place on the grid's typed arrays.
import type { TerrainGrid } from './terrainGrid';

export type BrushMode = 'raise' | 'dig' | 'smooth' | 'flatten';

export interface CellRect {
  col: number;
  row: number;
  cols: number;
  rows: number;
}

export interface BrushStep {
  mode: BrushMode;
  centre: { x: number; y: number };
  radius: number;
  strength: number;
  /** Seconds, capped at 0.05. */
  dt: number;
  forced: boolean;
  /** The flatten target of a cell (mm), or null to leave it. */
  target?: (x: number, y: number, height: number) => number | null;
}

const MIN_MM = -3276.8;
const MAX_MM = 3276.7;

export function brushWeight(distance: number, radius: number): number {
  if (!(distance < radius)) return 0;
  const q = 1 - (distance / radius) ** 2;
  return q * q;
}

/** The cells within ± radius of a point, clamped to the grid; null when none. */
export function brushRect(grid: TerrainGrid, x: number, y: number, radius: number): CellRect | null {
  const c0 = Math.max(0, Math.ceil((x - radius - grid.x0) / grid.cell));
  const c1 = Math.min(grid.cols - 1, Math.floor((x + radius - grid.x0) / grid.cell));
  const r0 = Math.max(0, Math.ceil((y - radius - grid.y0) / grid.cell));
  const r1 = Math.min(grid.rows - 1, Math.floor((y + radius - grid.y0) / grid.cell));
  if (c1 < c0 || r1 < r0) return null;
  return { col: c0, row: r0, cols: c1 - c0 + 1, rows: r1 - r0 + 1 };
}

/**
 * The cells to rewrite after a change to a rectangle (every cell without one): the rectangle grown
 * by one cell on each side, whose neighbours' normals and colours moved with it, kept inside the
 * grid; inclusive bounds.
 */
export function rewrittenCells(grid: { cols: number; rows: number }, rect: CellRect | null | undefined) {
  return {
    c0: rect ? Math.max(0, rect.col - 1) : 0,
    r0: rect ? Math.max(0, rect.row - 1) : 0,
    c1: rect ? Math.min(grid.cols - 1, rect.col + rect.cols) : grid.cols - 1,
    r1: rect ? Math.min(grid.rows - 1, rect.row + rect.rows) : grid.rows - 1,
  };
}

export function unionRect(a: CellRect | null, b: CellRect | null): CellRect | null {
  if (!a) return b;
  if (!b) return a;
  const col = Math.min(a.col, b.col);
  const row = Math.min(a.row, b.row);
  return { col, row, cols: Math.max(a.col + a.cols, b.col + b.cols) - col, rows: Math.max(a.row + a.rows, b.row + b.rows) - row };
}

const clampHeight = (h: number) => Math.min(MAX_MM, Math.max(MIN_MM, h));

/** One frame of a brush at a point: the rectangle it may have changed, or null. */
export function applyBrush(grid: TerrainGrid, step: BrushStep): CellRect | null {
  const { centre, radius, strength, forced } = step;
  const dt = Math.min(step.dt, 0.05);
  const rect = brushRect(grid, centre.x, centre.y, radius);
  if (!rect) return null;
  const { cols, heights, free, inside } = grid;
  const before = step.mode === 'smooth' ? copyRect(grid, rect) : null;
  for (let r = rect.row; r < rect.row + rect.rows; r += 1) {
    for (let c = rect.col; c < rect.col + rect.cols; c += 1) {
      const i = r * cols + c;
      if (inside && !inside[i]) continue;
      const x = grid.x0 + c * grid.cell;
      const y = grid.y0 + r * grid.cell;
      const d = Math.hypot(x - centre.x, y - centre.y);
      if (!(d < radius)) continue;
      free[i] = forced ? 1 : 0;
      const w = brushWeight(d, radius);
      const h = heights[i] as number;
      let next = h;
      if (step.mode === 'raise') next = h + 1.5 * radius * strength * w * dt;
      else if (step.mode === 'dig') next = h - 1.5 * radius * strength * w * dt;
      else if (step.mode === 'smooth' && before) {
        const mean = neighbourMean(before, rect, c - rect.col, r - rect.row);
        next = h + (mean - h) * Math.min(1, strength * w * dt * 10);
      } else if (step.mode === 'flatten') {
        const target = step.target?.(x, y, h) ?? null;
        if (target === null) continue;
        next = h + (target - h) * Math.min(1, strength * w * dt * 6);
      }
      heights[i] = clampHeight(next);
    }
  }
  return rect;
}

function copyRect(grid: TerrainGrid, rect: CellRect): Float32Array {
  const copy = new Float32Array(rect.cols * rect.rows);
  for (let r = 0; r < rect.rows; r += 1) {
    const from = (rect.row + r) * grid.cols + rect.col;
    copy.set(grid.heights.subarray(from, from + rect.cols), r * rect.cols);
  }
  return copy;
}

function neighbourMean(copy: Float32Array, rect: CellRect, c: number, r: number): number {
  let sum = 0;
  let count = 0;
  for (let dr = -1; dr <= 1; dr += 1) {
    for (let dc = -1; dc <= 1; dc += 1) {
      const cc = c + dc;
      const rr = r + dr;
      if (cc < 0 || rr < 0 || cc >= rect.cols || rr >= rect.rows) continue;
      sum += copy[rr * rect.cols + cc] as number;
      count += 1;
    }
  }
  return count > 0 ? sum / count : 0;
}

export interface TrackSample {
  x: number;
  y: number;
  z: number;
}

/** The "tracks" flatten target: the height of the nearest track sample within 2 × radius of the centre. */
export function tracksTarget(samples: readonly TrackSample[], centre: { x: number; y: number }, radius: number) {
  const near = samples.filter((s) => Math.hypot(s.x - centre.x, s.y - centre.y) <= 2 * radius);
  return (x: number, y: number, height: number): number | null => {
    let best: TrackSample | null = null;
    let bestD = Infinity;
    for (const s of near) {
      const d = Math.hypot(s.x - x, s.y - y, s.z - height);
      if (d < bestD) {
        bestD = d;
        best = s;
      }
    }
    return best ? best.z : null;
  };
}
