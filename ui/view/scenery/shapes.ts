// Plane geometry shared by the drawn scenery kinds: lines, outlines and ribbons in model mm.
import { CatmullRomCurve3, Vector3 } from 'three';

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

const MAX_SMOOTH_SAMPLES = 4000;
/** One sample every this many millimetres of line keeps a drawn curve round at close range. */
const SMOOTH_STEP_MM = 5;

/**
 * A centripetal Catmull-Rom curve through the points (closed for outlines), its heights
 * interpolated by point index; the first point and, for an open line, the last are kept exactly.
 */
export function smoothLine(input: SceneryPoint[], closed: boolean): SceneryPoint[] {
  const points = mergeClose(input);
  if (closed && points.length > 2) {
    const first = points[0]!;
    const last = points[points.length - 1]!;
    if (Math.hypot(first.x - last.x, first.y - last.y) < 1e-6) points.pop();
  }
  if (points.length < (closed ? 3 : 2)) return points;
  const ring = closed ? [...points, points[0]!] : points;
  const count = Math.min(MAX_SMOOTH_SAMPLES, Math.max(4 * points.length, Math.ceil(lineLength(ring) / SMOOTH_STEP_MM)));
  const curve = new CatmullRomCurve3(points.map((p) => new Vector3(p.x, p.y, 0)), closed, 'centripetal');
  const segments = closed ? points.length : points.length - 1;
  const out: SceneryPoint[] = [];
  const at = new Vector3();
  for (let i = 0; i < count; i++) {
    const t = closed ? i / count : i / (count - 1);
    curve.getPoint(t, at);
    const index = t * segments;
    const k = Math.min(segments - 1, Math.floor(index));
    const f = index - k;
    const za = ring[k]!.z ?? 0;
    const zb = ring[k + 1]!.z ?? 0;
    out.push({ x: at.x, y: at.y, z: za + (zb - za) * f });
  }
  out[0] = { x: points[0]!.x, y: points[0]!.y, z: points[0]!.z ?? 0 };
  if (!closed) {
    const last = points[points.length - 1]!;
    out[out.length - 1] = { x: last.x, y: last.y, z: last.z ?? 0 };
  }
  return out;
}

/** The line an object is drawn along: smoothed when it asks for it. */
export function shownLine(points: SceneryPoint[], smooth: boolean, closed: boolean): SceneryPoint[] {
  return smooth ? smoothLine(points, closed) : mergeClose(points);
}
