// The relief as the view works on it: one height (mm) and one free flag per cell, clipped to the
// baseboard, with heights between cells and where the pointer's ray meets the ground.
import { insideOutline, type Baseboard, type Point2 } from '../baseboard/baseboardGeometry';
import { decodeFreeBits, decodeHeights } from './terrainCodec';

export interface MirroredTerrain {
  origin: Point2;
  cell_size: number;
  cols: number;
  rows: number;
  heights: string;
  free?: string | null;
}

export interface TerrainGrid {
  x0: number;
  y0: number;
  cell: number;
  cols: number;
  rows: number;
  heights: Float32Array;
  free: Uint8Array;
  inside: Uint8Array | null;
}

/** Which cells' points lie inside the outline, tested row by row just off the row's line. */
export function insideMask(grid: Pick<TerrainGrid, 'x0' | 'y0' | 'cell' | 'cols' | 'rows'>, outline: readonly Point2[]): Uint8Array {
  const mask = new Uint8Array(grid.cols * grid.rows);
  for (let r = 0; r < grid.rows; r += 1) {
    const y = grid.y0 + r * grid.cell;
    for (let c = 0; c < grid.cols; c += 1) {
      const p = { x: grid.x0 + c * grid.cell, y };
      const near = grid.cell * 1e-6;
      const inside = insideOutline({ x: p.x, y: y + near }, outline) || insideOutline({ x: p.x, y: y - near }, outline);
      mask[r * grid.cols + c] = inside ? 1 : 0;
    }
  }
  return mask;
}

export function decodeTerrain(terrain: MirroredTerrain, baseboard: Baseboard | null | undefined): TerrainGrid {
  const count = terrain.cols * terrain.rows;
  const grid: TerrainGrid = {
    x0: terrain.origin.x,
    y0: terrain.origin.y,
    cell: terrain.cell_size,
    cols: terrain.cols,
    rows: terrain.rows,
    heights: decodeHeights(terrain.heights ?? '', count),
    free: decodeFreeBits(terrain.free ?? '', count),
    inside: null,
  };
  if (baseboard && baseboard.outline.length >= 3) {
    grid.inside = insideMask(grid, baseboard.outline);
    for (let i = 0; i < count; i += 1) {
      if (grid.inside[i]) continue;
      grid.heights[i] = 0;
      grid.free[i] = 0;
    }
  }
  return grid;
}

const cache = new WeakMap<object, { baseboard: unknown; grid: TerrainGrid }>();

/** The decoded grid of a mirrored terrain, decoded once per terrain and baseboard. */
export function cachedTerrain(terrain: MirroredTerrain, baseboard: Baseboard | null | undefined): TerrainGrid {
  const known = cache.get(terrain);
  if (known && known.baseboard === baseboard) return known.grid;
  const grid = decodeTerrain(terrain, baseboard);
  cache.set(terrain, { baseboard, grid });
  return grid;
}

/** The height at a plan point by bilinear interpolation, or null outside the grid. */
export function heightAt(grid: TerrainGrid, x: number, y: number): number | null {
  const u = (x - grid.x0) / grid.cell;
  const v = (y - grid.y0) / grid.cell;
  if (!(u >= 0 && v >= 0 && u <= grid.cols - 1 && v <= grid.rows - 1)) return null;
  const c = Math.min(Math.floor(u), grid.cols - 2);
  const r = Math.min(Math.floor(v), grid.rows - 2);
  if (c < 0 || r < 0) return grid.heights[0] ?? 0;
  const fu = u - c;
  const fv = v - r;
  const h = (cc: number, rr: number) => grid.heights[rr * grid.cols + cc] as number;
  const bottom = h(c, r) * (1 - fu) + h(c + 1, r) * fu;
  const top = h(c, r + 1) * (1 - fu) + h(c + 1, r + 1) * fu;
  return bottom * (1 - fv) + top * fv;
}

export interface Ray {
  origin: { x: number; y: number; z: number };
  direction: { x: number; y: number; z: number };
}

/** Where a ray (mm) first meets the surface, marched half a cell at a time and refined by bisection. */
export function rayHit(grid: TerrainGrid, ray: Ray): { x: number; y: number; z: number } | null {
  const { origin: o, direction: d } = ray;
  const minX = grid.x0;
  const minY = grid.y0;
  const maxX = grid.x0 + (grid.cols - 1) * grid.cell;
  const maxY = grid.y0 + (grid.rows - 1) * grid.cell;
  const horizontal = Math.hypot(d.x, d.y);
  if (horizontal < 1e-12) {
    const h = heightAt(grid, o.x, o.y);
    return h === null ? null : { x: o.x, y: o.y, z: h };
  }
  // Clip the ray to the grid's rectangle.
  let t0 = 0;
  let t1 = Infinity;
  for (const [p, dp, lo, hi] of [[o.x, d.x, minX, maxX], [o.y, d.y, minY, maxY]] as const) {
    if (Math.abs(dp) < 1e-12) {
      if (p < lo || p > hi) return null;
      continue;
    }
    const a = (lo - p) / dp;
    const b = (hi - p) / dp;
    t0 = Math.max(t0, Math.min(a, b));
    t1 = Math.min(t1, Math.max(a, b));
  }
  if (!(t0 <= t1)) return null;
  const at = (t: number) => ({ x: o.x + d.x * t, y: o.y + d.y * t, z: o.z + d.z * t });
  const below = (t: number) => {
    const p = at(t);
    const h = heightAt(grid, p.x, p.y);
    return h !== null && p.z <= h;
  };
  const step = (grid.cell / 2) / horizontal;
  let previous = t0;
  if (below(t0)) return { ...at(t0), z: heightAt(grid, at(t0).x, at(t0).y) as number };
  for (let t = t0 + step; t <= t1 + step; t += step) {
    const tt = Math.min(t, t1);
    if (below(tt)) {
      let lo = previous;
      let hi = tt;
      for (let i = 0; i < 20; i += 1) {
        const mid = (lo + hi) / 2;
        if (below(mid)) hi = mid;
        else lo = mid;
      }
      const p = at(hi);
      return { x: p.x, y: p.y, z: heightAt(grid, p.x, p.y) ?? p.z };
    }
    previous = tt;
    if (tt === t1) break;
  }
  return null;
}
