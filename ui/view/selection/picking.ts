// Which track the pointer designates, and which tracks a dragged rectangle encloses, from the
// world polylines of the tracks projected to the screen. Pure: the camera is the only input that
// is not plain data.
import { Matrix4, type Camera, type Vector3 } from 'three';

/** Screen pixels within which a rail is under the pointer. */
export const PICK_DISTANCE_PX = 10;
/** A rectangle no larger than this (normalised device units, both ways) is a click, not a box. */
export const MIN_BOX_NDC = 0.01;

export interface ScreenSize {
  width: number;
  height: number;
}

export interface ScreenPoint {
  x: number;
  y: number;
}

export interface NdcRect {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

interface Ndc {
  x: number;
  y: number;
}

/** World to clip space in one matrix, worked out once per call rather than once per point. */
type Projection = Float32Array | number[];

function projection(camera: Camera): Projection {
  camera.updateMatrixWorld();
  return new Matrix4().multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse).elements;
}

const out: Ndc = { x: 0, y: 0 };

/** Normalised device coordinates of a world point (shared object), null outside the clip depth. */
function toNdc(p: Vector3, e: Projection): Ndc | null {
  const w = (e[3] ?? 0) * p.x + (e[7] ?? 0) * p.y + (e[11] ?? 0) * p.z + (e[15] ?? 1);
  const z = ((e[2] ?? 0) * p.x + (e[6] ?? 0) * p.y + (e[10] ?? 0) * p.z + (e[14] ?? 0)) / w;
  if (!Number.isFinite(z) || z < -1 || z > 1 || w <= 0) return null;
  out.x = ((e[0] ?? 0) * p.x + (e[4] ?? 0) * p.y + (e[8] ?? 0) * p.z + (e[12] ?? 0)) / w;
  out.y = ((e[1] ?? 0) * p.x + (e[5] ?? 0) * p.y + (e[9] ?? 0) * p.z + (e[13] ?? 0)) / w;
  return out;
}

function screenOf(point: Vector3, e: Projection, size: ScreenSize): ScreenPoint | null {
  const ndc = toNdc(point, e);
  if (!ndc) return null;
  return { x: ((ndc.x + 1) / 2) * size.width, y: ((1 - ndc.y) / 2) * size.height };
}

/** Pixels from the canvas's top left corner, null outside the clip depth. */
export function toScreen(point: Vector3, camera: Camera, size: ScreenSize): ScreenPoint | null {
  return screenOf(point, projection(camera), size);
}

export function distanceToSegment(p: ScreenPoint, a: ScreenPoint, b: ScreenPoint): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length2 = dx * dx + dy * dy;
  const t = length2 === 0 ? 0 : Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2));
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/** The smallest screen distance from the pointer to a polyline; a point behind the camera breaks the line. */
function screenDistance(lines: readonly Vector3[][], e: Projection, size: ScreenSize, pointer: ScreenPoint): number {
  let best = Infinity;
  const a: ScreenPoint = { x: 0, y: 0 };
  const b: ScreenPoint = { x: 0, y: 0 };
  for (const line of lines) {
    let previous = false;
    for (const point of line) {
      const ndc = toNdc(point, e);
      if (!ndc) {
        previous = false;
        continue;
      }
      b.x = ((ndc.x + 1) / 2) * size.width;
      b.y = ((1 - ndc.y) / 2) * size.height;
      if (previous) best = Math.min(best, distanceToSegment(pointer, a, b));
      else if (line.length === 1) best = Math.min(best, Math.hypot(pointer.x - b.x, pointer.y - b.y));
      a.x = b.x;
      a.y = b.y;
      previous = true;
    }
  }
  return best;
}

interface Bounds {
  min: [number, number, number];
  max: [number, number, number];
}

// The polylines of a track are rebuilt, not changed, when the track changes: their bounds hold.
const boundsOf = new WeakMap<readonly Vector3[][], Bounds>();

function worldBounds(lines: readonly Vector3[][]): Bounds {
  const known = boundsOf.get(lines);
  if (known) return known;
  const bounds: Bounds = { min: [Infinity, Infinity, Infinity], max: [-Infinity, -Infinity, -Infinity] };
  for (const line of lines) {
    for (const p of line) {
      bounds.min = [Math.min(bounds.min[0], p.x), Math.min(bounds.min[1], p.y), Math.min(bounds.min[2], p.z)];
      bounds.max = [Math.max(bounds.max[0], p.x), Math.max(bounds.max[1], p.y), Math.max(bounds.max[2], p.z)];
    }
  }
  boundsOf.set(lines, bounds);
  return bounds;
}

const corner = { x: 0, y: 0, z: 0 } as Vector3;
const boxOut: NdcRect = { x0: 0, y0: 0, x1: 0, y1: 0 };

/**
 * A track's box in normalised device coordinates (shared object): every point of the track lies
 * within it. None when a corner lies outside the clip depth, as it cannot be placed then.
 */
function ndcBox(lines: readonly Vector3[][], e: Projection): NdcRect | null {
  const { min, max } = worldBounds(lines);
  if (!Number.isFinite(min[0])) return null;
  boxOut.x0 = boxOut.y0 = Infinity;
  boxOut.x1 = boxOut.y1 = -Infinity;
  for (let i = 0; i < 8; i += 1) {
    corner.x = i & 1 ? max[0] : min[0];
    corner.y = i & 2 ? max[1] : min[1];
    corner.z = i & 4 ? max[2] : min[2];
    const ndc = toNdc(corner, e);
    if (!ndc) return null;
    boxOut.x0 = Math.min(boxOut.x0, ndc.x);
    boxOut.y0 = Math.min(boxOut.y0, ndc.y);
    boxOut.x1 = Math.max(boxOut.x1, ndc.x);
    boxOut.y1 = Math.max(boxOut.y1, ndc.y);
  }
  return boxOut;
}

/** Whether a track's box, on the screen, is farther than `reach` from the pointer: then none of its points can be nearer. */
function beyondReach(lines: readonly Vector3[][], e: Projection, size: ScreenSize, pointer: ScreenPoint, reach: number): boolean {
  const box = ndcBox(lines, e);
  if (!box) return false;
  // NDC y grows upwards, screen y downwards.
  const x0 = ((box.x0 + 1) / 2) * size.width;
  const x1 = ((box.x1 + 1) / 2) * size.width;
  const y0 = ((1 - box.y1) / 2) * size.height;
  const y1 = ((1 - box.y0) / 2) * size.height;
  return pointer.x < x0 - reach || pointer.x > x1 + reach || pointer.y < y0 - reach || pointer.y > y1 + reach;
}

/** The track nearest the pointer within the pick distance (a later equal distance wins), else null. */
export function pickTrack(
  polylines: ReadonlyMap<number, Vector3[][]>,
  camera: Camera,
  size: ScreenSize,
  pointer: ScreenPoint,
  maxPixels = PICK_DISTANCE_PX,
): number | null {
  let bestId: number | null = null;
  let bestDistance = Infinity;
  const e = projection(camera);
  for (const [id, lines] of polylines) {
    if (beyondReach(lines, e, size, pointer, maxPixels)) continue;
    const distance = screenDistance(lines, e, size, pointer);
    if (distance <= maxPixels && distance <= bestDistance) {
      bestId = id;
      bestDistance = distance;
    }
  }
  return bestId;
}

/** The rectangle between two pointer positions in normalised device coordinates. */
export function ndcRect(a: ScreenPoint, b: ScreenPoint, size: ScreenSize): NdcRect {
  const ndc = (p: ScreenPoint) => ({ x: (p.x / size.width) * 2 - 1, y: 1 - (p.y / size.height) * 2 });
  const p = ndc(a);
  const q = ndc(b);
  return { x0: Math.min(p.x, q.x), y0: Math.min(p.y, q.y), x1: Math.max(p.x, q.x), y1: Math.max(p.y, q.y) };
}

export function isBox(rect: NdcRect): boolean {
  return rect.x1 - rect.x0 > MIN_BOX_NDC || rect.y1 - rect.y0 > MIN_BOX_NDC;
}

/**
 * The ids whose every polyline point lies inside the rectangle and in front of the camera, in
 * ascending order, without those already selected. A rectangle too small to be a box selects
 * nothing.
 */
export function boxSelect(
  polylines: ReadonlyMap<number, Vector3[][]>,
  camera: Camera,
  rect: NdcRect,
  alreadySelected: readonly number[] = [],
): number[] {
  if (!isBox(rect)) return [];
  const skip = new Set(alreadySelected);
  const inside: number[] = [];
  const e = projection(camera);
  for (const [id, lines] of polylines) {
    if (skip.has(id)) continue;
    // The track's box settles most tracks without a look at each point.
    const box = ndcBox(lines, e);
    if (box && (box.x1 < rect.x0 || box.x0 > rect.x1 || box.y1 < rect.y0 || box.y0 > rect.y1)) continue;
    if (box && box.x0 >= rect.x0 && box.x1 <= rect.x1 && box.y0 >= rect.y0 && box.y1 <= rect.y1) {
      inside.push(id);
      continue;
    }
    if (lines.every((line) => line.every((point) => enclosed(point, e, rect)))) inside.push(id);
  }
  return inside.sort((a, b) => a - b);
}

function enclosed(point: Vector3, e: Projection, rect: NdcRect): boolean {
  const ndc = toNdc(point, e);
  return ndc !== null && ndc.x >= rect.x0 && ndc.x <= rect.x1 && ndc.y >= rect.y0 && ndc.y <= rect.y1;
}

/** A scenery object's outline in the world: closed when it bounds an area. */
export interface WorldOutline {
  id: number;
  points: Vector3[];
  closed: boolean;
}

function insidePolygon(p: ScreenPoint, polygon: readonly ScreenPoint[]): boolean {
  let inside = false;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i, i += 1) {
    const a = polygon[i] as ScreenPoint;
    const b = polygon[j] as ScreenPoint;
    if (a.y > p.y !== b.y > p.y && p.x < ((b.x - a.x) * (p.y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

function screenArea(polygon: readonly ScreenPoint[]): number {
  let twice = 0;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i, i += 1) {
    const a = polygon[i] as ScreenPoint;
    const b = polygon[j] as ScreenPoint;
    twice += (b.x + a.x) * (b.y - a.y);
  }
  return Math.abs(twice) / 2;
}

/**
 * The object under the pointer: inside a closed outline counts as on it, else its edges (or its
 * point) must be within reach. The smallest area wins, then the nearest; an outline with a point
 * outside the clip depth is left out.
 */
export function pickOutline(
  outlines: Iterable<WorldOutline>,
  camera: Camera,
  size: ScreenSize,
  pointer: ScreenPoint,
  maxPixels = PICK_DISTANCE_PX,
): number | null {
  const e = projection(camera);
  let best: { id: number; area: number; distance: number } | null = null;
  for (const outline of outlines) {
    const points: ScreenPoint[] = [];
    for (const p of outline.points) {
      const s = screenOf(p, e, size);
      if (!s) break;
      points.push(s);
    }
    if (points.length === 0 || points.length < outline.points.length) continue;
    const closed = outline.closed && points.length >= 3;
    let distance = Infinity;
    if (closed && insidePolygon(pointer, points)) distance = 0;
    else if (points.length === 1) distance = Math.hypot(pointer.x - (points[0] as ScreenPoint).x, pointer.y - (points[0] as ScreenPoint).y);
    else {
      const edges = closed ? points.length : points.length - 1;
      for (let i = 0; i < edges; i += 1) distance = Math.min(distance, distanceToSegment(pointer, points[i] as ScreenPoint, points[(i + 1) % points.length] as ScreenPoint));
    }
    if (distance > maxPixels) continue;
    const area = closed ? screenArea(points) : 0;
    if (!best || area < best.area || (area === best.area && distance < best.distance)) best = { id: outline.id, area, distance };
  }
  return best?.id ?? null;
}
