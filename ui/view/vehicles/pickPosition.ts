// Picking a place on the network with the pointer: the point of a visible track's path nearest
// to the pointer's ray, as a network position (track, path, abscissa from the path's start).
import { Vector3, type Ray } from 'three';

import { measuringCurve, portPose, toWorld, type NetworkPosition, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { ZLayers } from '../scene';

/** How far from the ray (scene units) a track still counts as pointed at. */
export const PICK_TOLERANCE = 0.15;

const point = new Vector3();

export interface Hit {
  distance: number;
  position: NetworkPosition;
  point: Vector3;
}

export function nearestPosition(
  ray: Ray,
  tracks: Iterable<PlacedTrack>,
  catalogue: ViewCatalogue,
  visible: Set<number> | null,
  tolerance = PICK_TOLERANCE,
): NetworkPosition | null {
  return nearestHit(ray, tracks, catalogue, visible, tolerance)?.position ?? null;
}

/** The nearest track point to the ray within the tolerance, with its world point. */
export function nearestHit(
  ray: Ray,
  tracks: Iterable<PlacedTrack>,
  catalogue: ViewCatalogue,
  visible: Set<number> | null,
  tolerance = PICK_TOLERANCE,
): Hit | null {
  let best: Hit | null = null;
  for (const track of tracks) {
    if (visible && !visible.has(track.id)) continue;
    const definition = catalogue.definitions?.[String(track.definition)];
    const turnout = definition?.track_type === 'Turnout';
    for (const pathId of definition?.paths ?? []) {
      const path = catalogue.paths?.[`${track.definition}_${pathId}`];
      const curve = path ? measuringCurve(track, pathId, catalogue) : null;
      if (!path || !curve) continue;
      const length = track.flexible_data?.length ?? path.length;
      const samples = Math.max(8, Math.ceil(curve.lengthMm() / 5));
      // Where a turnout's paths overlap, the one it is set to wins.
      const bias = turnout && track.active_path_id !== pathId ? 1e-3 : 0;
      for (let i = 0; i <= samples; i += 1) {
        const u = i / samples;
        toWorld(track, curve.getPoint(u, point), point);
        point.z += ZLayers.RAIL_MAX;
        const distance = ray.distanceToPoint(point) + bias;
        if (distance <= tolerance && (!best || distance < best.distance)) {
          best = { distance, point: point.clone(), position: { track_id: track.id, path_id: pathId, abscissa: Math.round(u * length * 10) / 10 } };
        }
      }
    }
  }
  return best;
}

export interface BlockEnds {
  from: { track: number; port: number };
  to: { track: number; port: number };
}

function portWorld(end: { track: number; port: number }, tracks: Record<string, PlacedTrack>, catalogue: ViewCatalogue): Vector3 | null {
  const track = tracks[String(end.track)];
  const pose = track ? portPose(track, end.port, catalogue) : null;
  return track && pose ? toWorld(track, pose.position) : null;
}

/**
 * The arrival side a click on a block asks for: the third of the block nearest its "from" end
 * is its start, the third nearest its "to" end its end, the middle either side.
 */
export function blockSideAt(point: Vector3, block: BlockEnds, tracks: Record<string, PlacedTrack>, catalogue: ViewCatalogue): 'Start' | 'End' | null {
  const from = portWorld(block.from, tracks, catalogue);
  const to = portWorld(block.to, tracks, catalogue);
  if (!from || !to) return null;
  const a = Math.hypot(point.x - from.x, point.y - from.y);
  const b = Math.hypot(point.x - to.x, point.y - to.y);
  if (a + b === 0) return null;
  const share = a / (a + b);
  if (share < 1 / 3) return 'Start';
  if (share > 2 / 3) return 'End';
  return null;
}
