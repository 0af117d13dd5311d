// The problems a train would meet on the layout as drawn: grades, steps and grade changes at
// joints, clearances between tracks above each other, tight flexible curves, and tracks off or too
// near the baseboard's edge. Pure: computed from the mirror on every change.
import { Vector3 } from 'three';

import { flexMinRadius } from '../flexRadius';
import {
  drawnCurve,
  portPose,
  toPlan,
  type PlacedTrack,
  type TrackCurve,
  type ViewCatalogue,
} from '../geometry';
import { minFlexRadiusMm, SCENE_PER_MM } from '../scene';
import {
  edgeMargin,
  insideOutline,
  segmentDistance,
  type Baseboard,
  type Bounds,
  type Point2,
} from '../baseboard/baseboardGeometry';
import { pathGrade, type PiecePath } from '../../state/levelHelpers';

export interface PortReference {
  track: number;
  port: number;
}

export interface PlanPoint3 {
  x: number;
  y: number;
  z: number;
}

export type DesignIssue =
  | { kind: 'too_steep'; track: number; grade: number; at: PlanPoint3 }
  | { kind: 'step'; a: PortReference; b: PortReference; difference: number; at: PlanPoint3 }
  | { kind: 'grade_change'; a: PortReference; b: PortReference; change: number; at: PlanPoint3 }
  | { kind: 'clearance'; tracks: [number, number]; clearance: number; required: number; at: PlanPoint3 }
  | { kind: 'tight_curve'; track: number; radius: number; required: number; scale: string; at: PlanPoint3 }
  | { kind: 'off_baseboard'; track: number; overhang: number; edge: number; at: PlanPoint3 }
  | { kind: 'edge_margin'; track: number; edge: number; corners: number; distance: number; required: number; at: PlanPoint3 };

export interface DesignMetadata {
  scale?: unknown;
  max_grade?: number | null;
  max_grade_change?: number | null;
  min_flex_radius?: number | null;
}

export interface DesignInput {
  tracks: PlacedTrack[];
  catalogue: ViewCatalogue;
  connections: readonly (readonly [PortReference, PortReference])[];
  baseboard: Baseboard | null;
  metadata: DesignMetadata | null;
}

const HEIGHT_TOLERANCE_MM = 0.5;
const LIMIT_EPS = 1e-6;
const EDGE_EPS = 0.05;
const CLEARANCE_BY_SCALE: Record<string, number> = { HO: 80, N: 45, Z: 35 };
const SLEEPER_BY_SCALE: Record<string, number> = { HO: 27.5, N: 15, Z: 10.833 };

const knownScale = (scale: unknown): string => (scale === 'HO' || scale === 'N' || scale === 'Z' ? scale : 'HO');
export const sleeperLengthMm = (scale: unknown) => SLEEPER_BY_SCALE[knownScale(scale)] as number;
export const requiredClearanceMm = (scale: unknown) => CLEARANCE_BY_SCALE[knownScale(scale)] as number;

export function issueTracks(issue: DesignIssue): number[] {
  if (issue.kind === 'step' || issue.kind === 'grade_change') return [issue.a.track, issue.b.track];
  if (issue.kind === 'clearance') return [...issue.tracks];
  return [issue.track];
}

export function issueKey(issue: DesignIssue): string {
  return `${issue.kind}:${[...issueTracks(issue)].sort((a, b) => a - b).join(',')}`;
}

const altitudeAt = (track: PlacedTrack, port: number) => track.port_altitudes?.[String(port)] ?? 0;

// A piece's paths, looked up once per piece of a catalogue.
const piecePaths = new WeakMap<ViewCatalogue, Map<number, PiecePath[]>>();

function trackPaths(track: PlacedTrack, catalogue: ViewCatalogue): PiecePath[] {
  let known = piecePaths.get(catalogue);
  if (!known) {
    known = new Map();
    piecePaths.set(catalogue, known);
  }
  let paths = known.get(track.definition);
  if (!paths) {
    paths = [];
    for (const id of catalogue.definitions?.[String(track.definition)]?.paths ?? []) {
      const path = catalogue.paths?.[`${track.definition}_${id}`];
      if (path) paths.push(path);
    }
    known.set(track.definition, paths);
  }
  return paths;
}

/** The grade seen at a port: positive when rising towards it; null when no path touches it. */
export function gradeAtPort(track: PlacedTrack, port: number, catalogue: ViewCatalogue): number | null {
  const touching = trackPaths(track, catalogue).filter((p) => p.from_port === port || p.to_port === port);
  const path = touching.find((p) => p.id === track.active_path_id) ?? touching[0];
  if (!path) return null;
  const grade = pathGrade(track, path);
  return path.to_port === port ? grade : -grade;
}

/** An axis-aligned box in plan (mm), with the heights it spans. */
type Box = Bounds & { minZ: number; maxZ: number };

/**
 * What the checks read of one track's drawing; mirrored tracks are replaced, never changed, on
 * an edit. Only the boxes are computed for every track: the sampled points in plan are made only
 * for the few tracks a box test cannot clear, so that checking a project just opened costs little
 * more than one box per track.
 */
interface TrackDrawing {
  track: PlacedTrack;
  catalogue: ViewCatalogue;
  /** Each path's curve in the track's own frame. */
  locals: LocalSamples[];
  /** How many samples (every 10 mm or so) the paths have together. */
  count: number;
  /** Holds every sample, with their heights; a little larger than they need on a turned track. */
  box: Box;
  /** Holds every point of the edge test (every 5 mm or so). */
  pointBox: Box;
  /** The samples in plan, made on first need. */
  plan: PlanSamples | null;
  edges: { baseboard: Baseboard; finding: EdgeFinding } | null;
  /** The largest |grade| of its paths. */
  steepest: number;
  /** Port and grade after each other, made on first need: a track has only a few ports. */
  portGrades: (number | null)[] | null;
  /** The clearance found against each drawing of a track of higher id; made on first need. */
  pairs: WeakMap<TrackDrawing, { size: number; required: number; found: PairClearance | null }> | null;
}

/** Samples in plan, as flat arrays. */
interface PlanSamples {
  xs: Float64Array;
  ys: Float64Array;
  zs: Float64Array;
}

interface PairClearance {
  clearance: number;
  at: PlanPoint3;
}

// The drawings of the last run by track id. A track the next run brings unchanged (the very
// object: the mirror replaces a track it changes) keeps its drawing; the others go with the run,
// so that nothing of a closed project stays behind.
let lastDrawings = new Map<number, TrackDrawing>();

/** A curve's points in the track's own frame (scene units), as x, y, z triples, and their box. */
interface LocalPoints {
  xyz: Float64Array;
  box: Box;
}

interface LocalSamples {
  samples: LocalPoints;
  points: LocalPoints;
}

function localPoints(curve: TrackCurve, count: number): LocalPoints {
  const xyz = new Float64Array(count * 3);
  const box = emptyBox();
  const p = new Vector3();
  for (let i = 0; i < count; i += 1) {
    curve.getPoint(i / (count - 1), p);
    xyz[3 * i] = p.x;
    xyz[3 * i + 1] = p.y;
    xyz[3 * i + 2] = p.z;
    growBox(box, p.x, p.y, p.z);
  }
  return { xyz, box };
}

function sampleCurve(track: PlacedTrack, pathId: number, catalogue: ViewCatalogue): LocalSamples | null {
  const curve = drawnCurve(track, pathId, catalogue);
  if (!curve) return null;
  const samples = Math.max(2, Math.ceil(curve.lengthMm() / 10) + 1);
  const segments = Math.max(2, Math.ceil(curve.lengthMm() / 5));
  return { samples: localPoints(curve, samples), points: localPoints(curve, segments + 1) };
}

// Pieces from the catalogue share their curve in their own frame whenever they share their trims
// and heights, as most of a layout's pieces do: sampled once, then only moved into place.
const PIECE_SAMPLES_KEPT = 4096;
const pieceSamples = new WeakMap<ViewCatalogue, Map<string, LocalSamples | null>>();

/** What a piece's curve in its own frame depends on besides the catalogue: its trims and heights. */
function pieceKey(track: PlacedTrack, pathId: number): string {
  let key = `${track.definition}:${pathId}`;
  const offsets = track.port_offsets;
  if (offsets) key += `:${JSON.stringify(offsets)}`;
  const altitudes = track.port_altitudes;
  key += '|';
  if (altitudes) for (const port in altitudes) key += `${port}=${altitudes[port]},`;
  return key;
}

function localSamples(track: PlacedTrack, pathId: number, catalogue: ViewCatalogue): LocalSamples | null {
  const nodes = track.flexible_data?.path;
  if (nodes && nodes.length >= 2) return sampleCurve(track, pathId, catalogue);
  let known = pieceSamples.get(catalogue);
  if (!known) {
    known = new Map();
    pieceSamples.set(catalogue, known);
  }
  const key = pieceKey(track, pathId);
  let local = known.get(key);
  if (local === undefined) {
    // Heights edited over a long session each leave a shape behind: start afresh now and then.
    if (known.size >= PIECE_SAMPLES_KEPT) known.clear();
    local = sampleCurve(track, pathId, catalogue);
    known.set(key, local);
  }
  return local;
}

const emptyBox = (): Box => ({ minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity, minZ: Infinity, maxZ: -Infinity });

function growBox(box: Box, x: number, y: number, z: number) {
  if (x < box.minX) box.minX = x;
  if (x > box.maxX) box.maxX = x;
  if (y < box.minY) box.minY = y;
  if (y > box.maxY) box.maxY = y;
  if (z < box.minZ) box.minZ = z;
  if (z > box.maxZ) box.maxZ = z;
}

const DEG = Math.PI / 180;

/** A track's placement in plan: the same sums as `toPlan`, so that a point comes out bit for bit the same. */
interface Placement {
  cos: number;
  sin: number;
  x: number;
  y: number;
}

function placementOf(track: PlacedTrack): Placement {
  const r = track.rotation * DEG;
  return { cos: Math.cos(r), sin: Math.sin(r), x: track.position.x * SCENE_PER_MM, y: track.position.y * SCENE_PER_MM };
}

const planX = (at: Placement, x: number, y: number) => (x * at.cos - y * at.sin + at.x) / SCENE_PER_MM;
const planY = (at: Placement, x: number, y: number) => (x * at.sin + y * at.cos + at.y) / SCENE_PER_MM;

// Rounding may move a point a few units in the last place off the box its frame's box turns into.
const BOX_SLACK_MM = 1e-6;

/** A local box turned and moved into plan: the plan box of its four corners, which holds every point it held. */
function planBox(local: Box, at: Placement, into: Box) {
  if (!(local.minX <= local.maxX)) return;
  const z = local.minZ / SCENE_PER_MM;
  growBox(into, planX(at, local.minX, local.minY), planY(at, local.minX, local.minY), z);
  growBox(into, planX(at, local.minX, local.maxY), planY(at, local.minX, local.maxY), z);
  growBox(into, planX(at, local.maxX, local.minY), planY(at, local.maxX, local.minY), z);
  growBox(into, planX(at, local.maxX, local.maxY), planY(at, local.maxX, local.maxY), z);
  into.maxZ = Math.max(into.maxZ, local.maxZ / SCENE_PER_MM);
}

function widen(box: Box): Box {
  box.minX -= BOX_SLACK_MM;
  box.minY -= BOX_SLACK_MM;
  box.maxX += BOX_SLACK_MM;
  box.maxY += BOX_SLACK_MM;
  box.minZ -= BOX_SLACK_MM;
  box.maxZ += BOX_SLACK_MM;
  return box;
}

function drawingOf(track: PlacedTrack, catalogue: ViewCatalogue): TrackDrawing {
  const locals: LocalSamples[] = [];
  let steepest = 0;
  let count = 0;
  const at = placementOf(track);
  const box = emptyBox();
  const pointBox = emptyBox();
  for (const path of trackPaths(track, catalogue)) {
    steepest = Math.max(steepest, Math.abs(pathGrade(track, path)));
    const local = localSamples(track, path.id, catalogue);
    if (!local) continue;
    locals.push(local);
    count += local.samples.xyz.length / 3;
    planBox(local.samples.box, at, box);
    planBox(local.points.box, at, pointBox);
  }
  const drawing: TrackDrawing = {
    track,
    catalogue,
    locals,
    count,
    box: widen(box),
    pointBox: widen(pointBox),
    plan: null,
    edges: null,
    steepest,
    portGrades: null,
    pairs: null,
  };
  return drawing;
}

/** Every point of one kind of a drawing, in plan, in the order of its paths. */
function planPoints(drawing: TrackDrawing, kind: keyof LocalSamples): PlanSamples {
  const total = drawing.locals.reduce((sum, local) => sum + local[kind].xyz.length / 3, 0);
  const out = { xs: new Float64Array(total), ys: new Float64Array(total), zs: new Float64Array(total) };
  const at = placementOf(drawing.track);
  let n = 0;
  for (const local of drawing.locals) {
    const xyz = local[kind].xyz;
    for (let i = 0; i < xyz.length; i += 3) {
      const x = xyz[i] as number;
      const y = xyz[i + 1] as number;
      out.xs[n] = planX(at, x, y);
      out.ys[n] = planY(at, x, y);
      out.zs[n] = (xyz[i + 2] as number) / SCENE_PER_MM;
      n += 1;
    }
  }
  return out;
}

function planSamples(drawing: TrackDrawing): PlanSamples {
  drawing.plan ??= planPoints(drawing, 'samples');
  return drawing.plan;
}

const sampleAt = (plan: PlanSamples, i: number): PlanPoint3 => ({ x: plan.xs[i] as number, y: plan.ys[i] as number, z: plan.zs[i] as number });

function* pointsOf(plan: PlanSamples): Generator<PlanPoint3> {
  for (let i = 0; i < plan.xs.length; i += 1) yield sampleAt(plan, i);
}

function portGradeOf(drawing: TrackDrawing, port: number): number | null {
  const known = (drawing.portGrades ??= []);
  for (let i = 0; i < known.length; i += 2) if (known[i] === port) return known[i + 1] as number | null;
  const grade = gradeAtPort(drawing.track, port, drawing.catalogue);
  known.push(port, grade);
  return grade;
}

function middleOf(drawing: TrackDrawing): PlanPoint3 {
  const { track, count } = drawing;
  if (count === 0) return { x: track.position.x, y: track.position.y, z: 0 };
  return sampleAt(planSamples(drawing), Math.floor(count / 2));
}

function portPlan(track: PlacedTrack, port: number, catalogue: ViewCatalogue): PlanPoint3 {
  const pose = portPose(track, port, catalogue);
  if (!pose) return { x: track.position.x, y: track.position.y, z: altitudeAt(track, port) };
  return toPlan(track, pose.position);
}

const hasHeights = (tracks: PlacedTrack[]) =>
  tracks.some((t) => Object.values(t.port_altitudes ?? {}).some((a) => a !== 0));

/** The joints seen, by their first end's track: a track has only a few. */
class JointSet {
  private readonly byTrack = new Map<number, number[]>();

  /** Adds the joint from `low` to `high`; false when it was there already. */
  add(low: PortReference, high: PortReference): boolean {
    let list = this.byTrack.get(low.track);
    if (!list) {
      list = [];
      this.byTrack.set(low.track, list);
    }
    for (let i = 0; i < list.length; i += 3) {
      if (list[i] === low.port && list[i + 1] === high.track && list[i + 2] === high.port) return false;
    }
    list.push(low.port, high.track, high.port);
    return true;
  }
}

/** Whether two tracks are joined, the lower id first; the index is made on the first question. */
function joinedTracks(connections: DesignInput['connections']): (low: number, high: number) => boolean {
  let pairs: Map<number, Set<number>> | null = null;
  return (low, high) => {
    if (!pairs) {
      pairs = new Map();
      for (const [a, b] of connections) {
        const first = Math.min(a.track, b.track);
        let others = pairs.get(first);
        if (!others) {
          others = new Set();
          pairs.set(first, others);
        }
        others.add(Math.max(a.track, b.track));
      }
    }
    return pairs.get(low)?.has(high) ?? false;
  };
}

type DrawingOf = (track: PlacedTrack) => TrackDrawing;

function heightIssues(input: DesignInput, drawingFor: DrawingOf, out: DesignIssue[]) {
  const { tracks, catalogue, metadata } = input;
  const maxGrade = (metadata?.max_grade ?? 3) / 100;
  const maxChange = (metadata?.max_grade_change ?? 1.5) / 100;
  const byId = new Map<number, PlacedTrack>();
  for (const track of tracks) {
    byId.set(track.id, track);
    const drawing = drawingFor(track);
    if (drawing.steepest > maxGrade + LIMIT_EPS) {
      out.push({ kind: 'too_steep', track: track.id, grade: drawing.steepest, at: middleOf(drawing) });
    }
  }
  const seen = new JointSet();
  for (const [a, b] of input.connections) {
    const aFirst = a.track < b.track || (a.track === b.track && a.port <= b.port);
    if (!(aFirst ? seen.add(a, b) : seen.add(b, a))) continue;
    const ta = byId.get(a.track);
    const tb = byId.get(b.track);
    if (!ta || !tb) continue;
    const difference = Math.abs(altitudeAt(ta, a.port) - altitudeAt(tb, b.port));
    if (difference > HEIGHT_TOLERANCE_MM) {
      out.push({ kind: 'step', a, b, difference, at: portPlan(ta, a.port, catalogue) });
      continue;
    }
    const ga = portGradeOf(drawingFor(ta), a.port);
    const gb = portGradeOf(drawingFor(tb), b.port);
    if (ga === null || gb === null) continue;
    const change = Math.abs(ga + gb);
    if (change > maxChange + LIMIT_EPS) out.push({ kind: 'grade_change', a, b, change, at: portPlan(ta, a.port, catalogue) });
  }
  clearanceIssues(input, drawingFor, out);
}

/** Side of the coarse cells that sort tracks into those that may come near each other (mm). */
const NEAR_CELL = 250;

/**
 * Pairs of tracks passing over each other too closely. Tracks are first paired by their boxes
 * and their heights, which leaves only the few that can cross at such a height; each pair's
 * finding is kept with the two drawings, so that a change costs only the pairs of the tracks it
 * replaced.
 */
function clearanceIssues(input: DesignInput, drawingFor: DrawingOf, out: DesignIssue[]) {
  const scale = input.metadata?.scale;
  const size = sleeperLengthMm(scale);
  const required = requiredClearanceMm(scale);
  const joined = joinedTracks(input.connections);
  const drawn = input.tracks.map(drawingFor).filter((d) => d.count > 0);
  // Each box widened by half the reach on every side: two tracks can come within the reach only
  // where their widened boxes overlap.
  const half = size / 2;
  const cells = new Map<number, { cx: number; cy: number; list: TrackDrawing[] }>();
  const cellKey = (cx: number, cy: number) => cx * 2_097_152 + cy;
  for (const d of drawn) {
    const { minX, minY, maxX, maxY } = d.box;
    for (let cx = Math.floor((minX - half) / NEAR_CELL); cx <= Math.floor((maxX + half) / NEAR_CELL); cx += 1) {
      for (let cy = Math.floor((minY - half) / NEAR_CELL); cy <= Math.floor((maxY + half) / NEAR_CELL); cy += 1) {
        const key = cellKey(cx, cy);
        const cell = cells.get(key);
        if (cell) cell.list.push(d);
        else cells.set(key, { cx, cy, list: [d] });
      }
    }
  }
  const found: { tracks: [number, number]; finding: PairClearance }[] = [];
  for (const { cx, cy, list } of cells.values()) {
    if (list.length < 2) continue;
    for (let i = 0; i < list.length; i += 1) {
      for (let j = i + 1; j < list.length; j += 1) {
        const [a, b] = (list[i] as TrackDrawing).track.id < (list[j] as TrackDrawing).track.id
          ? [list[i] as TrackDrawing, list[j] as TrackDrawing]
          : [list[j] as TrackDrawing, list[i] as TrackDrawing];
        if (a.track.id === b.track.id) continue;
        const A = a.box;
        const B = b.box;
        if (!(A.minX - half < B.maxX + half && B.minX - half < A.maxX + half)) continue;
        if (!(A.minY - half < B.maxY + half && B.minY - half < A.maxY + half)) continue;
        // Each pair once: in the cell holding the low corner of the widened boxes' overlap.
        if (Math.floor((Math.max(A.minX, B.minX) - half) / NEAR_CELL) !== cx) continue;
        if (Math.floor((Math.max(A.minY, B.minY) - half) / NEAR_CELL) !== cy) continue;
        const closest = Math.max(0, A.minZ - B.maxZ, B.minZ - A.maxZ);
        const farthest = Math.max(A.maxZ - B.minZ, B.maxZ - A.minZ);
        if (farthest <= 2 || closest >= required) continue;
        if (joined(a.track.id, b.track.id)) continue;
        const finding = pairClearance(a, b, size, required);
        if (finding) found.push({ tracks: [a.track.id, b.track.id], finding });
      }
    }
  }
  found.sort((p, q) => p.tracks[0] - q.tracks[0] || p.tracks[1] - q.tracks[1]);
  for (const { tracks, finding } of found) {
    out.push({ kind: 'clearance', tracks, clearance: finding.clearance, required, at: finding.at });
  }
}

/** The smallest height between samples of two tracks less than `size` apart, at the higher sample. */
function pairClearance(a: TrackDrawing, b: TrackDrawing, size: number, required: number): PairClearance | null {
  a.pairs ??= new WeakMap();
  const known = a.pairs.get(b);
  if (known && known.size === size && known.required === required) return known.found;
  const B = b.box;
  const pa = planSamples(a);
  const pb = planSamples(b);
  let best = Infinity;
  let bestApart = Infinity;
  let at: PlanPoint3 | null = null;
  for (let i = 0; i < pa.xs.length; i += 1) {
    const x = pa.xs[i] as number;
    const y = pa.ys[i] as number;
    if (x <= B.minX - size || x >= B.maxX + size || y <= B.minY - size || y >= B.maxY + size) continue;
    const z = pa.zs[i] as number;
    for (let j = 0; j < pb.xs.length; j += 1) {
      const zb = pb.zs[j] as number;
      const d = Math.abs(z - zb);
      if (!(d > 2 && d < required) || d > best) continue;
      const apart = Math.hypot(x - (pb.xs[j] as number), y - (pb.ys[j] as number));
      // Between equal heights (level tracks), the sign goes where the tracks actually cross.
      if (apart >= size || (d === best && apart >= bestApart)) continue;
      best = d;
      bestApart = apart;
      at = z >= zb ? sampleAt(pa, i) : sampleAt(pb, j);
    }
  }
  const found = at ? { clearance: best, at } : null;
  a.pairs.set(b, { size, required, found });
  return found;
}

function curveIssues(input: DesignInput, out: DesignIssue[]) {
  for (const track of input.tracks) {
    const definition = input.catalogue.definitions?.[String(track.definition)];
    if (definition?.track_type !== 'Flexible' || (track.real_length ?? 0) > 0) continue;
    const nodes = track.flexible_data?.path;
    if (!nodes) continue;
    const tightest = flexMinRadius(nodes);
    if (!tightest) continue;
    const scale = knownScale(definition.scale ?? input.metadata?.scale);
    const required = minFlexRadiusMm(input.metadata?.min_flex_radius, scale);
    if (tightest.radius >= required) continue;
    const ports = definition.ports ?? [];
    const z0 = ports[0] !== undefined ? altitudeAt(track, ports[0]) : 0;
    const z1 = ports[1] !== undefined ? altitudeAt(track, ports[1]) : z0;
    const plan = toPlan(track, new Vector3(tightest.at.x * SCENE_PER_MM, tightest.at.y * SCENE_PER_MM, 0));
    out.push({
      kind: 'tight_curve',
      track: track.id,
      radius: tightest.radius,
      required,
      scale,
      at: { x: plan.x, y: plan.y, z: z0 + (z1 - z0) * tightest.fraction },
    });
  }
}

export interface EdgeFinding {
  off: { overhang: number; edge: number; at: PlanPoint3 } | null;
  margin: { distance: number; required: number; edge: number; at: PlanPoint3 } | null;
}

/** How points of half-width w sit against a baseboard's outline and its edge margins. */
export function edgeFinding(points: Iterable<PlanPoint3>, halfWidth: number, baseboard: Baseboard): EdgeFinding {
  const outline = baseboard.outline;
  const n = outline.length;
  const margins = outline.map((_, i) => edgeMargin(baseboard, i));
  const result: EdgeFinding = { off: null, margin: null };
  let worstDeficit = EDGE_EPS;
  let worstOverhang = EDGE_EPS;
  for (const p of points) {
    const inside = insideOutline(p, outline);
    let nearest = Infinity;
    let nearestEdge = 0;
    for (let i = 0; i < n; i += 1) {
      const d = segmentDistance(p, outline[i] as Point2, outline[(i + 1) % n] as Point2);
      if (d < nearest) {
        nearest = d;
        nearestEdge = i;
      }
      if (!inside) continue;
      const clearance = d - halfWidth;
      if (clearance < 0) continue;
      const deficit = (margins[i] as number) - clearance;
      if (deficit > worstDeficit) {
        worstDeficit = deficit;
        result.margin = { distance: clearance, required: margins[i] as number, edge: i, at: { x: p.x, y: p.y, z: p.z } };
      }
    }
    const overhang = inside ? halfWidth - nearest : nearest + halfWidth;
    if (overhang > worstOverhang) {
      worstOverhang = overhang;
      result.off = { overhang, edge: nearestEdge, at: { x: p.x, y: p.y, z: p.z } };
    }
  }
  return result;
}

function pointBoxDistance(p: Point2, box: Box): number {
  const dx = Math.max(box.minX - p.x, 0, p.x - box.maxX);
  const dy = Math.max(box.minY - p.y, 0, p.y - box.maxY);
  return Math.hypot(dx, dy);
}

/** Whether a segment meets a box: they overlap along x, along y and across the segment. */
function segmentMeetsBox(box: Box, a: Point2, b: Point2): boolean {
  if (Math.max(a.x, b.x) < box.minX || Math.min(a.x, b.x) > box.maxX) return false;
  if (Math.max(a.y, b.y) < box.minY || Math.min(a.y, b.y) > box.maxY) return false;
  const nx = a.y - b.y;
  const ny = b.x - a.x;
  const across = nx * a.x + ny * a.y;
  let low = Infinity;
  let high = -Infinity;
  for (const x of [box.minX, box.maxX]) {
    for (const y of [box.minY, box.maxY]) {
      const d = nx * x + ny * y;
      low = Math.min(low, d);
      high = Math.max(high, d);
    }
  }
  return low <= across && across <= high;
}

/** The distance between a box and a segment: nought when they meet, else the nearest of corner and end. */
export function boxSegmentDistance(box: Box, a: Point2, b: Point2): number {
  if (segmentMeetsBox(box, a, b)) return 0;
  let nearest = Math.min(pointBoxDistance(a, box), pointBoxDistance(b, box));
  for (const x of [box.minX, box.maxX]) {
    for (const y of [box.minY, box.maxY]) nearest = Math.min(nearest, segmentDistance({ x, y }, a, b));
  }
  return nearest;
}

/**
 * Whether a box lies inside the outline and farther from every edge than its margin and the half
 * width: then no point in it can overhang or come too near, and the points need no test.
 */
function clearOfEdges(box: Box, halfWidth: number, baseboard: Baseboard): boolean {
  const outline = baseboard.outline;
  for (let i = 0; i < outline.length; i += 1) {
    const reach = halfWidth + Math.max(0, edgeMargin(baseboard, i)) + EDGE_EPS;
    if (!(boxSegmentDistance(box, outline[i] as Point2, outline[(i + 1) % outline.length] as Point2) > reach)) return false;
  }
  // No edge comes near the box, so the box is wholly on one side: that of any of its corners.
  return insideOutline({ x: box.minX, y: box.minY }, outline);
}

function edgeFindingOf(track: PlacedTrack, input: DesignInput, drawingFor: DrawingOf, baseboard: Baseboard): EdgeFinding {
  const drawing = drawingFor(track);
  if (drawing.edges?.baseboard === baseboard) return drawing.edges.finding;
  const scale = input.catalogue.definitions?.[String(track.definition)]?.scale ?? input.metadata?.scale;
  const halfWidth = sleeperLengthMm(scale) / 2;
  const finding = clearOfEdges(drawing.pointBox, halfWidth, baseboard)
    ? { off: null, margin: null }
    : edgeFinding(pointsOf(planPoints(drawing, 'points')), halfWidth, baseboard);
  drawing.edges = { baseboard, finding };
  return finding;
}

function baseboardIssues(input: DesignInput, drawingFor: DrawingOf, out: DesignIssue[]) {
  const baseboard = input.baseboard;
  if (!baseboard || baseboard.outline.length < 3) return;
  for (const track of input.tracks) {
    const found = edgeFindingOf(track, input, drawingFor, baseboard);
    if (found.off) out.push({ kind: 'off_baseboard', track: track.id, overhang: found.off.overhang, edge: found.off.edge, at: found.off.at });
    else if (found.margin) {
      const { distance, required, edge, at } = found.margin;
      out.push({ kind: 'edge_margin', track: track.id, edge, corners: baseboard.outline.length, distance, required, at });
    }
  }
}

/** Every design issue of the layout. */
export function designIssues(input: DesignInput): DesignIssue[] {
  const out: DesignIssue[] = [];
  const { catalogue } = input;
  const current = new Map<number, TrackDrawing>();
  const drawingFor = (track: PlacedTrack) => {
    const held = current.get(track.id) ?? lastDrawings.get(track.id);
    if (held && held.track === track && held.catalogue === catalogue) {
      current.set(track.id, held);
      return held;
    }
    const drawing = drawingOf(track, catalogue);
    current.set(track.id, drawing);
    return drawing;
  };
  if (hasHeights(input.tracks)) heightIssues(input, drawingFor, out);
  curveIssues(input, out);
  baseboardIssues(input, drawingFor, out);
  lastDrawings = current;
  return out;
}
