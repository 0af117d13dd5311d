// Laying a chosen piece: the links it makes, the placement command, and the anchor the next
// piece continues from.
import type { Vector3 } from 'three';

import { useSuggestionStore } from '../../state/suggestions';
import type { CatalogueDefinition, ViewCatalogue } from '../geometry';
import { SCENE_PER_MM } from '../scene';
import { divergingPaths } from '../turnouts';
import { nextAnchorPort, placementLinks, type FreePort } from './snapping';

export interface PlaceableDefinition extends CatalogueDefinition {
  vendor: string;
  reference: string;
}

export type Invoke = <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

export interface Placement {
  /** Scene units. */
  position: Vector3;
  /** Radians. */
  rotation: number;
  target?: FreePort | null;
  movingPort?: number | null;
  altitudeMm?: number;
}

/**
 * Lays the piece and makes its links; the new track's free end becomes the anchor. Failures are
 * logged only: the mirror shows what the back end accepted.
 */
export async function placeTrack(
  invoke: Invoke,
  definition: PlaceableDefinition,
  catalogue: ViewCatalogue,
  free: readonly FreePort[],
  { position, rotation, target = null, movingPort = null, altitudeMm = 0 }: Placement,
): Promise<number | null> {
  const links = placementLinks(definition.ports ?? [], catalogue, position, rotation, altitudeMm, free, target, movingPort);
  // Until the back end answers, the suggestion keys wait for the list of the new piece's end.
  useSuggestionStore.getState().countPlacing(1);
  try {
    const id = await invoke<number | null>('place_track_instance', {
      vendor: definition.vendor,
      reference: definition.reference,
      position: { x: position.x / SCENE_PER_MM, y: position.y / SCENE_PER_MM },
      rotation: (rotation * 180) / Math.PI,
      altitude: altitudeMm,
      connections: links,
    });
    if (typeof id !== 'number') return null;
    const port = nextAnchorPort(definition.id, catalogue, links, movingPort, divergingPaths(definition, catalogue));
    useSuggestionStore.getState().setAnchor(port === null ? null : { track: id, port }, definition.id);
    return id;
  } catch (failure) {
    console.error('Failed to place track:', failure);
    return null;
  } finally {
    useSuggestionStore.getState().countPlacing(-1);
  }
}
