// Where a pointer on a track lies on the network: the nearest port of the piece, and the
// position along its active path, measured on the path's untrimmed curve.
import { Vector3 } from 'three';

import { measuringCurve, portPose, toWorld, type NetworkPosition, type PlacedTrack, type ViewCatalogue } from '../geometry';

const SAMPLES = 200;

/** The track's active path: its `active_path_id`, else the piece's first path. */
export function activePathId(track: PlacedTrack, catalogue: ViewCatalogue): number | null {
  const paths = catalogue.definitions?.[String(track.definition)]?.paths ?? [];
  if (typeof track.active_path_id === 'number' && paths.includes(track.active_path_id)) return track.active_path_id;
  return paths[0] ?? null;
}

/** The length positions are measured in: the flexible length, else the path's. */
export function measuredPathLength(track: PlacedTrack, pathId: number, catalogue: ViewCatalogue): number | null {
  const path = catalogue.paths?.[`${track.definition}_${pathId}`];
  if (!path) return null;
  return track.flexible_data?.length ?? path.length;
}

/** The port of the piece nearest a world point (scene units, plan distance). */
export function nearestPort(track: PlacedTrack, world: { x: number; y: number }, catalogue: ViewCatalogue): number | null {
  let best: { port: number; distance: number } | null = null;
  for (const port of catalogue.definitions?.[String(track.definition)]?.ports ?? []) {
    const pose = portPose(track, port, catalogue);
    if (!pose) continue;
    const at = toWorld(track, pose.position);
    const distance = Math.hypot(at.x - world.x, at.y - world.y);
    if (!best || distance < best.distance) best = { port, distance };
  }
  return best?.port ?? null;
}

/** The position on the active path nearest a world point, or null when the path cannot be measured. */
export function positionAt(track: PlacedTrack, world: { x: number; y: number }, catalogue: ViewCatalogue): NetworkPosition | null {
  const pathId = activePathId(track, catalogue);
  if (pathId === null) return null;
  const curve = measuringCurve(track, pathId, catalogue);
  const length = measuredPathLength(track, pathId, catalogue);
  if (!curve || length === null) return null;
  let best = { u: 0, distance: Infinity };
  const point = new Vector3();
  for (let i = 0; i <= SAMPLES; i += 1) {
    const u = i / SAMPLES;
    toWorld(track, curve.getPoint(u), point);
    const distance = Math.hypot(point.x - world.x, point.y - world.y);
    if (distance < best.distance) best = { u, distance };
  }
  return { track_id: track.id, path_id: pathId, abscissa: best.u * length };
}
