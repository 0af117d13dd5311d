// Fitting the camera to the layout, and the animation that takes it there.
import { Matrix4, Vector3, type PerspectiveCamera } from 'three';

export interface PlanFit {
  position: [number, number, number];
  target: [number, number, number];
  zoom: number;
}

/** The plan camera over the box of the points: 90 % of the view; nothing for an empty or flat box. */
export function planFit(points: Vector3[], viewport: { width: number; height: number }): PlanFit | null {
  if (points.length === 0) return null;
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
  const width = maxX - minX;
  const height = maxY - minY;
  if (!(width > 0) && !(height > 0)) return null;
  const cx = (minX + maxX) / 2;
  const cy = (minY + maxY) / 2;
  const zoom = Math.min(width > 0 ? viewport.width / width : Infinity, height > 0 ? viewport.height / height : Infinity) * 0.9;
  return { position: [cx, cy, 20], target: [cx, cy, 0], zoom };
}

export interface PerspectiveFit {
  position: Vector3;
  target: Vector3;
}

/**
 * The perspective camera, keeping its orientation, from which the points fill 90 % of the view
 * in both directions. In the camera's frame the tightest eye has a closed form: for each axis
 * the two sides of the view cone meet the outermost points, which centres the content.
 */
export function perspectiveFit(points: Vector3[], camera: PerspectiveCamera): PerspectiveFit | null {
  if (points.length === 0) return null;
  camera.updateMatrixWorld();
  const rotation = new Matrix4().extractRotation(camera.matrixWorld);
  const inverse = rotation.clone().invert();
  const local = points.map((p) => p.clone().applyMatrix4(inverse));
  const tanY = Math.tan((camera.fov * Math.PI) / 360) * 0.9;
  const tanX = tanY * camera.aspect;
  const axis = (coordinate: (p: Vector3) => number, tan: number) => {
    let a = -Infinity;
    let b = -Infinity;
    for (const p of local) {
      a = Math.max(a, p.z * tan + coordinate(p));
      b = Math.max(b, p.z * tan - coordinate(p));
    }
    return { centre: (a - b) / 2, depth: (a + b) / (2 * tan) };
  };
  const x = axis((p) => p.x, tanX);
  const y = axis((p) => p.y, tanY);
  const ez = Math.max(x.depth, y.depth);
  const zs = local.map((p) => p.z);
  const middle = (ez - Math.max(...zs) + (ez - Math.min(...zs))) / 2;
  const eye = new Vector3(x.centre, y.centre, ez).applyMatrix4(rotation);
  const target = new Vector3(x.centre, y.centre, ez - middle).applyMatrix4(rotation);
  return { position: eye, target };
}

/** Ease-in-out cubic timing of the fit animation. */
export function easeInOutCubic(t: number): number {
  return t < 0.5 ? 4 * t * t * t : 1 - (-2 * t + 2) ** 3 / 2;
}

/** A zoom between two values at t: geometric, or linear when either is not positive. */
export function interpolateZoom(from: number, to: number, t: number): number {
  if (from > 0 && to > 0) return from * (to / from) ** t;
  return from + (to - from) * t;
}

export const FIT_SECONDS = 0.6;

/**
 * A project opened without a saved camera is fitted once the mirror holds its tracks (until then
 * it may still hold those of the project before); with none, nothing is fitted, so that a later
 * first track does not move the view.
 */
export function autoFitStep(trackCount: number, mirrorFilled: boolean): 'fit' | 'wait' | 'none' {
  if (!mirrorFilled) return 'wait';
  return trackCount > 0 ? 'fit' : 'none';
}
