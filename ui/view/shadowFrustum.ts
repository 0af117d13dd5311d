// The directional light's shadow camera, fitted around everything on the layout.
import type { PlacedTrack, ViewCatalogue } from './geometry';
import { SCENE_PER_MM } from './scene';

export interface Bounds {
  min: [number, number, number];
  max: [number, number, number];
}

export interface ShadowSetup {
  lightPosition: [number, number, number];
  target: [number, number, number];
  halfSize: number;
  near: number;
  far: number;
  mapSize: number;
}

interface TrackBox {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
  minZ: number;
  maxZ: number;
}

// A placed track is a new object whenever it changes, so its box is kept with the object: a
// change to one track of a large layout measures that track again, not all of them.
const boxes = new WeakMap<PlacedTrack, { catalogue: ViewCatalogue; box: TrackBox }>();

/** A track's reach: its position ± the farthest port, node or handle from its origin. */
function measureTrack(track: PlacedTrack, catalogue: ViewCatalogue): TrackBox {
  let reach = 0;
  for (const portId of catalogue.definitions?.[String(track.definition)]?.ports ?? []) {
    const port = catalogue.ports?.[String(portId)];
    if (port) reach = Math.max(reach, Math.hypot(port.position.x, port.position.y));
  }
  for (const node of track.flexible_data?.path ?? []) {
    for (const p of [node.position, node.left_handle, node.right_handle]) if (p) reach = Math.max(reach, Math.hypot(p.x, p.y));
  }
  const x = track.position.x * SCENE_PER_MM;
  const y = track.position.y * SCENE_PER_MM;
  const r = reach * SCENE_PER_MM;
  const altitudes = Object.values(track.port_altitudes ?? {}).map((a) => a * SCENE_PER_MM);
  return { minX: x - r, minY: y - r, maxX: x + r, maxY: y + r, minZ: Math.min(Infinity, ...altitudes), maxZ: Math.max(-Infinity, ...altitudes) };
}

export function trackBox(track: PlacedTrack, catalogue: ViewCatalogue): TrackBox {
  const kept = boxes.get(track);
  if (kept && kept.catalogue === catalogue) return kept.box;
  const box = measureTrack(track, catalogue);
  boxes.set(track, { catalogue, box });
  return box;
}

/** The box around every track, from the ground (or 0) up to 1 above the highest. */
export function trackBounds(tracks: PlacedTrack[], catalogue: ViewCatalogue, groundZ = 0): Bounds | null {
  if (tracks.length === 0) return null;
  const min: [number, number, number] = [Infinity, Infinity, Math.min(0, groundZ)];
  const max: [number, number, number] = [-Infinity, -Infinity, Math.max(0, groundZ)];
  for (const track of tracks) {
    const box = trackBox(track, catalogue);
    min[0] = Math.min(min[0], box.minX);
    min[1] = Math.min(min[1], box.minY);
    max[0] = Math.max(max[0], box.maxX);
    max[1] = Math.max(max[1], box.maxY);
    min[2] = Math.min(min[2], box.minZ);
    max[2] = Math.max(max[2], box.maxZ);
  }
  max[2] += 1;
  return { min, max };
}

const DIRECTION = [5, 10, 40] as const;

function nextPowerOfTwo(n: number): number {
  return 2 ** Math.ceil(Math.log2(Math.max(1, n)));
}

export function shadowSetup(bounds: Bounds | null): ShadowSetup {
  if (!bounds) return { lightPosition: [5, 10, 40], target: [0, 0, 0], halfSize: 5, near: 0.5, far: 500, mapSize: 512 };
  const centre = bounds.min.map((v, i) => (v + (bounds.max[i] as number)) / 2) as [number, number, number];
  const diagonal = Math.hypot(...bounds.max.map((v, i) => v - (bounds.min[i] as number)));
  const radius = diagonal / 2 + 1;
  const norm = Math.hypot(...DIRECTION);
  const distance = radius + 10;
  const lightPosition = centre.map((c, i) => c + ((DIRECTION[i] as number) / norm) * distance) as [number, number, number];
  const mapSize = Math.min(4096, Math.max(512, nextPowerOfTwo(2 * radius * 51.2)));
  return { lightPosition, target: centre, halfSize: radius, near: 0.5, far: distance + radius + 10, mapSize };
}
