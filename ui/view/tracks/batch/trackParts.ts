// What one placed track adds to the batches, in world coordinates: per drawn path its two rails
// as one indexed buffer, its sleepers as instance matrices (sized by the box), its bounding
// sphere, and the block band's strip. Built once per track object: the mirror keeps an unchanged
// track as the same object across refetches, so an event rebuilds only the tracks it changed,
// and the cache lets a track go with its object.
import { BufferGeometry, Matrix4, Sphere, Vector3 } from 'three';

import { drawnCurve, type PlacedTrack, type TrackCurve, type ViewCatalogue } from '../../geometry';
import { RailDims, ZLayers, type TrackProfile } from '../../scene';
import { railGeometries, sleeperLayout, stripBetween } from '../trackGeometry';
import { sleeperDensity, type SleeperDensity } from '../trackLook';

export interface Buffers {
  positions: Float32Array;
  normals: Float32Array;
  index: Uint16Array | Uint32Array;
}

export interface PathPart {
  pathId: number;
  curve: TrackCurve;
  density: SleeperDensity;
  rails: Buffers;
  /** 16 floats per sleeper. */
  sleepers: Float32Array;
  band: Buffers;
  sphere: Sphere;
}

export interface TrackParts {
  infra: ViewCatalogue;
  profile: TrackProfile;
  /** The track frame to the world. */
  matrix: Matrix4;
  paths: PathPart[];
}

/** The world matrix of a track's own frame. */
export function trackMatrix(track: Pick<PlacedTrack, 'position' | 'rotation'>): Matrix4 {
  return new Matrix4().makeRotationZ((track.rotation * Math.PI) / 180).setPosition(track.position.x * 0.01, track.position.y * 0.01, 0);
}

/** A geometry's buffers, moved into the world, then the geometry let go. */
export function worldBuffers(geometries: BufferGeometry[], matrix: Matrix4): Buffers {
  let vertices = 0;
  let indices = 0;
  for (const g of geometries) {
    vertices += g.getAttribute('position').count;
    indices += g.getIndex()?.count ?? 0;
  }
  const positions = new Float32Array(vertices * 3);
  const normals = new Float32Array(vertices * 3);
  const index = vertices < 65536 ? new Uint16Array(indices) : new Uint32Array(indices);
  let v = 0;
  let i = 0;
  for (const g of geometries) {
    g.applyMatrix4(matrix);
    if (!g.getAttribute('normal')) g.computeVertexNormals();
    const p = g.getAttribute('position');
    const n = g.getAttribute('normal');
    positions.set(p.array as Float32Array, v * 3);
    normals.set(n.array as Float32Array, v * 3);
    const own = g.getIndex();
    if (own) for (let k = 0; k < own.count; k += 1) index[i + k] = own.getX(k) + v;
    v += p.count;
    i += own?.count ?? 0;
    g.dispose();
  }
  return { positions, normals, index };
}

function sleeperMatrices(curve: TrackCurve, scene: number, profile: TrackProfile, scale: number, matrix: Matrix4): Float32Array {
  const layout = sleeperLayout(curve, scene, profile, scale);
  const size = new Matrix4().makeScale(layout.width, profile.sleeperLength, RailDims.SLEEPER_THICKNESS);
  const out = new Float32Array(layout.count * 16);
  const world = new Matrix4();
  layout.matrices.forEach((local, i) => {
    world.multiplyMatrices(matrix, local).multiply(size);
    world.toArray(out, i * 16);
  });
  return out;
}

function pathSphere(curve: TrackCurve, matrix: Matrix4, reach: number): Sphere {
  const points: Vector3[] = [];
  for (let i = 0; i <= 16; i += 1) points.push(curve.getPoint(i / 16).applyMatrix4(matrix));
  const sphere = new Sphere().setFromPoints(points);
  sphere.radius += reach;
  return sphere;
}

function buildPath(track: PlacedTrack, pathId: number, infra: ViewCatalogue, profile: TrackProfile, matrix: Matrix4): PathPart | null {
  const curve = drawnCurve(track, pathId, infra);
  if (!curve) return null;
  const definition = infra.definitions?.[String(track.definition)];
  const density = sleeperDensity(track, definition, infra.paths?.[`${track.definition}_${pathId}`]);
  const scene = curve.lengthMm() * 0.01;
  return {
    pathId,
    curve,
    density,
    rails: worldBuffers(railGeometries(curve, scene, profile), matrix),
    sleepers: sleeperMatrices(curve, scene, profile, density.scale, matrix),
    band: worldBuffers([stripBetween(curve, 0, 1, 40, 2.1 * profile.gauge, ZLayers.BLOCK_MAX, 0.01)], matrix),
    sphere: pathSphere(curve, matrix, Math.max(profile.sleeperLength, 2.1 * profile.gauge)),
  };
}

const cache = new WeakMap<PlacedTrack, TrackParts>();

/** The parts of a track, from the cache while the track, catalogue and profile are the same. */
export function trackParts(track: PlacedTrack, infra: ViewCatalogue, profile: TrackProfile): TrackParts {
  const held = cache.get(track);
  if (held && held.infra === infra && held.profile === profile) return held;
  const matrix = trackMatrix(track);
  const definition = infra.definitions?.[String(track.definition)];
  const paths: PathPart[] = [];
  for (const pathId of definition?.paths ?? []) {
    const part = buildPath(track, pathId, infra, profile, matrix);
    if (part) paths.push(part);
  }
  const parts = { infra, profile, matrix, paths };
  cache.set(track, parts);
  return parts;
}
