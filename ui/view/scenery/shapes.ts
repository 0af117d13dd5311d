// Plane geometry shared by the drawn scenery kinds: lines, outlines and ribbons in model mm.
import type { SceneryPoint, SceneryType } from './sceneryTypes';

type P = { x: number; y: number };

/** The fewest points a drawn kind needs: an outline closes an area, a line joins two points. */
export function minimumPoints(type: SceneryType): number {
  return type === 'Forest' || type === 'Lake' ? 3 : 2;
}

/** Whether the points drawn so far make a shape the tool may finish. */
export function canFinish(type: SceneryType, points: SceneryPoint[]): boolean {
  return points.length >= minimumPoints(type);
}

/** Signed area (counter-clockwise positive). */
export function signedArea(outline: P[]): number {
  let sum = 0;
  for (let i = 0; i < outline.length; i++) {
    const a = outline[i]!;
    const b = outline[(i + 1) % outline.length]!;
    sum += a.x * b.y - b.x * a.y;
  }
  return sum / 2;
}

export function isInside(p: P, outline: P[]): boolean {
  let inside = false;
  for (let i = 0, j = outline.length - 1; i < outline.length; j = i++) {
    const a = outline[i]!;
    const b = outline[j]!;
    if (a.y > p.y !== b.y > p.y && p.x < ((b.x - a.x) * (p.y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

export function bounds(points: P[]): { minX: number; minY: number; maxX: number; maxY: number } {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const p of points) {
    minX = Math.min(minX, p.x);
    minY = Math.min(minY, p.y);
    maxX = Math.max(maxX, p.x);
    maxY = Math.max(maxY, p.y);
  }
  return { minX, minY, maxX, maxY };
}

/** Points closer than 1e-6 mm merged: a repeated point has no direction to offset along. */
export function mergeClose(points: SceneryPoint[]): SceneryPoint[] {
  const out: SceneryPoint[] = [];
  for (const p of points) {
    const last = out[out.length - 1];
    if (!last || Math.hypot(p.x - last.x, p.y - last.y) >= 1e-6) out.push(p);
  }
  return out;
}

const MITER_CAP = 3;

/** Left and right edges of a line widened to `width`, mitred at the joints with the factor capped. */
export function offsetLine(line: SceneryPoint[], width: number): { left: SceneryPoint[]; right: SceneryPoint[] } {
  const points = mergeClose(line);
  const left: SceneryPoint[] = [];
  const right: SceneryPoint[] = [];
  const half = width / 2;
  for (let i = 0; i < points.length; i++) {
    const p = points[i]!;
    const inDir = i > 0 ? unit(points[i - 1]!, p) : null;
    const outDir = i < points.length - 1 ? unit(p, points[i + 1]!) : null;
    const a = inDir ?? outDir;
    const b = outDir ?? inDir;
    if (!a || !b) continue;
    let nx = -(a.y + b.y);
    let ny = a.x + b.x;
    const n = Math.hypot(nx, ny);
    if (n < 1e-9) {
      nx = -a.y;
      ny = a.x;
    } else {
      nx /= n;
      ny /= n;
    }
    const cos = nx * -a.y + ny * a.x;
    const miter = Math.min(MITER_CAP, 1 / Math.max(cos, 1e-9));
    const z = p.z ?? 0;
    left.push({ x: p.x + nx * half * miter, y: p.y + ny * half * miter, z });
    right.push({ x: p.x - nx * half * miter, y: p.y - ny * half * miter, z });
  }
  return { left, right };
}

function unit(a: P, b: P): P {
  const d = Math.hypot(b.x - a.x, b.y - a.y);
  return { x: (b.x - a.x) / d, y: (b.y - a.y) / d };
}

export function lineLength(points: P[]): number {
  let sum = 0;
  for (let i = 1; i < points.length; i++) sum += Math.hypot(points[i]!.x - points[i - 1]!.x, points[i]!.y - points[i - 1]!.y);
  return sum;
}
