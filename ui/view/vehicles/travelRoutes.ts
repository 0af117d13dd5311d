// The routes of active travels as the view draws them: each route walked from its start block's
// end through its [track, path] steps, each step's direction taken from the port the walk
// enters the track by.
import { Vector3 } from 'three';

import { drawnCurve, toWorld, type PlacedTrack, type ViewCatalogue } from '../geometry';

export interface PortRef {
  track: number;
  port: number;
}

export interface RouteLike {
  id: number;
  from: { block_id: number; side?: string | null };
  path?: [number, number][];
}

export interface BlockLike {
  from: PortRef;
  to: PortRef;
}

export interface RouteStep {
  trackId: number;
  pathId: number;
  backwards: boolean;
}

const key = (p: PortRef) => `${p.track}:${p.port}`;

/** The other end of every connection, by port. */
export function connectionIndex(connections: unknown): Map<string, PortRef> {
  const index = new Map<string, PortRef>();
  if (!Array.isArray(connections)) return index;
  for (const pair of connections) {
    if (!Array.isArray(pair) || pair.length < 2) continue;
    const [a, b] = pair as [PortRef, PortRef];
    index.set(key(a), b);
    index.set(key(b), a);
  }
  return index;
}

/** The steps of a route with their directions; a step whose track or path is unknown is left out. */
export function routeSteps(
  route: RouteLike,
  blocks: Record<string, BlockLike>,
  connected: Map<string, PortRef>,
  tracks: Record<string, PlacedTrack>,
  catalogue: ViewCatalogue,
): RouteStep[] {
  const block = blocks[String(route.from.block_id)];
  const steps = route.path ?? [];
  if (!block || steps.length === 0) return [];
  const start = route.from.side === 'End' ? block.to : block.from;
  let entry: PortRef | undefined = connected.get(key(start));
  if (!entry && steps[0]?.[0] === start.track) entry = start;
  const out: RouteStep[] = [];
  for (const [trackId, pathId] of steps) {
    const track = tracks[String(trackId)];
    const path = track ? catalogue.paths?.[`${track.definition}_${pathId}`] : undefined;
    if (!track || !path) {
      entry = undefined;
      continue;
    }
    const backwards = entry?.track === trackId && entry.port === path.to_port;
    out.push({ trackId, pathId, backwards });
    entry = connected.get(key({ track: trackId, port: backwards ? path.from_port : path.to_port }));
  }
  return out;
}

/** The world points of one step in the travel's direction, `lift` above the track. */
export function stepPoints(step: RouteStep, tracks: Record<string, PlacedTrack>, catalogue: ViewCatalogue, lift: number, samples = 32): Vector3[] {
  const track = tracks[String(step.trackId)];
  if (!track) return [];
  const curve = drawnCurve(track, step.pathId, catalogue);
  if (!curve) return [];
  const points: Vector3[] = [];
  for (let i = 0; i <= samples; i += 1) {
    const u = step.backwards ? 1 - i / samples : i / samples;
    const world = toWorld(track, curve.getPoint(u));
    world.z += lift;
    points.push(world);
  }
  return points;
}

/** The last step ends short of its path's end by min(0.5, 0.2 / length) of it, to leave room for the arrow. */
export function shortenedEnd(points: Vector3[]): { points: Vector3[]; tip: Vector3; direction: Vector3 } | null {
  if (points.length < 2) return null;
  let length = 0;
  for (let i = 1; i < points.length; i += 1) length += (points[i] as Vector3).distanceTo(points[i - 1] as Vector3);
  if (!(length > 0)) return null;
  const keep = length * (1 - Math.min(0.5, 0.2 / length));
  const out: Vector3[] = [points[0] as Vector3];
  let walked = 0;
  for (let i = 1; i < points.length; i += 1) {
    const a = points[i - 1] as Vector3;
    const b = points[i] as Vector3;
    const d = a.distanceTo(b);
    if (walked + d >= keep) {
      out.push(a.clone().lerp(b, d > 0 ? (keep - walked) / d : 0));
      break;
    }
    walked += d;
    out.push(b);
  }
  const end = points[points.length - 1] as Vector3;
  const before = points[points.length - 2] as Vector3;
  const direction = end.clone().sub(before).normalize();
  return { points: out, tip: end.clone().addScaledVector(direction, -0.1), direction };
}
