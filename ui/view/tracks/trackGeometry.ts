// The buffers of one drawn path: two rails as closed box strips, the sleepers' matrices, the
// halo's ribbon with its side vectors, and the invisible strip the pointer hits.
import { BufferGeometry, Euler, Float32BufferAttribute, Matrix4, Quaternion, Vector3 } from 'three';

import type { TrackCurve } from '../geometry';
import { RailDims, ZLayers, type TrackProfile } from '../scene';
import { haloPointCount, hitPointCount, railPointCount, sleeperCount } from './trackLook';

type Frame = { point: Vector3; normal: Vector3 };

/** Equally spaced points of the curve with the horizontal normal (left of the way) at each. */
export function framePoints(curve: TrackCurve, count: number, from = 0, to = 1): Frame[] {
  const points: Vector3[] = [];
  for (let i = 0; i < count; i += 1) points.push(curve.getPoint(from + (to - from) * (count === 1 ? 0 : i / (count - 1))));
  return framesOf(points);
}

function framesOf(points: Vector3[]): Frame[] {
  return points.map((point, i) => {
    const next = points[i + 1];
    const previous = points[i - 1];
    const direction = next ? next.clone().sub(point) : previous ? point.clone().sub(previous) : new Vector3(1, 0, 0);
    direction.z = 0;
    if (direction.lengthSq() === 0) direction.set(1, 0, 0);
    direction.normalize();
    return { point, normal: new Vector3(-direction.y, direction.x, 0) };
  });
}

/**
 * A closed box strip along a line of points: each cross-section is a rectangle `width` wide
 * around the point moved by `offset` along the normal, from `top` down by `height`, with both
 * ends capped.
 */
export function boxStrip(
  frames: { point: Vector3; normal: Vector3 }[],
  offset: number,
  width: number,
  top: number,
  height: number,
): BufferGeometry {
  const positions: number[] = [];
  const indices: number[] = [];
  for (const { point, normal } of frames) {
    const centre = point.clone().addScaledVector(normal, offset);
    const left = centre.clone().addScaledVector(normal, width / 2);
    const right = centre.clone().addScaledVector(normal, -width / 2);
    const z1 = point.z + top;
    const z0 = z1 - height;
    positions.push(left.x, left.y, z1, right.x, right.y, z1, right.x, right.y, z0, left.x, left.y, z0);
  }
  for (let i = 0; i + 1 < frames.length; i += 1) {
    const a = i * 4;
    const b = a + 4;
    for (let side = 0; side < 4; side += 1) {
      const s0 = a + side;
      const s1 = a + ((side + 1) % 4);
      const t0 = b + side;
      const t1 = b + ((side + 1) % 4);
      indices.push(s0, t0, s1, s1, t0, t1);
    }
  }
  const last = (frames.length - 1) * 4;
  indices.push(0, 1, 2, 0, 2, 3, last, last + 2, last + 1, last, last + 3, last + 2);
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new Float32BufferAttribute(positions, 3));
  geometry.setIndex(indices);
  geometry.computeVertexNormals();
  return geometry;
}

export function railGeometries(curve: TrackCurve, lengthScene: number, profile: TrackProfile): [BufferGeometry, BufferGeometry] {
  const frames = framePoints(curve, railPointCount(lengthScene));
  const half = profile.gauge / 2;
  return [
    boxStrip(frames, half, profile.railWidth, ZLayers.RAIL_MAX, RailDims.RAIL_HEIGHT),
    boxStrip(frames, -half, profile.railWidth, ZLayers.RAIL_MAX, RailDims.RAIL_HEIGHT),
  ];
}

export interface Sleepers {
  count: number;
  /** Width along the track. */
  width: number;
  matrices: Matrix4[];
}

export function sleeperLayout(curve: TrackCurve, lengthScene: number, profile: TrackProfile, scale: number): Sleepers {
  const count = sleeperCount(lengthScene, scale, profile.sleeperSpacing);
  const width = profile.sleeperWidth / scale;
  const matrices: Matrix4[] = [];
  for (let i = 0; i < count; i += 1) {
    const u = (i + 0.5) / count;
    const point = curve.getPoint(u);
    const tangent = curve.getTangent(u);
    const heading = Math.atan2(tangent.y, tangent.x);
    const pitch = Math.atan2(tangent.z, Math.hypot(tangent.x, tangent.y));
    const rotation = new Quaternion().setFromEuler(new Euler(0, -pitch, heading, 'ZYX'));
    const position = new Vector3(point.x, point.y, point.z + ZLayers.BLOCK_MAX);
    matrices.push(new Matrix4().compose(position, rotation, new Vector3(1, 1, 1)));
  }
  return { count, width, matrices };
}

/** The halo's ribbon: two vertices per point that the shader pushes apart by `side`, and caps. */
export function haloGeometry(curve: TrackCurve, lengthScene: number): BufferGeometry {
  const frames = framePoints(curve, haloPointCount(lengthScene));
  const positions: number[] = [];
  const sides: number[] = [];
  const indices: number[] = [];
  for (const { point, normal } of frames) {
    positions.push(point.x, point.y, point.z + 0.0025, point.x, point.y, point.z + 0.0025);
    sides.push(normal.x, normal.y, 0, -normal.x, -normal.y, 0);
  }
  for (let i = 0; i + 1 < frames.length; i += 1) {
    const a = i * 2;
    indices.push(a, a + 2, a + 1, a + 1, a + 2, a + 3);
  }
  // A half-disc of 8 segments at each end.
  const cap = (frame: { point: Vector3; normal: Vector3 }, outward: number) => {
    const centre = positions.length / 3;
    positions.push(frame.point.x, frame.point.y, frame.point.z + 0.0025);
    sides.push(0, 0, 0);
    const forward = new Vector3(frame.normal.y, -frame.normal.x, 0).multiplyScalar(outward);
    for (let k = 0; k <= 8; k += 1) {
      const angle = (k / 8) * Math.PI;
      const side = frame.normal.clone().multiplyScalar(Math.cos(angle)).addScaledVector(forward, Math.sin(angle));
      positions.push(frame.point.x, frame.point.y, frame.point.z + 0.0025);
      sides.push(side.x, side.y, 0);
      if (k > 0) indices.push(centre, centre + k, centre + k + 1);
    }
  };
  const first = frames[0];
  const last = frames[frames.length - 1];
  if (first) cap(first, -1);
  if (last) cap(last, 1);
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new Float32BufferAttribute(positions, 3));
  geometry.setAttribute('side', new Float32BufferAttribute(sides, 3));
  geometry.setIndex(indices);
  return geometry;
}

export function hitGeometry(curve: TrackCurve, lengthScene: number, profile: TrackProfile): BufferGeometry {
  const frames = framePoints(curve, hitPointCount(lengthScene));
  return boxStrip(frames, 0, profile.sleeperLength, ZLayers.RAIL_MAX, ZLayers.RAIL_MAX - ZLayers.GROUND);
}

/** A strip between two fractions of a curve (block bands, sensor segments, highlights). */
export function stripBetween(
  curve: TrackCurve,
  from: number,
  to: number,
  steps: number,
  width: number,
  top: number,
  thickness: number,
): BufferGeometry {
  const frames = framePoints(curve, steps + 1, Math.min(from, to), Math.max(from, to));
  return boxStrip(frames, 0, width, top, thickness);
}

/** The abscissa (mm from the from port) of a hit, on the measuring curve, in the path's frame. */
export function abscissaOfHit(measuring: TrackCurve, local: Vector3, lengthMm: number): number {
  let best = 0;
  let bestDistance = Infinity;
  for (let i = 0; i <= 100; i += 1) {
    const point = measuring.getPoint(i / 100);
    const distance = point.distanceToSquared(local);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i / 100;
    }
  }
  return best * lengthMm;
}
