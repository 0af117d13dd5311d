// Many small buffers as one geometry, each vertex tagged with the slot of the piece it came
// from, and many instance lists as one: what lets a kind of part of every track be one draw.
import { Box3, BufferAttribute, BufferGeometry, Float32BufferAttribute, InstancedBufferAttribute, Sphere } from 'three';

import type { Buffers } from './trackParts';

export interface SlotBuffers {
  slot: number;
  buffers: Buffers;
}

// The renderer keeps its own copy of a batch: the page's copy is dropped once it is sent, so
// that a layout is not held twice. The bounds are worked out before.
function dropAfterUpload(attribute: BufferAttribute): void {
  attribute.onUpload(function release(this: BufferAttribute) {
    (this as { array: unknown }).array = null;
  });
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
  for (const { slot, buffers } of pieces) {
    const count = buffers.positions.length / 3;
    positions.set(buffers.positions, v * 3);
    normals.set(buffers.normals, v * 3);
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
}

/** The instance matrices and per-instance slots of every list, in order. */
export function mergeInstances(lists: SlotInstances[], release = true): { matrices: InstancedBufferAttribute; slots: InstancedBufferAttribute; count: number } {
  let count = 0;
  for (const { matrices } of lists) count += matrices.length / 16;
  const matrices = new Float32Array(Math.max(1, count) * 16);
  const slots = new Float32Array(Math.max(1, count));
  let at = 0;
  for (const list of lists) {
    const n = list.matrices.length / 16;
    matrices.set(list.matrices, at * 16);
    slots.fill(list.slot, at, at + n);
    at += n;
  }
  const out = { matrices: new InstancedBufferAttribute(matrices, 16), slots: new InstancedBufferAttribute(slots, 1), count };
  if (release) {
    dropAfterUpload(out.matrices);
    dropAfterUpload(out.slots);
  }
  return out;
}
