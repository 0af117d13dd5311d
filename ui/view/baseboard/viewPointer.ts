// Where the pointer meets a horizontal plane of the view, in plan millimetres.
import { Plane, Raycaster, Vector2, Vector3, type Camera } from 'three';

import { SCENE_PER_MM } from '../scene';
import type { Point2 } from './baseboardGeometry';

const raycaster = new Raycaster();

export function pointerOnPlane(
  clientX: number,
  clientY: number,
  element: HTMLElement,
  camera: Camera,
  heightMm = 0,
): Point2 | null {
  const rect = element.getBoundingClientRect();
  if (!(rect.width > 0 && rect.height > 0)) return null;
  const ndc = new Vector2(((clientX - rect.left) / rect.width) * 2 - 1, -((clientY - rect.top) / rect.height) * 2 + 1);
  raycaster.setFromCamera(ndc, camera);
  const plane = new Plane(new Vector3(0, 0, 1), -heightMm * SCENE_PER_MM);
  const hit = raycaster.ray.intersectPlane(plane, new Vector3());
  return hit ? { x: hit.x / SCENE_PER_MM, y: hit.y / SCENE_PER_MM } : null;
}

/** Points of the closed outline every `step` mm along each edge. */
export function sampledOutline(outline: readonly Point2[], step = 20): Point2[] {
  const points: Point2[] = [];
  for (let i = 0; i < outline.length; i += 1) {
    const a = outline[i] as Point2;
    const b = outline[(i + 1) % outline.length] as Point2;
    const count = Math.max(1, Math.ceil(Math.hypot(b.x - a.x, b.y - a.y) / step));
    for (let k = 0; k < count; k += 1) points.push({ x: a.x + ((b.x - a.x) * k) / count, y: a.y + ((b.y - a.y) * k) / count });
  }
  if (outline[0]) points.push(outline[0]);
  return points;
}

/** The outward bisector of corner i of a counter-clockwise outline. */
export function cornerBisector(outline: readonly Point2[], i: number): Point2 {
  const n = outline.length;
  const prev = outline[(i - 1 + n) % n] as Point2;
  const corner = outline[i] as Point2;
  const next = outline[(i + 1) % n] as Point2;
  const la = Math.hypot(corner.x - prev.x, corner.y - prev.y) || 1;
  const lc = Math.hypot(next.x - corner.x, next.y - corner.y) || 1;
  const a = { x: (corner.x - prev.x) / la, y: (corner.y - prev.y) / la };
  const c = { x: (next.x - corner.x) / lc, y: (next.y - corner.y) / lc };
  const v = { x: a.y + c.y, y: -a.x - c.x };
  const len = Math.hypot(v.x, v.y) || 1;
  return { x: v.x / len, y: v.y / len };
}
