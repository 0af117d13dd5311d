// Picking a place on the network with the pointer: the point of a visible track's path nearest
// to the pointer's ray, as a network position (track, path, abscissa from the path's start).
import { Vector3, type Ray } from 'three';

import { measuringCurve, toWorld, type NetworkPosition, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { ZLayers } from '../scene';
import { blockIdOfTrack, type BlockEnds, type PathPorts } from './assignment';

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

export type TravelSide = 'Start' | 'End' | 'Any';

export interface TravelTarget {
  block_id: number;
  side: TravelSide;
}

/** The share of the path from the given port's end: the fraction, or its complement. */
const shareFrom = (port: number, path: PathPorts, fraction: number) => (path.from_port === port ? fraction : 1 - fraction);
const touches = (port: number, path: PathPorts) => path.from_port === port || path.to_port === port;

/**
 * The side of a block a travel is sent to, from the point of the block's track under the
 * pointer (`fraction` along the path from its from port). A block on one track is cut in
 * thirds from its start; on its first track the half at the block's start asks for the start,
 * on its last the half at its end for the end; anywhere else either side will do. A click on
 * an end track's path that does not reach the block's end asks for either side.
 */
export function travelSide(trackId: number, path: PathPorts, fraction: number, block: BlockEnds, click = false): TravelSide {
  const { from, to } = block;
  if (from.track === to.track && trackId === from.track) {
    const share = shareFrom(from.port, path, fraction);
    return share < 0.33 ? 'Start' : share > 0.66 ? 'End' : 'Any';
  }
  for (const [end, side] of [
    [from, 'Start'],
    [to, 'End'],
  ] as const) {
    if (trackId !== end.track) continue;
    if (click && !touches(end.port, path)) return 'Any';
    return shareFrom(end.port, path, fraction) <= 0.5 ? side : 'Any';
  }
  return 'Any';
}

/**
 * The stretch of a block's track (fractions along its path from the from port) that shows the
 * hovered side, or null when that track shows nothing of it.
 */
export function travelHighlight(trackId: number, path: PathPorts, block: BlockEnds, side: TravelSide): [number, number] | null {
  const { from, to } = block;
  // From a port's end of the path: the stretch between the two shares, as path fractions.
  const stretch = (port: number, a: number, b: number): [number, number] => (path.from_port === port ? [a, b] : [1 - b, 1 - a]);
  if (from.track === to.track && trackId === from.track) {
    if (side === 'Start') return stretch(from.port, 0, 1 / 3);
    if (side === 'End') return stretch(from.port, 2 / 3, 1);
    return [1 / 3, 2 / 3];
  }
  for (const [end, own] of [
    [from, 'Start'],
    [to, 'End'],
  ] as const) {
    if (trackId !== end.track) continue;
    if (side === own) return stretch(end.port, 0, 0.5);
    return side === 'Any' ? stretch(end.port, 0.5, 1) : null;
  }
  return side === 'Any' ? [0, 1] : null;
}

/** The travel target a position on a block's track makes, or null off every block. */
export function travelTargetAt(
  position: NetworkPosition,
  length: number,
  path: PathPorts | undefined,
  trackToBlock: Record<string, unknown>,
  blocks: Record<string, BlockEnds | undefined>,
  click = false,
): TravelTarget | null {
  const blockId = blockIdOfTrack(trackToBlock, position.track_id);
  const block = blockId === null ? undefined : blocks[String(blockId)];
  if (blockId === null || !block || !path) return null;
  const fraction = length > 0 ? Math.min(1, Math.max(0, position.abscissa / length)) : 0;
  return { block_id: blockId, side: travelSide(position.track_id, path, fraction, block, click) };
}
