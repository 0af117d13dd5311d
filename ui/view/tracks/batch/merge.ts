// Many small buffers as one geometry, each vertex tagged with the slot of the piece it came
// from, and many instance lists as one: what lets a kind of part of every track be one draw.
import { Box3, BufferAttribute, BufferGeometry, Float32BufferAttribute, InstancedBufferAttribute, Matrix4, Sphere, Vector3 } from 'three';

import type { Buffers } from './trackParts';

export interface SlotBuffers {
  slot: number;
  buffers: Buffers;
  /** Where the buffers go in the world; as they are when absent. */
  matrix?: Matrix4;
}

// The renderer keeps its own copy of a batch: the page's copy is dropped once it is sent, so
// that a layout is not held twice. The bounds are worked out before.
function dropAfterUpload(attribute: BufferAttribute): void {
  attribute.onUpload(function release(this: BufferAttribute) {
    (this as { array: unknown }).array = null;
  });
}

/** Points (with the translation) or directions (without) moved by a matrix into `out` at `at`. */
function place(source: Float32Array, out: Float32Array, at: number, e: ArrayLike<number>, translate: boolean): void {
  const t = translate ? 1 : 0;
  for (let k = 0; k < source.length; k += 3) {
    const x = source[k] as number;
    const y = source[k + 1] as number;
    const z = source[k + 2] as number;
    out[at + k] = (e[0] as number) * x + (e[4] as number) * y + (e[8] as number) * z + (e[12] as number) * t;
    out[at + k + 1] = (e[1] as number) * x + (e[5] as number) * y + (e[9] as number) * z + (e[13] as number) * t;
    out[at + k + 2] = (e[2] as number) * x + (e[6] as number) * y + (e[10] as number) * z + (e[14] as number) * t;
  }
}

/** One geometry of every piece, with a `slot` per vertex; null when there is nothing. */
export function mergeSlots(pieces: SlotBuffers[], release = true): BufferGeometry | null {
  let vertices = 0;
  let indices = 0;
  for (const { buffers } of pieces) {
    vertices += buffers.positions.length / 3;
    indices += buffers.index.length;
  }
  if (vertices === 0) return null;
  const positions = new Float32Array(vertices * 3);
  const normals = new Float32Array(vertices * 3);
  const slots = new Float32Array(vertices);
  const index = new Uint32Array(indices);
  let v = 0;
  let i = 0;
  for (const { slot, buffers, matrix } of pieces) {
    const count = buffers.positions.length / 3;
    if (matrix) {
      place(buffers.positions, positions, v * 3, matrix.elements, true);
      place(buffers.normals, normals, v * 3, matrix.elements, false);
    } else {
      positions.set(buffers.positions, v * 3);
      normals.set(buffers.normals, v * 3);
    }
    slots.fill(slot, v, v + count);
    for (let k = 0; k < buffers.index.length; k += 1) index[i + k] = (buffers.index[k] as number) + v;
    v += count;
    i += buffers.index.length;
  }
  const geometry = new BufferGeometry();
  const attributes = [
    new Float32BufferAttribute(positions, 3),
    new Float32BufferAttribute(normals, 3),
    new Float32BufferAttribute(slots, 1),
  ] as const;
  geometry.setAttribute('position', attributes[0]);
  geometry.setAttribute('normal', attributes[1]);
  geometry.setAttribute('slot', attributes[2]);
  geometry.setIndex(new BufferAttribute(index, 1));
  geometry.computeBoundingBox();
  geometry.boundingSphere = (geometry.boundingBox ?? new Box3()).getBoundingSphere(new Sphere());
  if (release) {
    for (const attribute of attributes) dropAfterUpload(attribute);
    dropAfterUpload(geometry.getIndex() as BufferAttribute);
  }
  return geometry;
}

export interface SlotInstances {
  slot: number;
  /** 16 floats per instance. */
  matrices: Float32Array;
  /** Applied before each instance's own matrix when given. */
  matrix?: Matrix4;
}

/** The instance matrices and per-instance slots of every list, in order. */
export function mergeInstances(
  lists: SlotInstances[],
  release = true,
): { matrices: InstancedBufferAttribute; slots: InstancedBufferAttribute; count: number; bounds: Box3 } {
  let count = 0;
  for (const { matrices } of lists) count += matrices.length / 16;
  const matrices = new Float32Array(Math.max(1, count) * 16);
  const slots = new Float32Array(Math.max(1, count));
  let at = 0;
  const local = new Matrix4();
  const world = new Matrix4();
  for (const list of lists) {
    const n = list.matrices.length / 16;
    if (list.matrix) {
      for (let k = 0; k < n; k += 1) world.multiplyMatrices(list.matrix, local.fromArray(list.matrices, k * 16)).toArray(matrices, (at + k) * 16);
    } else {
      matrices.set(list.matrices, at * 16);
    }
    slots.fill(list.slot, at, at + n);
    at += n;
  }
  // The instances' own bounds, worked out while the matrices are here: what asks for them later
  // finds them and never reads the released matrices.
  const bounds = new Box3();
  const point = new Vector3();
  for (let i = 0; i < count; i += 1) bounds.expandByPoint(point.fromArray(matrices, i * 16 + 12));
  if (count > 0) bounds.expandByScalar(0.5);
  const out = { matrices: new InstancedBufferAttribute(matrices, 16), slots: new InstancedBufferAttribute(slots, 1), count, bounds };
  if (release) {
    dropAfterUpload(out.matrices);
    dropAfterUpload(out.slots);
  }
  return out;
}
