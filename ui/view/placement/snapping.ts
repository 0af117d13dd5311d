// Where a piece meets the layout: the free ports, a piece turned so that one of its ports faces
// another, the nearest free port within reach, and the ports that a laid or moved piece joins.
// Distances given in millimetres; positions in scene units.
import { Vector3 } from 'three';

import { portPose, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { SCENE_PER_MM } from '../scene';

export interface PortReference {
  track: number;
  port: number;
}

export interface FreePort {
  pr: PortReference;
  /** Scene units; z is the port's altitude. */
  worldPos: Vector3;
  /** Radians, the way out of the track. */
  worldRot: number;
}

export type Connection = [PortReference, PortReference];

export interface FreePortOptions {
  selectedTrackIds?: readonly number[];
  skipSelected?: boolean;
  /** The tracks shown under the level filter; null shows every track. */
  levelVisibility?: Set<number> | null;
}

const DEG = Math.PI / 180;
const TURN = 2 * Math.PI;

/** The same heading within (-π, π]. */
export function wrapAngle(angle: number): number {
  const folded = (((angle + Math.PI) % TURN) + TURN) % TURN - Math.PI;
  return folded === -Math.PI ? Math.PI : folded;
}

/** The plan vector turned by `angle` radians about z. */
export function turned(v: Vector3, angle: number): Vector3 {
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  return new Vector3(v.x * cos - v.y * sin, v.x * sin + v.y * cos, v.z);
}

/**
 * The connections that still hold while the selection moves: both ends selected, or both not.
 * A link from a selected track to an unselected one is broken by the move.
 */
export function heldConnections(connections: readonly Connection[], selectedTrackIds: readonly number[]): Connection[] {
  const selected = new Set(selectedTrackIds);
  return connections.filter(([a, b]) => selected.has(a.track) === selected.has(b.track));
}

const portKey = (pr: PortReference) => `${pr.track}:${pr.port}`;

function usedPorts(connections: readonly Connection[]): Set<string> {
  const used = new Set<string>();
  for (const [a, b] of connections) {
    used.add(portKey(a));
    used.add(portKey(b));
  }
  return used;
}

/** The world pose of a port of a placed track. */
export function worldPortPose(track: PlacedTrack, portId: number, catalogue: ViewCatalogue): { position: Vector3; rotation: number } | null {
  const local = portPose(track, portId, catalogue);
  if (!local) return null;
  const rotation = track.rotation * DEG;
  const position = turned(local.position, rotation).add(new Vector3(track.position.x * SCENE_PER_MM, track.position.y * SCENE_PER_MM, 0));
  return { position, rotation: rotation + local.rotation };
}

/** Every port of a shown track that no held connection uses. */
export function freePorts(
  tracks: readonly PlacedTrack[],
  catalogue: ViewCatalogue,
  connections: readonly Connection[],
  { selectedTrackIds = [], skipSelected = false, levelVisibility = null }: FreePortOptions = {},
): FreePort[] {
  const selected = new Set(selectedTrackIds);
  const used = usedPorts(heldConnections(connections, selectedTrackIds));
  const free: FreePort[] = [];
  for (const track of tracks) {
    if (levelVisibility && !levelVisibility.has(track.id)) continue;
    if (skipSelected && selected.has(track.id)) continue;
    for (const port of catalogue.definitions?.[String(track.definition)]?.ports ?? []) {
      const pr = { track: track.id, port };
      if (used.has(portKey(pr))) continue;
      const pose = worldPortPose(track, port, catalogue);
      if (pose) free.push({ pr, worldPos: pose.position, worldRot: pose.rotation });
    }
  }
  return free;
}

/** The piece's origin and rotation that put its port (in the piece's frame) face to face with `target`. */
export function mateToPort(localPosition: Vector3, localRotation: number, target: FreePort): { pos: Vector3; rotation: number } {
  const rotation = wrapAngle(target.worldRot + Math.PI - localRotation);
  return { pos: target.worldPos.clone().sub(turned(localPosition, rotation)), rotation };
}

export interface Snap {
  pos: Vector3;
  rotation: number;
  movingPortId: number;
  target: FreePort;
  /** Scene units. */
  dist: number;
}

/**
 * The nearest free port within `reachMm` of one of the moving ports, and the pose that mates the
 * two; null when none is that close.
 */
export function snapToFreePort(
  movingPorts: readonly number[],
  origin: Vector3,
  rotation: number,
  targets: readonly FreePort[],
  catalogue: ViewCatalogue,
  movingTrack?: PlacedTrack,
  reachMm = 20,
  planar = false,
): Snap | null {
  const reach = reachMm * SCENE_PER_MM;
  let best: Snap | null = null;
  for (const portId of movingPorts) {
    const local = localPort(portId, catalogue, movingTrack);
    if (!local) continue;
    const world = turned(local.position, rotation).add(origin);
    for (const target of targets) {
      const dist = planar
        ? Math.hypot(world.x - target.worldPos.x, world.y - target.worldPos.y)
        : world.distanceTo(target.worldPos);
      if (dist >= reach || (best && dist >= best.dist)) continue;
      const mated = mateToPort(local.position, local.rotation, target);
      if (movingTrack) mated.pos.z = 0;
      best = { pos: mated.pos, rotation: mated.rotation, movingPortId: portId, target, dist };
    }
  }
  return best;
}

function localPort(portId: number, catalogue: ViewCatalogue, track?: PlacedTrack): { position: Vector3; rotation: number } | null {
  if (track) return portPose(track, portId, catalogue);
  const port = catalogue.ports?.[String(portId)];
  if (!port) return null;
  return { position: new Vector3(port.position.x * SCENE_PER_MM, port.position.y * SCENE_PER_MM, 0), rotation: port.rotation * DEG };
}

/** A connection the new piece makes: the layout's port, and the piece's own port. */
export type PlacementLink = [PortReference, number];

/**
 * The links of a piece laid at `position` (scene units) turned by `rotation`: the snapped pair,
 * then every other port of the piece lying within 2 mm of a free port (a loop closing).
 */
export function placementLinks(
  definitionPorts: readonly number[],
  catalogue: ViewCatalogue,
  position: Vector3,
  rotation: number,
  altitudeMm: number,
  free: readonly FreePort[],
  target?: FreePort | null,
  movingPort?: number | null,
): PlacementLink[] {
  const links: PlacementLink[] = [];
  const taken = new Set<string>();
  if (target && movingPort !== undefined && movingPort !== null) {
    links.push([target.pr, movingPort]);
    taken.add(portKey(target.pr));
  }
  const origin = new Vector3(position.x, position.y, altitudeMm * SCENE_PER_MM);
  for (const portId of definitionPorts) {
    if (portId === movingPort && links.length > 0) continue;
    const local = localPort(portId, catalogue);
    if (!local) continue;
    const world = turned(local.position, rotation).add(origin);
    const meeting = free.find((f) => !taken.has(portKey(f.pr)) && f.worldPos.distanceTo(world) <= 2 * SCENE_PER_MM);
    if (!meeting) continue;
    links.push([meeting.pr, portId]);
    taken.add(portKey(meeting.pr));
  }
  return links;
}

/**
 * The port the next piece continues from: the far end of the path through the port that was
 * joined (its straight path first), else the first port still free; null when all are joined.
 */
export function nextAnchorPort(
  definitionId: number,
  catalogue: ViewCatalogue,
  links: readonly PlacementLink[],
  movingPort: number | null | undefined,
  diverging: readonly number[],
): number | null {
  const definition = catalogue.definitions?.[String(definitionId)];
  const ports = definition?.ports ?? [];
  const used = new Set(links.map(([, port]) => port));
  const unused = ports.filter((p) => !used.has(p));
  let candidate: number | undefined;
  if (movingPort === null || movingPort === undefined) {
    candidate = ports[0];
  } else {
    const through = (definition?.paths ?? [])
      .map((id) => ({ id, path: catalogue.paths?.[`${definitionId}_${id}`] }))
      .filter(({ path }) => path && (path.from_port === movingPort || path.to_port === movingPort))
      .sort((a, b) => Number(diverging.includes(a.id)) - Number(diverging.includes(b.id)));
    const path = through[0]?.path;
    if (path) candidate = path.from_port === movingPort ? path.to_port : path.from_port;
  }
  if (candidate !== undefined && !used.has(candidate)) return candidate;
  return unused[0] ?? null;
}

/** Whether two headings point at each other within `tolerance` radians. */
export function facing(a: number, b: number, tolerance = Math.PI / 4): boolean {
  const difference = (((a - b) % TURN) + TURN) % TURN;
  return Math.abs(difference - Math.PI) <= tolerance;
}
