// The trees' shapes and the order of their instances. Under a software renderer a forest at the
// cap costs its vertices and its instances twice (view and shadow map), so the shapes are indexed
// (the same triangles with their corners shared) and the instances the shadow camera cannot see
// are kept out of the shadow map's draw.
import { BufferGeometry, ConeGeometry, CylinderGeometry, Frustum, IcosahedronGeometry, Matrix4, OctahedronGeometry, Sphere, type Camera, type InstancedMesh } from 'three';
import { mergeGeometries, mergeVertices } from 'three/examples/jsm/utils/BufferGeometryUtils.js';

import type { TreeVariant } from './sceneryTypes';

export interface CrownPart {
  geometry: BufferGeometry;
  /** The shape of a tree a few pixels tall: the same bounds on a few faces; none for a trunk. */
  coarse: BufferGeometry | null;
  variants: TreeVariant[];
  color: 'crown' | 'trunk';
}

/**
 * A shape's triangles over shared corners. The materials shade flat from the screen-space
 * derivatives, so the corners need no normal of each face: the averaged ones kept serve only
 * the shadow's normal offset.
 */
export function indexedShape(geometry: BufferGeometry): BufferGeometry {
  const plain = geometry.index ? geometry.toNonIndexed() : geometry.clone();
  plain.deleteAttribute('normal');
  plain.deleteAttribute('uv');
  const shared = mergeVertices(plain, 1e-6);
  shared.computeVertexNormals();
  shared.computeBoundingSphere();
  return shared;
}

/** Shapes of unit height; each tree scales them by its height. Only the broad-leaved crown is subdivided. */
export function crownParts(): CrownPart[] {
  const cone = (radius: number, height: number, centre: number) => new ConeGeometry(radius, height, 8).rotateX(Math.PI / 2).translate(0, 0, centre);
  const ico = (radius: number, detail: number, sx: number, sy: number, sz: number, centre: number) =>
    new IcosahedronGeometry(radius, detail).scale(sx, sy, sz).translate(0, 0, centre);
  // The conifer's two cones are one crown: one batch, one instance per tree.
  const conifer = mergeGeometries([cone(0.26, 0.55, 0.425), cone(0.18, 0.5, 0.75)]);
  const octahedron = (radius: number, sx: number, sy: number, sz: number, centre: number) =>
    new OctahedronGeometry(radius, 0).scale(sx, sy, sz).translate(0, 0, centre);
  return [
    // From afar the two cones read as one, from the lower one's foot to the upper one's tip.
    { geometry: indexedShape(conifer), coarse: indexedShape(new ConeGeometry(0.26, 0.85, 5).rotateX(Math.PI / 2).translate(0, 0, 0.575)), variants: ['Conifer'], color: 'crown' },
    { geometry: indexedShape(ico(0.32, 1, 1, 1, 1.05, 0.64)), coarse: indexedShape(ico(0.32, 0, 1, 1, 1.05, 0.64)), variants: ['Deciduous'], color: 'crown' },
    { geometry: indexedShape(ico(1, 0, 0.15, 0.15, 0.42, 0.57)), coarse: indexedShape(octahedron(1, 0.15, 0.15, 0.42, 0.57)), variants: ['Poplar'], color: 'crown' },
    { geometry: indexedShape(ico(0.55, 0, 1, 1, 0.8, 0.42)), coarse: indexedShape(octahedron(0.55, 1, 1, 0.8, 0.42)), variants: ['Bush'], color: 'crown' },
    // The trunk's ends lie in the ground and in the crown: an open tube, too thin to see from afar.
    {
      geometry: indexedShape(new CylinderGeometry(0.03, 0.045, 0.4, 6, 1, true).rotateX(Math.PI / 2).translate(0, 0, 0.2)),
      coarse: null,
      variants: ['Conifer', 'Deciduous', 'Poplar'],
      color: 'trunk',
    },
  ];
}

/**
 * Moves the instances whose bounds meet `frustum` to the front (their matrices and colours with
 * them, the order otherwise kept) and returns how many they are.
 */
export function instancesFirst(matrices: Float32Array, colors: Float32Array | null, count: number, local: Sphere, frustum: Frustum): number {
  const m = new Matrix4();
  const sphere = new Sphere();
  const inside: number[] = [];
  const outside: number[] = [];
  for (let i = 0; i < count; i += 1) {
    m.fromArray(matrices, i * 16);
    sphere.copy(local).applyMatrix4(m);
    (frustum.intersectsSphere(sphere) ? inside : outside).push(i);
  }
  if (outside.length === 0 || inside.length === 0) return inside.length;
  const order = inside.concat(outside);
  const movedMatrices = new Float32Array(count * 16);
  const movedColors = colors ? new Float32Array(count * 3) : null;
  order.forEach((from, to) => {
    movedMatrices.set(matrices.subarray(from * 16, from * 16 + 16), to * 16);
    if (colors && movedColors) movedColors.set(colors.subarray(from * 3, from * 3 + 3), to * 3);
  });
  matrices.set(movedMatrices.subarray(0, count * 16));
  if (colors && movedColors) colors.set(movedColors.subarray(0, count * 3));
  return inside.length;
}

/**
 * Draws into the shadow map only the instances its camera can see. When the shadow camera or
 * the instances change, they are moved (those seen first) and that shadow pass still draws them
 * all: the moved matrices reach the renderer with its next frame, from which the count is cut
 * for the shadow pass alone.
 */
export function shadowCulled(mesh: InstancedMesh): void {
  let key: number[] | null = null;
  let version = -1;
  let movedIn = -1;
  let inShadow = 0;
  let full = mesh.count;
  const frustum = new Frustum();
  const view = new Matrix4();
  mesh.onBeforeShadow = (renderer, _object, _camera, shadowCamera: Camera) => {
    full = mesh.count;
    view.multiplyMatrices(shadowCamera.projectionMatrix, shadowCamera.matrixWorldInverse);
    const frame = renderer.info.render.frame;
    const same = key !== null && version === mesh.instanceMatrix.version && view.elements.every((v, i) => v === key?.[i]);
    if (same) {
      if (frame > movedIn) mesh.count = inShadow;
      return;
    }
    const geometry = mesh.geometry;
    if (!geometry.boundingSphere) geometry.computeBoundingSphere();
    frustum.setFromProjectionMatrix(view);
    const colors = mesh.instanceColor ? (mesh.instanceColor.array as Float32Array) : null;
    inShadow = instancesFirst(mesh.instanceMatrix.array as Float32Array, colors, full, geometry.boundingSphere as Sphere, frustum);
    mesh.instanceMatrix.needsUpdate = true;
    if (mesh.instanceColor) mesh.instanceColor.needsUpdate = true;
    key = [...view.elements];
    version = mesh.instanceMatrix.version;
    movedIn = frame;
  };
  mesh.onAfterShadow = () => {
    mesh.count = full;
  };
}
