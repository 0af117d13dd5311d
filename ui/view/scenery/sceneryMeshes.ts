// Geometry of the drawn scenery kinds, in scene units, local to the object's position and base.
import { BufferGeometry, Float32BufferAttribute, Shape, ShapeGeometry } from 'three';

import { SCENE_PER_MM } from '../scene';
import { roofRise } from './house';
import { mergeClose, offsetLine, signedArea } from './shapes';
import type { SceneryPoint } from './sceneryTypes';

const S = SCENE_PER_MM;
/** Flat kinds float just over their points so they never fight the ground for depth. */
export const SURFACE_LIFT = 0.0021;

/** A ribbon of `width` along a line (roads, rivers), as two rows of vertices joined by triangles. */
export function ribbonGeometry(line: SceneryPoint[], width: number): BufferGeometry | null {
  const { left, right } = offsetLine(line, width);
  if (left.length < 2) return null;
  const positions: number[] = [];
  for (let i = 0; i < left.length; i++) {
    positions.push(left[i]!.x * S, left[i]!.y * S, (left[i]!.z ?? 0) * S + SURFACE_LIFT);
    positions.push(right[i]!.x * S, right[i]!.y * S, (right[i]!.z ?? 0) * S + SURFACE_LIFT);
  }
  const index: number[] = [];
  for (let i = 0; i < left.length - 1; i++) {
    const a = 2 * i;
    index.push(a, a + 1, a + 2, a + 1, a + 3, a + 2);
  }
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new Float32BufferAttribute(positions, 3));
  geometry.setIndex(index);
  geometry.computeVertexNormals();
  return geometry;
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
  const faces = alongX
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
