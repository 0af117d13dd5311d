// Geometry of the drawn scenery kinds, in scene units, local to the object's position and base.
import { BufferGeometry, Float32BufferAttribute, Shape, ShapeGeometry } from 'three';

import { SCENE_PER_MM } from '../scene';
import { roofRise } from './house';
import { mergeClose, offsetLine, signedArea } from './shapes';
import type { SceneryPoint } from './sceneryTypes';

const S = SCENE_PER_MM;
/** Flat kinds float just over their points so they never fight the ground for depth. */
export const SURFACE_LIFT = 0.0021;

interface Mesh {
  positions: number[];
  index: number[];
}

/** Appends a ribbon of `width` along a line, `lift` scene units over its points, with side skirts `skirt` mm deep. */
function addRibbon(mesh: Mesh, line: SceneryPoint[], width: number, lift: number, skirt = 0): void {
  const { left, right } = offsetLine(line, width);
  if (left.length < 2) return;
  const rows = (edge: SceneryPoint[], drop: number) => edge.map((p) => [p.x * S, p.y * S, ((p.z ?? 0) - drop) * S + lift]);
  const strip = (a: number[][], b: number[][]) => {
    const first = mesh.positions.length / 3;
    for (let i = 0; i < a.length; i++) mesh.positions.push(...a[i]!, ...b[i]!);
    for (let i = 0; i < a.length - 1; i++) {
      const k = first + 2 * i;
      mesh.index.push(k, k + 1, k + 2, k + 1, k + 3, k + 2);
    }
  };
  const profiled = line.length === left.length && line.every((p) => p.across && p.across.length >= 2);
  if (profiled) {
    // Lanes across the road at the heights of the ground under them.
    const lanes = line[0]!.across!.length;
    const column = (k: number) =>
      left.map((l, i) => {
        const r = right[i]!;
        const f = k / (lanes - 1);
        return [(l.x + (r.x - l.x) * f) * S, (l.y + (r.y - l.y) * f) * S, (line[i]!.across![k] ?? l.z ?? 0) * S + lift];
      });
    for (let k = 0; k + 1 < lanes; k++) strip(column(k), column(k + 1));
    if (skirt > 0) {
      const drop = (c: number[][]) => c.map(([x, y, z]) => [x!, y!, z! - skirt * S]);
      strip(drop(column(0)), column(0));
      strip(column(lanes - 1), drop(column(lanes - 1)));
    }
    return;
  }
  strip(rows(left, 0), rows(right, 0));
  if (skirt > 0) {
    strip(rows(left, skirt), rows(left, 0));
    strip(rows(right, 0), rows(right, skirt));
  }
}

function geometryOf(mesh: Mesh): BufferGeometry | null {
  if (mesh.index.length === 0) return null;
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new Float32BufferAttribute(mesh.positions, 3));
  // Texture coordinates are the plan position in scene units, so that maps tile at a fixed size.
  const uv: number[] = [];
  for (let i = 0; i < mesh.positions.length; i += 3) uv.push(mesh.positions[i]!, mesh.positions[i + 1]!);
  geometry.setAttribute('uv', new Float32BufferAttribute(uv, 2));
  geometry.setIndex(mesh.index);
  geometry.computeVertexNormals();
  return geometry;
}

/** A ribbon of `width` along a line (roads, rivers), skirted `skirt` mm down its sides. */
export function ribbonGeometry(line: SceneryPoint[], width: number, skirt = 0): BufferGeometry | null {
  const mesh = { positions: [], index: [] };
  addRibbon(mesh, line, width, SURFACE_LIFT, skirt);
  return geometryOf(mesh);
}

/** A road's skirt: deep enough to close the gap to sloping ground, only when the road leaves height 0. */
export function roadSkirt(line: readonly SceneryPoint[], width: number): number {
  return line.some((p) => Math.abs(p.z ?? 0) > 0.5 || (p.across ?? []).some((h) => Math.abs(h) > 0.5)) ? Math.min(0.1 * width, 3) : 0;
}

/** The line between two distances along it, by interpolation. */
export function subLine(line: readonly SceneryPoint[], from: number, to: number): SceneryPoint[] {
  const out: SceneryPoint[] = [];
  let at = 0;
  const lerp = (a: SceneryPoint, b: SceneryPoint, t: number) => ({ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t, z: (a.z ?? 0) + ((b.z ?? 0) - (a.z ?? 0)) * t });
  for (let i = 1; i < line.length; i++) {
    const a = line[i - 1]!;
    const b = line[i]!;
    const length = Math.hypot(b.x - a.x, b.y - a.y);
    const end = at + length;
    if (end >= from && at <= to && length > 0) {
      if (out.length === 0) out.push(lerp(a, b, Math.max(0, (from - at) / length)));
      if (end <= to) out.push({ ...b, z: b.z ?? 0 });
      else {
        out.push(lerp(a, b, (to - at) / length));
        break;
      }
    }
    at = end;
  }
  return out;
}

/** Spans [start, end] of the dashes along a centre line: 0.5 × width long every 1.25 × width. */
export function dashSpans(length: number, width: number): [number, number][] {
  const period = 1.25 * width;
  const dash = 0.5 * width;
  const spans: [number, number][] = [];
  if (!(period > 0)) return spans;
  for (let start = 0; start < length && spans.length < 20000; start += period) spans.push([start, Math.min(length, start + dash)]);
  return spans;
}

const MARKING_LIFT = SURFACE_LIFT + 0.0004;

/** The white markings of a road: its centre line, solid or dashed, and its edge lines. */
export function roadMarkings(line: SceneryPoint[], width: number, centre: string, edgeLines: boolean): BufferGeometry | null {
  const mesh: Mesh = { positions: [], index: [] };
  const stroke = 0.02 * width;
  const centreLine = mergeClose(line);
  if (centre === 'Solid') addRibbon(mesh, centreLine, stroke, MARKING_LIFT);
  if (centre === 'Dashed') {
    let length = 0;
    for (let i = 1; i < centreLine.length; i++) length += Math.hypot(centreLine[i]!.x - centreLine[i - 1]!.x, centreLine[i]!.y - centreLine[i - 1]!.y);
    for (const [a, b] of dashSpans(length, width)) addRibbon(mesh, subLine(centreLine, a, b), stroke, MARKING_LIFT);
  }
  if (edgeLines) {
    // At 4 % and 96 % of the width across: 46 % of it either side of the centre.
    const { left, right } = offsetLine(centreLine, 0.92 * width);
    addRibbon(mesh, left, stroke, MARKING_LIFT);
    addRibbon(mesh, right, stroke, MARKING_LIFT);
  }
  return geometryOf(mesh);
}

/** A filled outline (lakes) at the mean height of its points, made counter-clockwise. */
export function areaGeometry(outline: SceneryPoint[]): BufferGeometry | null {
  const points = mergeClose(outline);
  if (points.length < 3 || signedArea(points) === 0) return null;
  const ccw = signedArea(points) > 0 ? points : [...points].reverse();
  const shape = new Shape();
  ccw.forEach((p, i) => (i === 0 ? shape.moveTo(p.x * S, p.y * S) : shape.lineTo(p.x * S, p.y * S)));
  const geometry = new ShapeGeometry(shape);
  const z = (ccw.reduce((sum, p) => sum + (p.z ?? 0), 0) / ccw.length) * S + SURFACE_LIFT;
  geometry.translate(0, 0, z);
  return geometry;
}

/** A roof over walls `width` × `depth`, its eaves at height 0: a gable prism or a hip. */
export function roofGeometry(roof: string, width: number, depth: number, pitch: number, eaves: number): BufferGeometry {
  const rise = roofRise(roof, width, depth, pitch) * S;
  const w = width / 2 * S + eaves * S;
  const d = depth / 2 * S + eaves * S;
  const ridge = roof === 'Gable' ? w : Math.abs(width - depth) / 2 * S;
  const alongX = roof === 'Gable' || width >= depth;
  const r1 = alongX ? [-ridge, 0, rise] : [0, -ridge, rise];
  const r2 = alongX ? [ridge, 0, rise] : [0, ridge, rise];
  const c = [
    [-w, -d, 0],
    [w, -d, 0],
    [w, d, 0],
    [-w, d, 0],
  ];
  // A gable's end triangles are walls: they are drawn apart, in the walls' colour.
  const faces = roof === 'Gable'
    ? [[c[0], c[1], r2, r1], [c[2], c[3], r1, r2]]
    : alongX
      ? [[c[0], c[1], r2, r1], [c[2], c[3], r1, r2], [c[1], c[2], r2], [c[3], c[0], r1]]
      : [[c[1], c[2], r2, r1], [c[3], c[0], r1, r2], [c[0], c[1], r1], [c[2], c[3], r2]];
  const positions: number[] = [];
  for (const face of faces) {
    const v = face as number[][];
    for (let i = 1; i < v.length - 1; i++) positions.push(...v[0]!, ...v[i]!, ...v[i + 1]!);
  }
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new Float32BufferAttribute(positions, 3));
  geometry.computeVertexNormals();
  return geometry;
}

/** The two gable end triangles of a gable roof, standing on the end walls, their apex at the ridge. */
export function gableGeometry(width: number, depth: number, pitch: number): BufferGeometry {
  const rise = roofRise('Gable', width, depth, pitch) * S;
  const w = (width / 2) * S;
  const d = (depth / 2) * S;
  const positions = [-w, -d, 0, -w, d, 0, -w, 0, rise, w, -d, 0, w, d, 0, w, 0, rise];
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new Float32BufferAttribute(positions, 3));
  geometry.computeVertexNormals();
  return geometry;
}

/** Segments of a fence line, each a box centre, length, heading and pitch (scene units). */
export function fenceSegments(points: SceneryPoint[]): { x: number; y: number; z: number; length: number; heading: number; pitch: number }[] {
  const line = mergeClose(points);
  const out = [];
  for (let i = 1; i < line.length; i++) {
    const a = line[i - 1]!;
    const b = line[i]!;
    const dx = (b.x - a.x) * S;
    const dy = (b.y - a.y) * S;
    const dz = ((b.z ?? 0) - (a.z ?? 0)) * S;
    const flat = Math.hypot(dx, dy);
    out.push({
      x: ((a.x + b.x) / 2) * S,
      y: ((a.y + b.y) / 2) * S,
      z: (((a.z ?? 0) + (b.z ?? 0)) / 2) * S,
      length: Math.hypot(flat, dz),
      heading: Math.atan2(dy, dx),
      pitch: Math.atan2(dz, flat),
    });
  }
  return out;
}
