import { BufferGeometry, Float32BufferAttribute, Matrix4, Object3D, PerspectiveCamera, Raycaster, Sphere, Vector2, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';

import { packCells } from './BlockNameAtlas';
import { LookTable, lookOffset, SLOTS_PER_ROW, TEXELS_PER_SLOT } from './lookTable';
import { mergeInstances, mergeSlots } from './merge';
import { raycastPieces, type PickPiece } from './pick';
import { ShapeCache, trackParts, worldBuffers } from './trackParts';
import type { PlacedTrack, ViewCatalogue } from '../../geometry';
import { TRACK_PROFILES } from '../../scene';

const triangle = (x: number) => ({
  positions: new Float32Array([x, 0, 0, x + 1, 0, 0, x, 1, 0]),
  normals: new Float32Array([0, 0, 1, 0, 0, 1, 0, 0, 1]),
  index: new Uint16Array([0, 1, 2]),
});

describe('merged slots', () => {
  it('offsets each piece\'s indices and tags its vertices with its slot', () => {
    const merged = mergeSlots([{ slot: 4, buffers: triangle(0) }, { slot: 9, buffers: triangle(5) }], false);
    expect(merged).not.toBeNull();
    expect(Array.from(merged!.getIndex()!.array)).toEqual([0, 1, 2, 3, 4, 5]);
    expect(Array.from(merged!.getAttribute('slot').array)).toEqual([4, 4, 4, 9, 9, 9]);
    expect(merged!.getAttribute('position').getX(3)).toBe(5);
    expect(merged!.boundingBox?.max.x).toBe(6);
  });

  it('is nothing without vertices', () => {
    expect(mergeSlots([])).toBeNull();
  });

  it('lets the page copy go once the renderer has it, the bounds kept', () => {
    const merged = mergeSlots([{ slot: 0, buffers: triangle(0) }])!;
    const position = merged.getAttribute('position') as Float32BufferAttribute;
    position.onUploadCallback();
    expect(position.array).toBeNull();
    expect(position.count).toBe(3);
    expect(merged.boundingSphere?.radius).toBeGreaterThan(0);
  });

  it('lists the instances of every slot in order, one slot per instance', () => {
    const one = new Float32Array(16 * 2);
    const two = new Float32Array(16);
    two[12] = 7;
    const merged = mergeInstances([{ slot: 1, matrices: one }, { slot: 3, matrices: two }], false);
    expect(merged.count).toBe(3);
    expect(Array.from(merged.slots.array)).toEqual([1, 1, 3]);
    expect(merged.matrices.array[2 * 16 + 12]).toBe(7);
  });
});

describe('the look table', () => {
  it.each([
    { slot: 0, part: 'rail' as const, texel: 0 },
    { slot: 0, part: 'band' as const, texel: 4 },
    { slot: 3, part: 'sleeper' as const, texel: 3 * TEXELS_PER_SLOT + 2 },
    { slot: SLOTS_PER_ROW + 1, part: 'rail' as const, texel: SLOTS_PER_ROW * TEXELS_PER_SLOT + TEXELS_PER_SLOT },
  ])('puts slot $slot\'s $part at texel $texel', ({ slot, part, texel }) => {
    expect(lookOffset(slot, part)).toBe(texel * 4);
  });

  it('writes colour and shown flag, then emissive by intensity, and hides with null', () => {
    const table = new LookTable(2);
    expect(table.set(1, 'sleeper', { color: '#ffffff', emissive: '#ffffff', intensity: 0.5 })).toBe(true);
    const data = table.texture.image.data as Float32Array;
    const at = lookOffset(1, 'sleeper');
    expect(Array.from(data.slice(at, at + 8))).toEqual([1, 1, 1, 1, 0.5, 0.5, 0.5, 0]);
    expect(table.set(1, 'sleeper', { color: '#ffffff', emissive: '#ffffff', intensity: 0.5 })).toBe(false);
    table.set(1, 'sleeper', null);
    expect(data[at + 3]).toBe(0);
  });

  it('grows to a new texture that keeps the looks written', () => {
    const table = new LookTable(1);
    table.set(0, 'rail', { color: '#ff0000', emissive: '#000000', intensity: 0 });
    const before = table.texture;
    table.reserve(SLOTS_PER_ROW * 2 + 1);
    expect(table.texture).not.toBe(before);
    expect(table.texture.image.height).toBe(3);
    expect((table.texture.image.data as Float32Array)[0]).toBe(1);
  });
});

describe('picking in a batch', () => {
  const square = (x: number) => {
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new Float32BufferAttribute([x, -1, 0, x + 2, -1, 0, x + 2, 1, 0, x, 1, 0], 3));
    geometry.setIndex([0, 1, 2, 0, 2, 3]);
    return geometry;
  };
  const pieces = (built: number[]): PickPiece[] =>
    [0, 10, 20].map((x, slot) => ({
      slot,
      sphere: new Sphere(new Vector3(x + 1, 0, 0), 1.5),
      geometry: () => {
        built.push(slot);
        return square(x);
      },
    }));
  const rayAt = (x: number) => {
    const camera = new PerspectiveCamera(30, 1, 0.1, 100);
    camera.position.set(x, 0, 10);
    camera.lookAt(x, 0, 0);
    camera.updateMatrixWorld();
    const raycaster = new Raycaster();
    raycaster.setFromCamera(new Vector2(0, 0), camera);
    return raycaster;
  };

  it.each([
    { x: 11.3, hit: [1] },
    { x: 20.6, hit: [2] },
    { x: 5, hit: [] },
  ])('at x = $x hits the pieces $hit, as the batch object', ({ x, hit }) => {
    const built: number[] = [];
    const object = new Object3D();
    const found: { instanceId?: number; object: Object3D }[] = [];
    raycastPieces(object, pieces(built), rayAt(x), found as never);
    expect(found.map((f) => f.instanceId)).toEqual(hit);
    expect(found.every((f) => f.object === object)).toBe(true);
    // Only the pieces the ray's sphere test lets through are built.
    expect(built).toEqual(hit);
  });
});

describe('the parts of a track', () => {
  const infra: ViewCatalogue = {
    definitions: { 1: { id: 1, track_type: 'Fixed', scale: 'HO', ports: [10, 11], paths: [5] } },
    paths: { '1_5': { id: 5, from_port: 10, to_port: 11, length: 200 } },
    ports: { 10: { position: { x: 0, y: 0 }, rotation: 180 }, 11: { position: { x: 200, y: 0 }, rotation: 0 } },
  };
  const track: PlacedTrack = { id: 1, definition: 1, position: { x: 1000, y: 0 }, rotation: 90 };
  const HO = TRACK_PROFILES.HO;

  it('are worked out once per track object and again for a changed one', () => {
    const shapes = new ShapeCache(infra);
    const first = trackParts(track, infra, HO, shapes);
    expect(trackParts(track, infra, HO, shapes)).toBe(first);
    expect(trackParts({ ...track }, infra, HO, shapes)).not.toBe(first);
  });

  it.each([
    { case: 'placed elsewhere', other: { id: 2, position: { x: 0, y: 500 }, rotation: 10 }, shared: true },
    { case: 'trimmed at a port', other: { id: 2, port_offsets: { 10: 5 } }, shared: false },
    { case: 'raised at a port', other: { id: 2, port_altitudes: { 11: 20 } }, shared: false },
    { case: 'of another real length', other: { id: 2, real_length: 300 }, shared: false },
  ])('share the shape of the same piece $case: $shared', ({ other, shared }) => {
    const shapes = new ShapeCache(infra);
    const one = trackParts({ ...track }, infra, HO, shapes).paths[0]!;
    const two = trackParts({ ...track, ...other }, infra, HO, shapes).paths[0]!;
    expect(one.shape === two.shape).toBe(shared);
  });

  it('keep from one drawing to the next only the shapes still used', () => {
    const shapes = new ShapeCache(infra);
    const raised = { ...track, port_altitudes: { 11: 20 } };
    const before = trackParts(raised, infra, HO, shapes).paths[0]!.shape;
    trackParts(track, infra, HO, shapes);
    shapes.commit();
    // The next drawing still has it for an equal track.
    expect(trackParts({ ...raised }, infra, HO, shapes).paths[0]!.shape).toBe(before);
    shapes.commit();
    // A drawing without it lets it go.
    trackParts(track, infra, HO, shapes);
    shapes.commit();
    expect(trackParts({ ...raised }, infra, HO, shapes).paths[0]!.shape).not.toBe(before);
  });

  it('lie in the world where the track is, turned by its rotation, once merged', () => {
    const part = trackParts(track, infra, HO, new ShapeCache(infra)).paths[0]!;
    const merged = mergeSlots([{ slot: 0, buffers: part.shape.rails, matrix: part.matrix }], false)!;
    const box = merged.boundingBox!;
    // 200 mm along +y from (10, 0) in scene units, the rails a gauge apart across x.
    expect(box.min.y).toBeCloseTo(0, 2);
    expect(box.max.y).toBeCloseTo(2, 2);
    expect(box.max.x - box.min.x).toBeCloseTo(HO.gauge + HO.railWidth, 3);
    expect((box.max.x + box.min.x) / 2).toBeCloseTo(10, 3);
    expect(part.sphere.containsPoint(new Vector3(10, 1, 0))).toBe(true);
    const sleepers = mergeInstances([{ slot: 0, matrices: part.shape.sleepers, matrix: part.matrix }], false);
    expect(sleepers.bounds.containsPoint(new Vector3(10, 1, 0.01))).toBe(true);
    expect(sleepers.bounds.containsPoint(new Vector3(0, 1, 0.01))).toBe(false);
  });

  it('keep the indices of each geometry after those before it', () => {
    const one = new BufferGeometry();
    one.setAttribute('position', new Float32BufferAttribute([0, 0, 0, 1, 0, 0, 0, 1, 0], 3));
    one.setIndex([0, 1, 2]);
    const two = one.clone();
    const buffers = worldBuffers([one, two], new Matrix4().makeTranslation(1, 0, 0));
    expect(Array.from(buffers.index)).toEqual([0, 1, 2, 3, 4, 5]);
    expect(buffers.positions[0]).toBe(1);
    expect(buffers.normals.length).toBe(18);
  });
});

describe('atlas cells', () => {
  it('fill a row, then the next row, then a new page', () => {
    const cells = packCells([60, 60, 60, 60], 200, 50, 10);
    expect(cells).toEqual([
      { page: 0, x: 0, y: 0 },
      { page: 0, x: 70, y: 0 },
      { page: 0, x: 0, y: 60 },
      { page: 0, x: 70, y: 60 },
    ]);
    const more = packCells([90, 90, 90, 90, 90, 90, 90], 200, 50, 10);
    expect(more.map((c) => c.page)).toEqual([0, 0, 0, 0, 0, 0, 1]);
  });

  it('gives a name wider than a page a row of its own', () => {
    expect(packCells([50, 500, 50], 200, 50, 10)).toEqual([
      { page: 0, x: 0, y: 0 },
      { page: 0, x: 0, y: 60 },
      { page: 0, x: 0, y: 120 },
    ]);
  });
});
