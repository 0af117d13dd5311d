// The flat drawing of the layout seen from above that the sheets are cut from: each track's
// paths as polylines in plan millimetres, its ends, its label point and its decoder addresses.
import { portPose, toPlan, trackPathCurve, type PlacedTrack, type ViewCatalogue } from '../../view/geometry';
import type { Bounds } from './pagination';

export interface Point {
  x: number;
  y: number;
}

export interface TrackEnd extends Point {
  trackId: number;
  portId: number;
  angle: number;
  altitude: number;
}

export interface PrintTrack {
  id: number;
  reference: string;
  isTurnout: boolean;
  gauge: number;
  paths: Point[][];
  ends: TrackEnd[];
  label: (Point & { angle: number }) | null;
  bounds: Bounds;
  addresses: number[] | null;
  otherLevel: boolean;
  /** The steepest absolute grade over its paths: rise over run. */
  grade: number;
}

export interface PrintBlock {
  id: number;
  text: string;
  gauge: number;
  label: (Point & { angle: number }) | null;
  paths: Point[][];
  limits: (Point & { angle: number })[];
}

export interface PrintSensor {
  id: number;
  segments: Point[][];
  gauge: number;
  address: SensorAddress | null;
  label: Point;
}

export interface SensorAddress {
  type?: string;
  [member: string]: unknown;
}

export interface PrintGeometry {
  tracks: PrintTrack[];
  blocks: PrintBlock[];
  sensors: PrintSensor[];
  baseboard: Point[] | null;
  bounds: Bounds | null;
}

export interface Actuator {
  id: number;
  track_id?: number;
  address?: unknown;
}

export interface BlockRecord {
  id: number;
  name?: string;
  from?: { track: number; port: number };
  to?: { track: number; port: number };
}

export interface SensorRecord {
  id: number;
  address?: SensorAddress | null;
}

/** [track, path, from, to]: the stretch of a path, in millimetres from its start. */
export type SensorSegment = [number, number, number, number];

export interface GeometryInput {
  blocks?: BlockRecord[];
  trackToBlock?: Record<string, number>;
  sensors?: SensorRecord[];
  sensorSegments?: Record<string, SensorSegment[]>;
  tracks: (PlacedTrack & { reference?: string | null })[];
  catalogue: ViewCatalogue & { definitions?: Record<string, { reference?: string; scale?: unknown; track_type?: string; ports?: number[]; paths?: number[]; id: number }> };
  actuators: Actuator[];
  projectScale: string | null;
  level: { altitude: number } | null;
  otherLevels: 'dim' | 'hide';
  baseboard: Point[] | null;
}

const GAUGES: Record<string, number> = { HO: 16.5, N: 9, Z: 6.5 };
const STEP_MM = 3;
const LEVEL_TOLERANCE = 0.5;

export function gaugeOf(scale: unknown, projectScale: string | null): number {
  const name = typeof scale === 'string' && scale in GAUGES ? scale : projectScale && projectScale in GAUGES ? projectScale : 'N';
  return GAUGES[name] ?? 9;
}

function widen(bounds: Bounds | null, p: Point): Bounds {
  if (!bounds) return { minX: p.x, maxX: p.x, minY: p.y, maxY: p.y };
  return { minX: Math.min(bounds.minX, p.x), maxX: Math.max(bounds.maxX, p.x), minY: Math.min(bounds.minY, p.y), maxY: Math.max(bounds.maxY, p.y) };
}

/** Off the chosen level unless its altitude lies within half a millimetre of the track's port altitudes. */
export function offLevel(portAltitudes: number[], levelAltitude: number): boolean {
  const lowest = Math.min(...portAltitudes);
  const highest = Math.max(...portAltitudes);
  return levelAltitude < lowest - LEVEL_TOLERANCE || levelAltitude > highest + LEVEL_TOLERANCE;
}

function addressValue(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

export function buildPrintGeometry(input: GeometryInput): PrintGeometry {
  const byTrack = new Map<number, Actuator[]>();
  for (const actuator of [...input.actuators].sort((a, b) => a.id - b.id)) {
    if (actuator.track_id == null) continue;
    byTrack.set(actuator.track_id, [...(byTrack.get(actuator.track_id) ?? []), actuator]);
  }
  let overall: Bounds | null = null;
  const tracks: PrintTrack[] = [];
  // Per anchor track (on the level), the curve of each path, to cut blocks and sensors from.
  const anchors = new Map<number, { track: PlacedTrack; gauge: number; curves: Map<number, { curve: NonNullable<ReturnType<typeof trackPathCurve>>; line: Point[]; from: number; to: number }> }>();
  for (const track of input.tracks) {
    const definition = input.catalogue.definitions?.[String(track.definition)];
    if (!definition) continue;
    const portIds = definition.ports ?? [];
    const altitudes = portIds.map((id) => track.port_altitudes?.[String(id)] ?? 0);
    const otherLevel = input.level !== null && offLevel(altitudes.length ? altitudes : [0], input.level.altitude);
    if (otherLevel && input.otherLevels === 'hide') continue;
    const isTurnout = definition.track_type === 'Turnout';
    let grade = 0;
    const paths: Point[][] = [];
    const curves = new Map<number, { curve: NonNullable<ReturnType<typeof trackPathCurve>>; line: Point[]; from: number; to: number }>();
    let bounds: Bounds | null = null;
    let label: PrintTrack['label'] = null;
    for (const pathId of definition.paths ?? []) {
      const path = input.catalogue.paths?.[`${track.definition}_${pathId}`];
      if (!path) continue;
      const nodes = track.flexible_data?.path;
      const flex = nodes && nodes.length >= 2 && (!isTurnout || track.active_path_id === pathId) ? nodes : undefined;
      const curve = trackPathCurve(path, input.catalogue.ports, flex, track.port_offsets ?? undefined);
      if (!curve) continue;
      const steps = Math.max(2, Math.ceil(curve.lengthMm() / STEP_MM));
      const line: Point[] = [];
      for (let i = 0; i <= steps; i++) {
        const p = toPlan(track, curve.getPoint(i / steps));
        line.push({ x: p.x, y: p.y });
        bounds = widen(bounds, p);
      }
      curves.set(pathId, { curve, line, from: path.from_port, to: path.to_port });
      const rise = (track.port_altitudes?.[String(path.to_port)] ?? 0) - (track.port_altitudes?.[String(path.from_port)] ?? 0);
      const run = curve.lengthMm();
      if (run > 0) grade = Math.max(grade, Math.abs(rise) / run);
      if (!label) {
        const mid = toPlan(track, curve.getPoint(0.5));
        const tangent = curve.getTangent(0.5);
        label = { x: mid.x, y: mid.y, angle: Math.atan2(tangent.y, tangent.x) + (track.rotation * Math.PI) / 180 };
      }
      paths.push(line);
    }
    if (!bounds) continue;
    overall = overall ? widen(widen(overall, { x: bounds.minX, y: bounds.minY }), { x: bounds.maxX, y: bounds.maxY }) : bounds;
    const ends: TrackEnd[] = [];
    portIds.forEach((portId, i) => {
      const pose = portPose(track, portId, input.catalogue);
      if (!pose) return;
      const p = toPlan(track, pose.position);
      overall = widen(overall, p);
      ends.push({ trackId: track.id, portId, x: p.x, y: p.y, angle: pose.rotation + (track.rotation * Math.PI) / 180, altitude: altitudes[i] ?? 0 });
    });
    const actuators = byTrack.get(track.id);
    const gauge = gaugeOf(definition.scale, input.projectScale);
    if (!otherLevel) anchors.set(track.id, { track, gauge, curves });
    tracks.push({
      id: track.id,
      reference: track.reference ?? definition.reference ?? '',
      isTurnout,
      gauge,
      paths,
      ends,
      label,
      bounds,
      addresses: isTurnout || actuators ? (actuators ?? []).map((a) => addressValue(a.address)) : null,
      otherLevel,
      grade,
    });
  }
  const baseboard = input.baseboard && input.baseboard.length >= 3 ? input.baseboard : null;
  for (const corner of baseboard ?? []) overall = widen(overall, corner);
  return { tracks, blocks: printBlocks(input, anchors), sensors: printSensors(input, anchors), baseboard, bounds: overall };
}

/** The ends for the coordinates layer: on the level, one per place, measured from the lower-left corner. */
export function printEndpoints(geometry: PrintGeometry): (TrackEnd & { cx: number; cy: number })[] {
  if (!geometry.bounds) return [];
  const { minX, minY } = geometry.bounds;
  const taken: (TrackEnd & { cx: number; cy: number })[] = [];
  for (const track of geometry.tracks) {
    if (track.otherLevel) continue;
    for (const end of track.ends) {
      if (taken.some((t) => Math.hypot(t.x - end.x, t.y - end.y) < 0.5)) continue;
      taken.push({ ...end, cx: end.x - minX, cy: end.y - minY });
    }
  }
  return taken;
}

type Anchors = Map<number, { track: PlacedTrack; gauge: number; curves: Map<number, { curve: NonNullable<ReturnType<typeof trackPathCurve>>; line: Point[]; from: number; to: number }> }>;

function limitOf(anchors: Anchors, end: { track: number; port: number } | undefined, catalogue: ViewCatalogue): (Point & { angle: number }) | null {
  const anchor = end ? anchors.get(end.track) : undefined;
  if (!anchor || !end) return null;
  const pose = portPose(anchor.track, end.port, catalogue);
  if (!pose) return null;
  const p = toPlan(anchor.track, pose.position);
  return { x: p.x, y: p.y, angle: pose.rotation + (anchor.track.rotation * Math.PI) / 180 };
}

function printBlocks(input: GeometryInput, anchors: Anchors): PrintBlock[] {
  const blocks: PrintBlock[] = [];
  for (const block of input.blocks ?? []) {
    const from = block.from ? anchors.get(block.from.track) : undefined;
    if (!from || !block.from) continue;
    const port = block.from.port;
    const start = [...from.curves.values()].find((c) => c.from === port || c.to === port);
    if (!start) continue;
    const mid = toPlan(from.track, start.curve.getPoint(0.5));
    const tangent = start.curve.getTangent(0.5);
    const paths: Point[][] = [];
    let gauge = from.gauge;
    for (const [trackId, blockId] of Object.entries(input.trackToBlock ?? {})) {
      const anchor = anchors.get(Number(trackId));
      if (blockId !== block.id || !anchor) continue;
      gauge = Math.max(gauge, anchor.gauge);
      for (const c of anchor.curves.values()) paths.push(c.line);
    }
    const limits = [limitOf(anchors, block.from, input.catalogue), limitOf(anchors, block.to, input.catalogue)].filter((l): l is Point & { angle: number } => l !== null);
    blocks.push({
      id: block.id,
      text: block.name ?? '',
      gauge,
      label: { x: mid.x, y: mid.y, angle: Math.atan2(tangent.y, tangent.x) + (from.track.rotation * Math.PI) / 180 },
      paths,
      limits,
    });
  }
  return blocks;
}

function printSensors(input: GeometryInput, anchors: Anchors): PrintSensor[] {
  const sensors: PrintSensor[] = [];
  for (const sensor of input.sensors ?? []) {
    const segments: Point[][] = [];
    let gauge = 0;
    for (const [trackId, pathId, a, b] of input.sensorSegments?.[String(sensor.id)] ?? []) {
      const anchor = anchors.get(trackId);
      const entry = anchor?.curves.get(pathId);
      if (!anchor || !entry) continue;
      const length = entry.curve.lengthMm();
      if (!(length > 0)) continue;
      const u0 = Math.min(1, Math.max(0, Math.min(a, b) / length));
      const u1 = Math.min(1, Math.max(0, Math.max(a, b) / length));
      if (u1 - u0 < 1e-6) continue;
      const steps = Math.max(2, Math.ceil(((u1 - u0) * length) / STEP_MM));
      const line: Point[] = [];
      for (let i = 0; i <= steps; i++) {
        const p = toPlan(anchor.track, entry.curve.getPoint(u0 + ((u1 - u0) * i) / steps));
        line.push({ x: p.x, y: p.y });
      }
      segments.push(line);
      gauge = Math.max(gauge, anchor.gauge);
    }
    const first = segments[0];
    if (!first) continue;
    sensors.push({ id: sensor.id, segments, gauge, address: sensor.address ?? null, label: first[Math.floor(first.length / 2)] ?? { x: 0, y: 0 } });
  }
  return sensors;
}

/** "S88 2.5": the bus, then its two numbers joined by a point. */
export function sensorAddressText(address: SensorAddress | null): string | null {
  if (!address) return null;
  const pair = (prefix: string, a: string, b: string) => `${prefix} ${String(address[a] ?? '')}.${String(address[b] ?? '')}`;
  switch (address.type) {
    case 'RBus':
      return pair('R-Bus', 'address', 'input');
    case 'S88':
      return pair('S88', 'module', 'port');
    case 'RS':
      return pair('RS', 'module', 'input');
    case 'Wio':
      return pair('WIO', 'node', 'pin');
    default:
      return null;
  }
}
