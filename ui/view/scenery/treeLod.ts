// Which trees a frame draws, and how finely. Under a software renderer every vertex of every
// instance costs, seen or not: a frame keeps only the trees its camera sees, and draws a tree that
// stands only a few pixels tall on the screen with a shape of a few faces.
import { Frustum, Matrix4, Sphere, type Camera } from 'three';

/** The instances of one tree shape: their matrices, colours and bounds, as built. */
export interface TreeSet {
  count: number;
  /** 16 floats per tree. */
  matrices: Float32Array;
  /** 3 floats per tree, or none (the trunks). */
  colors: Float32Array | null;
  /** Centre and radius of each tree's bounds in the scene, 4 floats per tree. */
  spheres: Float32Array;
  /** Each tree's height in scene units. */
  heights: Float32Array;
}

/** Where a partition writes: room for every tree of the set. */
export interface TreeTarget {
  matrices: Float32Array;
  colors: Float32Array | null;
}

/** A tree shorter than this on the screen is drawn with the coarse shape. */
export const FINE_MIN_PIXELS = 28;

/** The set built from matrices and colours, each tree's bounds those of `local` moved by its matrix. */
export function treeSet(matrices: Float32Array, colors: Float32Array | null, local: Sphere): TreeSet {
  const count = matrices.length / 16;
  const spheres = new Float32Array(count * 4);
  const heights = new Float32Array(count);
  const m = new Matrix4();
  const sphere = new Sphere();
  for (let i = 0; i < count; i += 1) {
    m.fromArray(matrices, i * 16);
    sphere.copy(local).applyMatrix4(m);
    sphere.center.toArray(spheres, i * 4);
    spheres[i * 4 + 3] = sphere.radius;
    // The shapes are of unit height, scaled alike on every axis by the tree's height.
    heights[i] = Math.hypot(matrices[i * 16 + 8]!, matrices[i * 16 + 9]!, matrices[i * 16 + 10]!);
  }
  return { count, matrices, colors, spheres, heights };
}

export interface View {
  /** Projection times the camera's inverse world matrix. */
  viewProjection: Matrix4;
  /** Half the drawing buffer's height in pixels times the projection's vertical scale. */
  pixelScale: number;
}

export function viewOf(camera: Camera, bufferHeight: number): View {
  const viewProjection = new Matrix4().multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse);
  return { viewProjection, pixelScale: (camera.projectionMatrix.elements[5] as number) * (bufferHeight / 2) };
}

const frustum = new Frustum();
/** The frustum's six planes as (normal x, y, z, constant), for the loop over every tree. */
const planes = new Float64Array(24);
/** Depth buckets of the front-to-back order: near enough to sorted for the depth test to skip what is hidden. */
const BUCKETS = 64;
let seen = new Uint32Array(0);
let depths = new Float32Array(0);
let order = new Uint32Array(0);

function copy(from: Float32Array, at: number, to: Float32Array, into: number, size: number): void {
  for (let k = 0; k < size; k += 1) to[into + k] = from[at + k] as number;
}

/**
 * Writes the trees the view sees into `fine` (tall enough on the screen) and `coarse` (the
 * others), nearest first: a tree drawn behind one already drawn costs the renderer no shading
 * of its hidden pixels. Answers how many each got.
 */
export function partitionTrees(set: TreeSet, view: View, fine: TreeTarget, coarse: TreeTarget): { fine: number; coarse: number } {
  if (seen.length < set.count) {
    seen = new Uint32Array(set.count);
    depths = new Float32Array(set.count);
    order = new Uint32Array(set.count);
  }
  frustum.setFromProjectionMatrix(view.viewProjection);
  frustum.planes.forEach((plane, k) => {
    planes[k * 4] = plane.normal.x;
    planes[k * 4 + 1] = plane.normal.y;
    planes[k * 4 + 2] = plane.normal.z;
    planes[k * 4 + 3] = plane.constant;
  });
  const e = view.viewProjection.elements;
  const spheres = set.spheres;
  let visible = 0;
  let nearest = Infinity;
  let farthest = -Infinity;
  for (let i = 0; i < set.count; i += 1) {
    const x = spheres[i * 4] as number;
    const y = spheres[i * 4 + 1] as number;
    const z = spheres[i * 4 + 2] as number;
    const r = spheres[i * 4 + 3] as number;
    let inside = true;
    for (let k = 0; k < 24 && inside; k += 4) inside = (planes[k] as number) * x + (planes[k + 1] as number) * y + (planes[k + 2] as number) * z + (planes[k + 3] as number) >= -r;
    if (!inside) continue;
    // The clip w of the centre: its depth for a perspective camera, 1 for a plan's.
    const w = (e[3] as number) * x + (e[7] as number) * y + (e[11] as number) * z + (e[15] as number);
    seen[visible] = i;
    depths[visible] = w;
    visible += 1;
    nearest = Math.min(nearest, w);
    farthest = Math.max(farthest, w);
  }
  const counts = new Uint32Array(BUCKETS + 1);
  const scale = farthest > nearest ? BUCKETS / (farthest - nearest) : 0;
  const bucket = (k: number) => Math.min(BUCKETS - 1, Math.floor(((depths[k] as number) - nearest) * scale));
  for (let k = 0; k < visible; k += 1) counts[bucket(k) + 1]! += 1;
  for (let b = 1; b <= BUCKETS; b += 1) counts[b]! += counts[b - 1]!;
  for (let k = 0; k < visible; k += 1) order[counts[bucket(k)]!++] = k;
  let f = 0;
  let c = 0;
  for (let n = 0; n < visible; n += 1) {
    const k = order[n] as number;
    const i = seen[k] as number;
    const w = depths[k] as number;
    const pixels = w > 1e-6 ? ((set.heights[i] as number) * view.pixelScale) / w : Infinity;
    const isFine = pixels >= FINE_MIN_PIXELS;
    const target = isFine ? fine : coarse;
    const at = isFine ? f++ : c++;
    copy(set.matrices, i * 16, target.matrices, at * 16, 16);
    if (set.colors && target.colors) copy(set.colors, i * 3, target.colors, at * 3, 3);
  }
  return { fine: f, coarse: c };
}
