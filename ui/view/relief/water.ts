// Rivers and lakes dig their beds into the relief: a cap on the ground under and around the
// water, the cells whose ground is wet, and the water surface where there is one.
import type { TerrainGrid } from '../terrain/terrainGrid';
import { isInside, shownLine } from '../scenery/shapes';
import type { SceneryObject } from '../scenery/sceneryTypes';
import type { Vec3 } from './corridor';
import type { ReliefOptions } from './reliefOptions';

export type WaterBody =
  | { type: 'River'; points: Vec3[]; width: number; depth: number }
  | { type: 'Lake'; outline: { x: number; y: number }[]; surface: number; depth: number };

export interface WaterModel {
  /** The ground may not be higher (Infinity where no water reaches). */
  high: Float32Array;
  /** The water surface, NaN where dry. */
  surface: Float32Array;
  wet: Uint8Array;
  /** Cells under water, 1 where there is a surface. */
  under: Uint8Array;
}

/** A plan line resampled so that consecutive points are at most `step` apart (heights along). */
export function resample(points: readonly Vec3[], step: number): Vec3[] {
  if (points.length < 2) return points.map((p) => ({ ...p }));
  const out: Vec3[] = [{ ...(points[0] as Vec3) }];
  for (let i = 1; i < points.length; i += 1) {
    const a = points[i - 1] as Vec3;
    const b = points[i] as Vec3;
    const n = Math.max(1, Math.ceil(Math.hypot(b.x - a.x, b.y - a.y) / step));
    for (let k = 1; k <= n; k += 1) {
      const t = k / n;
      out.push({ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t, z: a.z + (b.z - a.z) * t });
    }
  }
  return out;
}

/**
 * A river's surface along its line: from its higher end downhill, each point at the lowest
 * ground met so far less a little, so that the water never climbs.
 */
export function bedHeights(line: readonly { x: number; y: number }[], ground: (x: number, y: number) => number, depth: number): number[] {
  const heights = line.map((p) => ground(p.x, p.y));
  const downhill = (heights[0] ?? 0) >= (heights[heights.length - 1] ?? 0);
  const order = downhill ? line.map((_, i) => i) : line.map((_, i) => line.length - 1 - i);
  const below = Math.max(0.3, 0.15 * depth);
  const out = new Array<number>(line.length);
  let lowest = Infinity;
  for (const i of order) {
    lowest = Math.min(lowest, heights[i] as number);
    out[i] = lowest - below;
  }
  return out;
}

/** A river's line resampled every 10 mm at its bed's heights. */
export function riverBed(points: readonly { x: number; y: number }[], ground: (x: number, y: number) => number, depth: number): Vec3[] {
  const line = resample(points.map((p) => ({ x: p.x, y: p.y, z: 0 })), 10);
  const heights = bedHeights(line, ground, depth);
  return line.map((p, i) => ({ ...p, z: heights[i] as number }));
}

/** The plan points of an object's line or outline, turned and moved into place. */
export function worldPoints(object: SceneryObject, points: readonly { x: number; y: number; z?: number }[]): Vec3[] {
  const a = ((object.rotation || 0) * Math.PI) / 180;
  const cos = Math.cos(a);
  const sin = Math.sin(a);
  return points.map((p) => ({ x: object.position.x + p.x * cos - p.y * sin, y: object.position.y + p.x * sin + p.y * cos, z: p.z ?? 0 }));
}

/** Rivers and lakes of the scenery, those on the relief laid on `ground` (the dry ground). */
export function waterBodies(objects: readonly SceneryObject[], ground: (x: number, y: number) => number): WaterBody[] {
  const out: WaterBody[] = [];
  for (const o of objects) {
    if (o.kind.type === 'River' && o.kind.points.length >= 2) {
      const plan = worldPoints(o, shownLine(o.kind.points, o.kind.smooth, false));
      const points = o.on_terrain ? riverBed(plan, ground, o.kind.depth) : resample(plan, 10);
      out.push({ type: 'River', points, width: o.kind.width, depth: o.kind.depth });
    } else if (o.kind.type === 'Lake' && o.kind.outline.length >= 3) {
      const outline = worldPoints(o, shownLine(o.kind.outline, o.kind.smooth, true));
      const lowest = Math.min(...outline.map((p) => ground(p.x, p.y)));
      const surface = o.on_terrain ? lowest - Math.max(0.3, 0.15 * o.kind.depth) : (o.altitude ?? 0);
      out.push({ type: 'Lake', outline, surface, depth: o.kind.depth });
    }
  }
  return out;
}

function distanceToOutline(x: number, y: number, outline: readonly { x: number; y: number }[]): number {
  let best = Infinity;
  for (let i = 0; i < outline.length; i += 1) {
    const a = outline[i] as { x: number; y: number };
    const b = outline[(i + 1) % outline.length] as { x: number; y: number };
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const t = Math.max(0, Math.min(1, ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy || 1)));
    best = Math.min(best, Math.hypot(x - a.x - dx * t, y - a.y - dy * t));
  }
  return best;
}

function cellRange(grid: TerrainGrid, x0: number, y0: number, x1: number, y1: number) {
  return {
    c0: Math.max(0, Math.ceil((x0 - grid.x0) / grid.cell)),
    c1: Math.min(grid.cols - 1, Math.floor((x1 - grid.x0) / grid.cell)),
    r0: Math.max(0, Math.ceil((y0 - grid.y0) / grid.cell)),
    r1: Math.min(grid.rows - 1, Math.floor((y1 - grid.y0) / grid.cell)),
  };
}

function addRiver(grid: TerrainGrid, river: Extract<WaterBody, { type: 'River' }>, o: ReliefOptions, w: WaterModel) {
  const half = river.width / 2;
  const reach = half + 1.5 * o.waterBank;
  const wetTo = half + 1.5 * river.depth;
  for (const p of resample(river.points, grid.cell / 2)) {
    const { c0, c1, r0, r1 } = cellRange(grid, p.x - reach, p.y - reach, p.x + reach, p.y + reach);
    for (let r = r0; r <= r1; r += 1) {
      for (let c = c0; c <= c1; c += 1) {
        const d = Math.hypot(grid.x0 + c * grid.cell - p.x, grid.y0 + r * grid.cell - p.y);
        if (d > reach) continue;
        const i = r * grid.cols + c;
        const cap = d <= half ? p.z - river.depth * (1 - (d / half) ** 2) : p.z + (d - half) / 1.5;
        if (cap < (w.high[i] as number)) w.high[i] = cap;
        if (d <= half && !(p.z <= (w.surface[i] as number))) {
          w.surface[i] = p.z;
          w.under[i] = 1;
        }
        if (d <= wetTo) w.wet[i] = 1;
      }
    }
  }
}

function addLake(grid: TerrainGrid, lake: Extract<WaterBody, { type: 'Lake' }>, o: ReliefOptions, w: WaterModel) {
  const reach = 1.5 * o.waterBank;
  const xs = lake.outline.map((p) => p.x);
  const ys = lake.outline.map((p) => p.y);
  const { c0, c1, r0, r1 } = cellRange(grid, Math.min(...xs) - reach, Math.min(...ys) - reach, Math.max(...xs) + reach, Math.max(...ys) + reach);
  for (let r = r0; r <= r1; r += 1) {
    for (let c = c0; c <= c1; c += 1) {
      const x = grid.x0 + c * grid.cell;
      const y = grid.y0 + r * grid.cell;
      const i = r * grid.cols + c;
      const shore = distanceToOutline(x, y, lake.outline);
      if (isInside({ x, y }, lake.outline)) {
        w.high[i] = Math.min(w.high[i] as number, lake.surface - Math.min(lake.depth, shore / 4));
        w.wet[i] = 1;
        if (!(lake.surface <= (w.surface[i] as number))) w.surface[i] = lake.surface;
        w.under[i] = 1;
      } else if (shore <= reach) {
        w.high[i] = Math.min(w.high[i] as number, lake.surface + shore / 1.5);
        if (shore <= 1.5 * lake.depth) w.wet[i] = 1;
      }
    }
  }
}

export function waterModel(grid: TerrainGrid, bodies: readonly WaterBody[], o: ReliefOptions): WaterModel | null {
  if (bodies.length === 0) return null;
  const count = grid.cols * grid.rows;
  const w: WaterModel = {
    high: new Float32Array(count).fill(Infinity),
    surface: new Float32Array(count).fill(Number.NaN),
    wet: new Uint8Array(count),
    under: new Uint8Array(count),
  };
  for (const body of bodies) {
    if (body.type === 'River') addRiver(grid, body, o, w);
    else addLake(grid, body, o, w);
  }
  return w;
}
