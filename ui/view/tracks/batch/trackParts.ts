// What one placed track adds to the batches: per drawn path a shape in the track's frame (its two
// rails as one indexed buffer, its sleepers as instance matrices sized by the box, its block
// band's strip and bounds), shared by every track of the same piece placed alike, and the matrix
// that puts it in the world. Worked out once per track object: the mirror keeps an unchanged
// track as the same object across refetches, so an event rebuilds only what it changed, and the
// cache lets a track go with its object.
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

/**
 * What a path looks like in its track's own frame. Tracks of the same piece, trimmed, raised and
 * bent alike share one: most of a layout is a few catalogue pieces placed many times.
 */
export interface PathShape {
  curve: TrackCurve;
  density: SleeperDensity;
  rails: Buffers;
  /** 16 floats per sleeper, sized by the box. */
  sleepers: Float32Array;
  band: Buffers;
  sphere: Sphere;
}

export interface PathPart {
  pathId: number;
  shape: PathShape;
  /** The track frame to the world. */
  matrix: Matrix4;
  /** The shape's bounds in the world. */
  sphere: Sphere;
}

export interface TrackParts {
  infra: ViewCatalogue;
  profile: TrackProfile;
  matrix: Matrix4;
  paths: PathPart[];
}

/** The world matrix of a track's own frame. */
export function trackMatrix(track: Pick<PlacedTrack, 'position' | 'rotation'>): Matrix4 {
  return new Matrix4().makeRotationZ((track.rotation * Math.PI) / 180).setPosition(track.position.x * 0.01, track.position.y * 0.01, 0);
}

/** A geometry's buffers (moved by `matrix` when given), then the geometry let go. */
export function worldBuffers(geometries: BufferGeometry[], matrix?: Matrix4): Buffers {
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
    if (matrix) g.applyMatrix4(matrix);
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

function sleeperMatrices(curve: TrackCurve, scene: number, profile: TrackProfile, scale: number): Float32Array {
  const layout = sleeperLayout(curve, scene, profile, scale);
  const size = new Matrix4().makeScale(layout.width, profile.sleeperLength, RailDims.SLEEPER_THICKNESS);
  const out = new Float32Array(layout.count * 16);
  const sized = new Matrix4();
  layout.matrices.forEach((local, i) => sized.multiplyMatrices(local, size).toArray(out, i * 16));
  return out;
}

function curveSphere(curve: TrackCurve, reach: number): Sphere {
  const points: Vector3[] = [];
  for (let i = 0; i <= 16; i += 1) points.push(curve.getPoint(i / 16));
  const sphere = new Sphere().setFromPoints(points);
  sphere.radius += reach;
  return sphere;
}

function buildShape(track: PlacedTrack, pathId: number, infra: ViewCatalogue, profile: TrackProfile): PathShape | null {
  const curve = drawnCurve(track, pathId, infra);
  if (!curve) return null;
  const definition = infra.definitions?.[String(track.definition)];
  const density = sleeperDensity(track, definition, infra.paths?.[`${track.definition}_${pathId}`]);
  const scene = curve.lengthMm() * 0.01;
  return {
    curve,
    density,
    rails: worldBuffers(railGeometries(curve, scene, profile)),
    sleepers: sleeperMatrices(curve, scene, profile, density.scale),
    band: worldBuffers([stripBetween(curve, 0, 1, 40, 2.1 * profile.gauge, ZLayers.BLOCK_MAX, 0.01)]),
    sphere: curveSphere(curve, Math.max(profile.sleeperLength, 2.1 * profile.gauge)),
  };
}

/** What makes a path's shape: the piece, the path and whatever of the track bends or trims it. */
export function shapeKey(track: PlacedTrack, pathId: number, profile: TrackProfile): string {
  return JSON.stringify([
    track.definition,
    pathId,
    profile.gauge,
    track.port_offsets ?? null,
    track.port_altitudes ?? null,
    track.flexible_data ?? null,
    track.real_length ?? null,
    track.flexible_data ? (track.active_path_id ?? null) : null,
  ]);
}

/**
 * The shapes of one drawing of the layout. A new drawing keeps the shapes the last one had and
 * that are still in use, so a shape no track has any more goes with the drawing before.
 */
export class ShapeCache {
  private held = new Map<string, PathShape | null>();
  private next = new Map<string, PathShape | null>();

  constructor(private readonly infra: ViewCatalogue) {}

  sameCatalogue(infra: ViewCatalogue): boolean {
    return infra === this.infra;
  }

  shape(track: PlacedTrack, pathId: number, profile: TrackProfile): PathShape | null {
    const key = shapeKey(track, pathId, profile);
    if (this.next.has(key)) return this.next.get(key) ?? null;
    const shape = this.held.has(key) ? (this.held.get(key) ?? null) : buildShape(track, pathId, this.infra, profile);
    this.next.set(key, shape);
    return shape;
  }

  /** Ends a drawing: only the shapes it used are kept. */
  commit(): void {
    this.held = this.next;
    this.next = new Map();
  }
}

const cache = new WeakMap<PlacedTrack, TrackParts>();

/** Whether the track's parts are worked out already for this catalogue and profile. */
export function hasParts(track: PlacedTrack, infra: ViewCatalogue, profile: TrackProfile): boolean {
  const held = cache.get(track);
  return held !== undefined && held.infra === infra && held.profile === profile;
}

/** The parts of a track, from the cache while the track, catalogue and profile are the same. */
export function trackParts(track: PlacedTrack, infra: ViewCatalogue, profile: TrackProfile, shapes: ShapeCache): TrackParts {
  const held = cache.get(track);
  if (held && held.infra === infra && held.profile === profile) {
    // Kept in the drawing's shapes, so that a later drawing still has them.
    for (const part of held.paths) shapes.shape(track, part.pathId, profile);
    return held;
  }
  const matrix = trackMatrix(track);
  const definition = infra.definitions?.[String(track.definition)];
  const paths: PathPart[] = [];
  for (const pathId of definition?.paths ?? []) {
    const shape = shapes.shape(track, pathId, profile);
    if (shape) paths.push({ pathId, shape, matrix, sphere: shape.sphere.clone().applyMatrix4(matrix) });
  }
  const parts = { infra, profile, matrix, paths };
  cache.set(track, parts);
  return parts;
}
