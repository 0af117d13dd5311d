// Picking in a batch: the ray is tested against each piece's bounding sphere, and only the few
// pieces it meets are tested triangle by triangle, on a geometry built when first needed. The
// hit names the piece by `instanceId`, so the pointer's over and out follow piece by piece.
import { BufferAttribute, BufferGeometry, Mesh, Object3D, type Intersection, type Raycaster, type Sphere } from 'three';

import type { Buffers } from './trackParts';

export interface PickPiece {
  slot: number;
  sphere: Sphere;
  /** The piece in world coordinates. */
  geometry(): BufferGeometry;
}

const probe = new Mesh();
const NOTHING = new BufferGeometry();

/** The ray's hits on the pieces, as hits on `object` with the piece's slot as instance id. */
export function raycastPieces(object: Object3D, pieces: PickPiece[], raycaster: Raycaster, intersects: Intersection[]): void {
  for (const piece of pieces) {
    if (!raycaster.ray.intersectsSphere(piece.sphere)) continue;
    const found: Intersection[] = [];
    probe.geometry = piece.geometry();
    probe.raycast(raycaster, found);
    for (const hit of found) intersects.push({ ...hit, object, instanceId: piece.slot });
  }
  probe.geometry = NOTHING;
}

/** A geometry over buffers the batch already holds, for picking only (never drawn). */
export function pickGeometry(buffers: Buffers): BufferGeometry {
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(buffers.positions, 3));
  geometry.setIndex(new BufferAttribute(buffers.index, 1));
  return geometry;
}

/** A lazily built value per key object, let go with the key. */
export function lazily<K extends object, V>(build: (key: K) => V): (key: K) => V {
  const held = new WeakMap<K, V>();
  return (key) => {
    let value = held.get(key);
    if (value === undefined) {
      value = build(key);
      held.set(key, value);
    }
    return value;
  };
}
