// The geometry of placed track: curves of catalogue and flexible paths in a track's own frame,
// port poses, positions on the network and world polylines. Everything the view draws or picks
// is computed here from the mirror; nothing is asked of the back end.
import { CubicBezierCurve3, Curve, CurvePath, Euler, LineCurve3, Vector3, type Camera } from 'three';

import { SCENE_PER_MM, ZLayers } from './scene';

export interface PlanPoint {
  x: number;
  y: number;
}

export interface CataloguePort {
  label?: string;
  position: PlanPoint;
  rotation: number;
}

export interface CataloguePath {
  id: number;
  from_port: number;
  to_port: number;
  length: number;
}

export interface CatalogueDefinition {
  id: number;
  track_type?: string;
  scale?: unknown;
  ports?: number[];
  paths?: number[];
}

export interface ViewCatalogue {
  definitions?: Record<string, CatalogueDefinition>;
  paths?: Record<string, CataloguePath>;
  ports?: Record<string, CataloguePort>;
}

export interface FlexNode {
  position: PlanPoint;
  left_handle?: PlanPoint | null;
  right_handle?: PlanPoint | null;
}

export interface PlacedTrack {
  id: number;
  definition: number;
  position: PlanPoint;
  rotation: number;
  active_path_id?: number | null;
  flexible_data?: { path?: FlexNode[]; length?: number } | null;
  port_offsets?: Record<string, number> | null;
  port_altitudes?: Record<string, number> | null;
  real_length?: number | null;
}

export interface NetworkPosition {
  track_id: number;
  path_id: number;
  abscissa: number;
}

type Offsets = Record<string, number> | null | undefined;

const DEG = Math.PI / 180;
const offsetOf = (offsets: Offsets, port: number) => offsets?.[String(port)] ?? 0;

function scenePoint(p: PlanPoint, z = 0): Vector3 {
  return new Vector3(p.x * SCENE_PER_MM, p.y * SCENE_PER_MM, z);
}

function heading(degrees: number): Vector3 {
  return new Vector3(Math.cos(degrees * DEG), Math.sin(degrees * DEG), 0);
}

/** The curve between two catalogue ports: a segment when straight, else one cubic Bezier. */
export function catalogueCurve(from: CataloguePort, to: CataloguePort): Curve<Vector3> {
  const p0 = scenePoint(from.position);
  const p1 = scenePoint(to.position);
  const d0 = heading(from.rotation);
  const d1 = heading(to.rotation);
  const chord = p1.clone().sub(p0);
  const u = chord.clone().normalize();
  const c = u.dot(d0);
  const f = u.dot(d1);
  if (Math.abs(c + 1) < 1e-4 && Math.abs(f - 1) < 1e-4) return new LineCurve3(p0, p1);
  const k = (chord.length() * 2) / (3 * (1 + Math.abs(c)));
  return new CubicBezierCurve3(p0, p0.clone().addScaledVector(d0, -k), p1.clone().addScaledVector(d1, -k), p1);
}

/** The chain of Beziers through a flexible track's nodes. */
export function flexibleCurve(nodes: FlexNode[]): CurvePath<Vector3> {
  const path = new CurvePath<Vector3>();
  for (let i = 0; i + 1 < nodes.length; i += 1) {
    const a = nodes[i] as FlexNode;
    const b = nodes[i + 1] as FlexNode;
    path.add(
      new CubicBezierCurve3(
        scenePoint(a.position),
        scenePoint(a.right_handle ?? a.position),
        scenePoint(b.left_handle ?? b.position),
        scenePoint(b.position),
      ),
    );
  }
  return path;
}

/**
 * A plan curve followed by its arc-length fraction, with the altitude ramp between the two
 * ports and an optional trim: `getPoint(u)` is the point at the fraction u of the (trimmed)
 * plan length.
 */
export class TrackCurve extends Curve<Vector3> {
  constructor(
    readonly plan: Curve<Vector3>,
    private readonly ramp: { zFrom: number; zTo: number; uFrom: number; uTo: number } | null,
    private readonly u1 = 0,
    private readonly u2 = 1,
  ) {
    super();
  }

  /** The fraction of the untrimmed plan curve that this curve's fraction u stands for. */
  planFraction(u: number): number {
    return this.u1 + u * (this.u2 - this.u1);
  }

  override getPoint(u: number, target = new Vector3()): Vector3 {
    const t = this.planFraction(u);
    target.copy(this.plan.getPointAt(Math.min(1, Math.max(0, t))));
    if (this.ramp) {
      const { zFrom, zTo, uFrom, uTo } = this.ramp;
      const span = uTo - uFrom;
      const factor = span <= 1e-9 ? 0 : Math.min(1, Math.max(0, (t - uFrom) / span));
      target.z = zFrom + (zTo - zFrom) * factor;
    }
    return target;
  }

  /** The plan length in millimetres of the part this curve covers. */
  lengthMm(): number {
    return (this.plan.getLength() * (this.u2 - this.u1)) / SCENE_PER_MM;
  }
}

export interface CurveOptions {
  altitudes?: Record<string, number> | null;
  offsets?: Offsets;
}

function flexNodesFor(track: PlacedTrack | undefined, definition: CatalogueDefinition | undefined, pathId: number) {
  const nodes = track?.flexible_data?.path;
  if (!nodes || nodes.length < 2) return undefined;
  const turnout = definition?.track_type === 'Turnout';
  return !turnout || track?.active_path_id === pathId ? nodes : undefined;
}

/** A path's curve in the track's own frame (scene units), or null when it cannot be drawn. */
export function trackPathCurve(
  path: CataloguePath,
  ports: Record<string, CataloguePort> | undefined,
  flexNodes?: FlexNode[],
  portOffsets?: Offsets,
  options: CurveOptions = {},
): TrackCurve | null {
  const from = ports?.[String(path.from_port)];
  const to = ports?.[String(path.to_port)];
  if (!from || !to) return null;
  if (scenePoint(from.position).distanceTo(scenePoint(to.position)) < 0.01) return null;
  const plan = flexNodes && flexNodes.length >= 2 ? flexibleCurve(flexNodes) : catalogueCurve(from, to);
  const lengthMm = plan.getLength() / SCENE_PER_MM;

  const zFrom = (options.altitudes?.[String(path.from_port)] ?? 0) * SCENE_PER_MM;
  const zTo = (options.altitudes?.[String(path.to_port)] ?? 0) * SCENE_PER_MM;
  let ramp = null;
  if (zFrom !== 0 || zTo !== 0) {
    const rampOffsets = options.offsets ?? portOffsets;
    const uFrom = lengthMm > 0 ? offsetOf(rampOffsets, path.from_port) / lengthMm : 0;
    const uTo = lengthMm > 0 ? 1 - offsetOf(rampOffsets, path.to_port) / lengthMm : 1;
    ramp = { zFrom, zTo, uFrom, uTo };
  }

  const a = offsetOf(portOffsets, path.from_port);
  const b = offsetOf(portOffsets, path.to_port);
  if ((a > 0 || b > 0) && lengthMm > 0) {
    const u1 = a / lengthMm;
    const u2 = 1 - b / lengthMm;
    if (u1 < 0.999 && u2 > 0.001 && u1 < u2) return new TrackCurve(plan, ramp, u1, u2);
  }
  return new TrackCurve(plan, ramp);
}

function lookupPath(catalogue: ViewCatalogue, definitionId: number, pathId: number) {
  return catalogue.paths?.[`${definitionId}_${pathId}`];
}

/** The drawn curve of one path of a placed track: trimmed by its port offsets, with its ramp. */
export function drawnCurve(track: PlacedTrack, pathId: number, catalogue: ViewCatalogue): TrackCurve | null {
  const path = lookupPath(catalogue, track.definition, pathId);
  const definition = catalogue.definitions?.[String(track.definition)];
  if (!path) return null;
  return trackPathCurve(path, catalogue.ports, flexNodesFor(track, definition, pathId), track.port_offsets, {
    altitudes: track.port_altitudes ?? null,
  });
}

/** The curve positions are measured on: untrimmed, so that abscissa 0 is the from port itself. */
export function measuringCurve(track: PlacedTrack, pathId: number, catalogue: ViewCatalogue): TrackCurve | null {
  const path = lookupPath(catalogue, track.definition, pathId);
  const definition = catalogue.definitions?.[String(track.definition)];
  if (!path) return null;
  return trackPathCurve(path, catalogue.ports, flexNodesFor(track, definition, pathId), undefined, {
    altitudes: track.port_altitudes ?? null,
    offsets: track.port_offsets ?? null,
  });
}

/** Track frame to world: rotated by the track's rotation and moved to its position. */
export function toWorld(track: PlacedTrack, local: Vector3, target = new Vector3()): Vector3 {
  const r = track.rotation * DEG;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  return target.set(
    local.x * cos - local.y * sin + track.position.x * SCENE_PER_MM,
    local.x * sin + local.y * cos + track.position.y * SCENE_PER_MM,
    local.z,
  );
}

/** A point of the track's frame as a plan point in millimetres. */
export function toPlan(track: PlacedTrack, local: Vector3): { x: number; y: number; z: number } {
  const world = toWorld(track, local);
  return { x: world.x / SCENE_PER_MM, y: world.y / SCENE_PER_MM, z: world.z / SCENE_PER_MM };
}

export interface PortPose {
  position: Vector3;
  rotation: number;
}

/** Where a port of a placed track is, in the track's frame, and which way it points out. */
export function portPose(track: PlacedTrack, portId: number, catalogue: ViewCatalogue): PortPose | null {
  const definition = catalogue.definitions?.[String(track.definition)];
  const port = catalogue.ports?.[String(portId)];
  const z = (track.port_altitudes?.[String(portId)] ?? 0) * SCENE_PER_MM;
  for (const pathId of definition?.paths ?? []) {
    const path = lookupPath(catalogue, track.definition, pathId);
    if (!path || (path.from_port !== portId && path.to_port !== portId)) continue;
    const curve = trackPathCurve(path, catalogue.ports, flexNodesFor(track, definition, pathId));
    if (!curve) break;
    const lengthMm = curve.lengthMm();
    const atFrom = path.from_port === portId;
    const offset = offsetOf(track.port_offsets, portId);
    const fraction = lengthMm > 0 ? offset / lengthMm : 0;
    const u = Math.min(1, Math.max(0, atFrom ? fraction : 1 - fraction));
    const position = curve.getPoint(u);
    const tangent = curve.getTangent(u);
    if (atFrom) tangent.negate();
    position.z = z;
    return { position, rotation: Math.atan2(tangent.y, tangent.x) };
  }
  if (!port) return null;
  return { position: scenePoint(port.position, z), rotation: port.rotation * DEG };
}

export interface NetworkPose {
  position: Vector3;
  rotationZ: number;
  pitch: number;
}

/** The world pose of a position on the network; an abscissa beyond the path clamps to its end. */
export function networkPose(
  position: NetworkPosition,
  tracks: Record<string, PlacedTrack> | PlacedTrack[],
  catalogue: ViewCatalogue,
): NetworkPose | null {
  const track = Array.isArray(tracks)
    ? tracks.find((t) => t.id === position.track_id)
    : tracks[String(position.track_id)];
  if (!track) return null;
  const path = lookupPath(catalogue, track.definition, position.path_id);
  if (!path) return null;
  const curve = measuringCurve(track, position.path_id, catalogue);
  if (!curve) return null;
  const length = track.flexible_data?.length ?? path.length;
  // On a track of no length every position is its start.
  const fraction = length === 0 ? 0 : Math.min(1, Math.max(0, position.abscissa / length));
  const local = curve.getPoint(fraction);
  const tangent = curve.getTangent(fraction);
  return {
    position: toWorld(track, local),
    rotationZ: Math.atan2(tangent.y, tangent.x) + track.rotation * DEG,
    pitch: Math.atan2(tangent.z, Math.hypot(tangent.x, tangent.y)),
  };
}

/** A vehicle's angles, turned round `halfTurns` times (backwards, reversed in its train). */
export function vehicleRotation(pose: NetworkPose, halfTurns: number): Euler {
  const s = halfTurns % 2 === 0 ? 1 : -1;
  return new Euler(0, -pose.pitch * s, pose.rotationZ + halfTurns * Math.PI, 'ZYX');
}

/** World polylines of every visible track, one per drawn path, raised to the top of the rails. */
export function trackPolylines(
  tracks: PlacedTrack[],
  catalogue: ViewCatalogue,
  visible: Set<number> | null = null,
): Map<number, Vector3[][]> {
  const lines = new Map<number, Vector3[][]>();
  for (const track of tracks) {
    if (visible && !visible.has(track.id)) continue;
    const definition = catalogue.definitions?.[String(track.definition)];
    if (!definition) continue;
    const polylines: Vector3[][] = [];
    for (const pathId of definition.paths ?? []) {
      const curve = drawnCurve(track, pathId, catalogue);
      if (!curve) continue;
      const segments = Math.max(2, Math.ceil(curve.lengthMm() / 5));
      const points: Vector3[] = [];
      for (let i = 0; i <= segments; i += 1) {
        const world = toWorld(track, curve.getPoint(i / segments));
        world.z += ZLayers.RAIL_MAX;
        points.push(world);
      }
      polylines.push(points);
    }
    if (polylines.length > 0) lines.set(track.id, polylines);
  }
  return lines;
}

/** Scene units per screen pixel at a point, for markers that keep their size on screen. */
export function worldPerPixel(
  camera: Camera & { zoom?: number; top?: number; bottom?: number; fov?: number; position: Vector3 },
  viewportHeight: number,
  point: Vector3,
): number {
  if (!(viewportHeight > 0)) return 0;
  const zoom = camera.zoom ?? 1;
  if (camera.top !== undefined && camera.bottom !== undefined && camera.fov === undefined) {
    return (camera.top - camera.bottom) / zoom / viewportHeight;
  }
  const fov = (camera.fov ?? 50) * DEG;
  return (2 * camera.position.distanceTo(point) * Math.tan(fov / 2)) / zoom / viewportHeight;
}
