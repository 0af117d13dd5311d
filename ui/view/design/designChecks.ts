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
import { releasedWithProject } from '../projectCaches';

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

const altitudeAt = (track: PlacedTrack, port: number) => track.port_altitudes?.[port] ?? 0;

// A piece's paths, looked up once per piece of a catalogue.
let piecePaths = new WeakMap<ViewCatalogue, Map<number, PiecePath[]>>();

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
  let path: PiecePath | undefined;
  for (const p of trackPaths(track, catalogue)) {
    if (p.from_port !== port && p.to_port !== port) continue;
    path ??= p;
    if (p.id === track.active_path_id) {
      path = p;
      break;
    }
  }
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
interface TrackDrawing extends Box {
  track: PlacedTrack;
  catalogue: ViewCatalogue;
  /** Each path's curve in the track's own frame. */
  locals: LocalSamples[];
  /** How many samples (every 10 mm or so) the paths have together. */
  count: number;
  // Its own box holds every sample and every point of the edge test (every 5 mm or so), with
  // their heights; a little larger than they need on a turned track.
  /** The samples in plan, made on first need. */
  plan: PlanSamples | null;
  /** How its edge test found it on the baseboard `edgesOf`. */
  edgesOf: Baseboard | null;
  edges: EdgeFinding | null;
  /** The largest |grade| of its paths. */
  steepest: number;
  /**
   * The grades at the first two ports asked (NaN before: most tracks have two), each worked out
   * on first need; a third port's is worked out on each.
   */
  gradePortA: number;
  gradeA: number | null;
  gradePortB: number;
  gradeB: number | null;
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

// Another project keeps the catalogue object when its tables are equal: what was kept for the
// closed one goes with it all the same.
releasedWithProject(() => {
  lastDrawings = new Map();
  pieceSamples = new WeakMap();
  piecePaths = new WeakMap();
});

/** A curve's points in the track's own frame (scene units), as x, y, z triples, and their box. */
interface LocalPoints {
  xyz: Float64Array;
  box: Box;
}

interface LocalSamples {
  samples: LocalPoints;
  points: LocalPoints;
  /** Holds both kinds of points. */
  box: Box;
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
  const local = { samples: localPoints(curve, samples), points: localPoints(curve, segments + 1), box: emptyBox() };
  for (const kind of [local.samples.box, local.points.box]) {
    growBox(local.box, kind.minX, kind.minY, kind.minZ);
    growBox(local.box, kind.maxX, kind.maxY, kind.maxZ);
  }
  return local;
}

// Pieces from the catalogue share their curve in their own frame whenever they share their trims
// and heights, as most of a layout's pieces do: sampled once, then only moved into place.
const PIECE_SAMPLES_KEPT = 4096;
let pieceSamples = new WeakMap<ViewCatalogue, Map<string, LocalSamples | null>>();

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

/**
 * A local box turned by (cos, sin) and moved by (x, y) into plan: the plan box of its four
 * corners, which holds every point it held. The same sums as `planX` and `planY`.
 */
function planBox(local: Box, cos: number, sin: number, x: number, y: number, into: Box) {
  if (!(local.minX <= local.maxX)) return;
  const z = local.minZ / SCENE_PER_MM;
  for (let corner = 0; corner < 4; corner += 1) {
    const lx = corner & 1 ? local.maxX : local.minX;
    const ly = corner & 2 ? local.maxY : local.minY;
    growBox(into, (lx * cos - ly * sin + x) / SCENE_PER_MM, (lx * sin + ly * cos + y) / SCENE_PER_MM, z);
  }
  into.maxZ = Math.max(into.maxZ, local.maxZ / SCENE_PER_MM);
}

function widen(box: Box) {
  box.minX -= BOX_SLACK_MM;
  box.minY -= BOX_SLACK_MM;
  box.maxX += BOX_SLACK_MM;
  box.maxY += BOX_SLACK_MM;
  box.minZ -= BOX_SLACK_MM;
  box.maxZ += BOX_SLACK_MM;
}

function drawingOf(track: PlacedTrack, catalogue: ViewCatalogue): TrackDrawing {
  const drawing: TrackDrawing = {
    track,
    catalogue,
    locals: [],
    count: 0,
    minX: Infinity,
    minY: Infinity,
    maxX: -Infinity,
    maxY: -Infinity,
    minZ: Infinity,
    maxZ: -Infinity,
    plan: null,
    edgesOf: null,
    edges: null,
    steepest: 0,
    gradePortA: NaN,
    gradeA: null,
    gradePortB: NaN,
    gradeB: null,
    pairs: null,
  };
  const r = track.rotation * DEG;
  const cos = Math.cos(r);
  const sin = Math.sin(r);
  const x = track.position.x * SCENE_PER_MM;
  const y = track.position.y * SCENE_PER_MM;
  for (const path of trackPaths(track, catalogue)) {
    drawing.steepest = Math.max(drawing.steepest, Math.abs(pathGrade(track, path)));
    const local = localSamples(track, path.id, catalogue);
    if (!local) continue;
    drawing.locals.push(local);
    drawing.count += local.samples.xyz.length / 3;
    planBox(local.box, cos, sin, x, y, drawing);
  }
  widen(drawing);
  return drawing;
}

/** Every point of one kind of a drawing, in plan, in the order of its paths. */
function planPoints(drawing: TrackDrawing, kind: 'samples' | 'points'): PlanSamples {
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

/** The points of a plan one after the other, in one object moved from point to point: read each before the next. */
function* pointsOf(plan: PlanSamples): Generator<PlanPoint3> {
  const p = { x: 0, y: 0, z: 0 };
  for (let i = 0; i < plan.xs.length; i += 1) {
    p.x = plan.xs[i] as number;
    p.y = plan.ys[i] as number;
    p.z = plan.zs[i] as number;
    yield p;
  }
}

function portGradeOf(drawing: TrackDrawing, port: number): number | null {
  if (drawing.gradePortA === port) return drawing.gradeA;
  if (drawing.gradePortB === port) return drawing.gradeB;
  const grade = gradeAtPort(drawing.track, port, drawing.catalogue);
  if (Number.isNaN(drawing.gradePortA)) {
    drawing.gradePortA = port;
    drawing.gradeA = grade;
  } else if (Number.isNaN(drawing.gradePortB)) {
    drawing.gradePortB = port;
    drawing.gradeB = grade;
  }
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

function hasHeights(tracks: PlacedTrack[]): boolean {
  for (const track of tracks) {
    const altitudes = track.port_altitudes;
    if (altitudes) for (const port in altitudes) if (altitudes[port] !== 0) return true;
  }
  return false;
}

/** The joints seen, by their first end's track: a track has only a few. */
class JointSet {
  /** Where each track's first joint is in `firsts`: its port, the other track and port. */
  private readonly firstAt = new Map<number, number>();
  private readonly firsts: number[] = [];
  /** The track's other joints, made only for a track with more than one. */
  private readonly byTrack = new Map<number, number[]>();

  /** Adds the joint from `low` to `high`; false when it was there already. */
  add(low: PortReference, high: PortReference): boolean {
    const at = this.firstAt.get(low.track);
    if (at === undefined) {
      this.firstAt.set(low.track, this.firsts.length);
      this.firsts.push(low.port, high.track, high.port);
      return true;
    }
    const f = this.firsts;
    if (f[at] === low.port && f[at + 1] === high.track && f[at + 2] === high.port) return false;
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

/**
 * Whether two tracks are joined, the lower id first; the index is made on the first question.
 * Most tracks are joined to one track of higher id: a list is made only for those with more.
 */
function joinedTracks(connections: DesignInput['connections']): (low: number, high: number) => boolean {
  let first: Map<number, number> | null = null;
  let more: Map<number, number[]> | null = null;
  const index = () => {
    first = new Map();
    more = new Map();
    for (const [a, b] of connections) {
      const low = Math.min(a.track, b.track);
      const high = Math.max(a.track, b.track);
      const known = first.get(low);
      if (known === undefined) first.set(low, high);
      else if (known !== high) {
        const list = more.get(low);
        if (!list) more.set(low, [high]);
        else if (!list.includes(high)) list.push(high);
      }
    }
    return { first, more };
  };
  return (low, high) => {
    const joined = first && more ? { first, more } : index();
    return joined.first.get(low) === high || (joined.more.get(low)?.includes(high) ?? false);
  };
}

/**
 * The drawings of one run, by track id. A track the run brings unchanged (the very object: the
 * mirror replaces a track it changes) keeps its drawing of the last run.
 */
class Drawings {
  readonly current = new Map<number, TrackDrawing>();

  constructor(
    private readonly last: Map<number, TrackDrawing>,
    private readonly catalogue: ViewCatalogue,
  ) {}

  of(track: PlacedTrack): TrackDrawing {
    const held = this.current.get(track.id) ?? this.last.get(track.id);
    if (held && held.track === track && held.catalogue === this.catalogue) {
      this.current.set(track.id, held);
      return held;
    }
    const drawing = drawingOf(track, this.catalogue);
    this.current.set(track.id, drawing);
    return drawing;
  }

  /** The track of that id drawn in this run (the last of the input when several share it). */
  trackWith(id: number): PlacedTrack | undefined {
    return this.current.get(id)?.track;
  }
}

function heightIssues(input: DesignInput, drawings: Drawings, out: DesignIssue[]) {
  const { tracks, catalogue, metadata } = input;
  const maxGrade = (metadata?.max_grade ?? 3) / 100;
  const maxChange = (metadata?.max_grade_change ?? 1.5) / 100;
  for (const track of tracks) {
    const drawing = drawings.of(track);
    if (drawing.steepest > maxGrade + LIMIT_EPS) {
      out.push({ kind: 'too_steep', track: track.id, grade: drawing.steepest, at: middleOf(drawing) });
    }
  }
  const seen = new JointSet();
  for (const [a, b] of input.connections) {
    const aFirst = a.track < b.track || (a.track === b.track && a.port <= b.port);
    if (!(aFirst ? seen.add(a, b) : seen.add(b, a))) continue;
    const ta = drawings.trackWith(a.track);
    const tb = drawings.trackWith(b.track);
    if (!ta || !tb) continue;
    const difference = Math.abs(altitudeAt(ta, a.port) - altitudeAt(tb, b.port));
    if (difference > HEIGHT_TOLERANCE_MM) {
      out.push({ kind: 'step', a, b, difference, at: portPlan(ta, a.port, catalogue) });
      continue;
    }
    const ga = portGradeOf(drawings.of(ta), a.port);
    const gb = portGradeOf(drawings.of(tb), b.port);
    if (ga === null || gb === null) continue;
    const change = Math.abs(ga + gb);
    if (change > maxChange + LIMIT_EPS) out.push({ kind: 'grade_change', a, b, change, at: portPlan(ta, a.port, catalogue) });
  }
  clearanceIssues(input, drawings, out);
}

/** Side of the coarse cells that sort tracks into those that may come near each other (mm). */
const NEAR_CELL = 250;
/** The most cells the sorting grid has for each track: a grid spread wider has larger cells. */
const CELLS_PER_TRACK = 16;

/**
 * The tracks sorted into the cells of a grid their boxes, widened by `half`, overlap: flat
 * arrays, the tracks of cell c being `entries[starts[c]]` to `entries[starts[c + 1] - 1]`.
 */
class NearGrid {
  readonly cell: number;
  readonly columns: number;
  readonly starts: Int32Array;
  readonly entries: Int32Array;
  private readonly originX: number;
  private readonly originY: number;

  constructor(
    boxes: readonly Box[],
    private readonly half: number,
  ) {
    let minX = Infinity;
    let minY = Infinity;
    let maxX = -Infinity;
    let maxY = -Infinity;
    for (const b of boxes) {
      if (b.minX < minX) minX = b.minX;
      if (b.minY < minY) minY = b.minY;
      if (b.maxX > maxX) maxX = b.maxX;
      if (b.maxY > maxY) maxY = b.maxY;
    }
    const limit = CELLS_PER_TRACK * boxes.length + 1024;
    let cell = NEAR_CELL;
    const cellsFor = (side: number) => (Math.floor((maxX + half) / side) - Math.floor((minX - half) / side) + 1) * (Math.floor((maxY + half) / side) - Math.floor((minY - half) / side) + 1);
    if (boxes.length > 0) while (cellsFor(cell) > limit) cell *= 2;
    this.cell = cell;
    this.originX = boxes.length > 0 ? Math.floor((minX - half) / cell) : 0;
    this.originY = boxes.length > 0 ? Math.floor((minY - half) / cell) : 0;
    this.columns = boxes.length > 0 ? Math.floor((maxX + half) / cell) - this.originX + 1 : 0;
    const rows = boxes.length > 0 ? Math.floor((maxY + half) / cell) - this.originY + 1 : 0;
    // Counted, then filled: each cell's tracks after each other in one array.
    const counts = new Int32Array(this.columns * rows + 1);
    for (const b of boxes) this.sortInto(b, counts, null, 0);
    for (let c = 1; c < counts.length; c += 1) counts[c] = (counts[c] as number) + (counts[c - 1] as number);
    this.starts = counts.slice();
    this.entries = new Int32Array(counts[counts.length - 1] as number);
    for (let i = 0; i < boxes.length; i += 1) this.sortInto(boxes[i] as Box, counts, this.entries, i);
  }

  column(x: number): number {
    return Math.floor(x / this.cell) - this.originX;
  }

  row(y: number): number {
    return Math.floor(y / this.cell) - this.originY;
  }

  /**
   * Counts the box in each cell it overlaps (`next` holds each cell's count at the next cell's
   * place), or files it there (`next` holds where each cell's next track goes).
   */
  private sortInto(b: Box, next: Int32Array, entries: Int32Array | null, index: number) {
    const half = this.half;
    const x0 = this.column(b.minX - half);
    const x1 = this.column(b.maxX + half);
    const y1 = this.row(b.maxY + half);
    for (let cy = this.row(b.minY - half); cy <= y1; cy += 1) {
      for (let cx = x0; cx <= x1; cx += 1) {
        const c = cy * this.columns + cx;
        if (entries) {
          entries[next[c] as number] = index;
          next[c] = (next[c] as number) + 1;
        } else next[c + 1] = (next[c + 1] as number) + 1;
      }
    }
  }
}

const finiteBox = (b: Box) => Number.isFinite(b.minX) && Number.isFinite(b.minY) && Number.isFinite(b.maxX) && Number.isFinite(b.maxY);

/**
 * Pairs of tracks passing over each other too closely. Tracks are first paired by their boxes
 * and their heights, which leaves only the few that can cross at such a height; each pair's
 * finding is kept with the two drawings, so that a change costs only the pairs of the tracks it
 * replaced.
 */
function clearanceIssues(input: DesignInput, drawings: Drawings, out: DesignIssue[]) {
  const scale = input.metadata?.scale;
  const size = sleeperLengthMm(scale);
  const required = requiredClearanceMm(scale);
  const joined = joinedTracks(input.connections);
  const drawn: TrackDrawing[] = [];
  for (const track of input.tracks) {
    const d = drawings.of(track);
    if (d.count > 0 && finiteBox(d)) drawn.push(d);
  }
  // Each box widened by half the reach on every side: two tracks can come within the reach only
  // where their widened boxes overlap.
  const half = size / 2;
  const grid = new NearGrid(drawn, half);
  const { starts, entries, columns } = grid;
  const found: { tracks: [number, number]; finding: PairClearance }[] = [];
  for (let c = 0; c + 1 < starts.length; c += 1) {
    const from = starts[c] as number;
    const to = starts[c + 1] as number;
    if (to - from < 2) continue;
    const cx = c % columns;
    const cy = (c - cx) / columns;
    for (let i = from; i < to; i += 1) {
      for (let j = i + 1; j < to; j += 1) {
        const p = drawn[entries[i] as number] as TrackDrawing;
        const q = drawn[entries[j] as number] as TrackDrawing;
        const [a, b] = p.track.id < q.track.id ? [p, q] : [q, p];
        if (a.track.id === b.track.id) continue;
        if (!(a.minX - half < b.maxX + half && b.minX - half < a.maxX + half)) continue;
        if (!(a.minY - half < b.maxY + half && b.minY - half < a.maxY + half)) continue;
        // Each pair once: in the cell holding the low corner of the widened boxes' overlap.
        if (grid.column(Math.max(a.minX, b.minX) - half) !== cx) continue;
        if (grid.row(Math.max(a.minY, b.minY) - half) !== cy) continue;
        const closest = Math.max(0, a.minZ - b.maxZ, b.minZ - a.maxZ);
        const farthest = Math.max(a.maxZ - b.minZ, b.maxZ - a.minZ);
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
  const B = b;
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

/** How points of half-width w sit against a baseboard's outline and its edge margins; each point is read only while it is the current one. */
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
  for (let corner = 0; corner < 4; corner += 1) {
    const d = nx * (corner & 1 ? box.maxX : box.minX) + ny * (corner & 2 ? box.maxY : box.minY);
    low = Math.min(low, d);
    high = Math.max(high, d);
  }
  return low <= across && across <= high;
}

/** The distance between a box and a segment: nought when they meet, else the nearest of corner and end. */
export function boxSegmentDistance(box: Box, a: Point2, b: Point2): number {
  if (segmentMeetsBox(box, a, b)) return 0;
  let nearest = Math.min(pointBoxDistance(a, box), pointBoxDistance(b, box));
  const corner = { x: 0, y: 0 };
  for (let i = 0; i < 4; i += 1) {
    corner.x = i & 1 ? box.maxX : box.minX;
    corner.y = i & 2 ? box.maxY : box.minY;
    nearest = Math.min(nearest, segmentDistance(corner, a, b));
  }
  return nearest;
}

/** A baseboard's edges as the box test reads them: each one's margin (nought at least) and its ends. */
interface EdgeReaches {
  baseboard: Baseboard;
  margins: number[];
  /** Each edge's box: its least x, least y, greatest x, greatest y after each other. */
  bounds: Float64Array;
}

function edgeReaches(baseboard: Baseboard): EdgeReaches {
  const outline = baseboard.outline;
  const n = outline.length;
  const bounds = new Float64Array(4 * n);
  for (let i = 0; i < n; i += 1) {
    const a = outline[i] as Point2;
    const b = outline[(i + 1) % n] as Point2;
    bounds[4 * i] = Math.min(a.x, b.x);
    bounds[4 * i + 1] = Math.min(a.y, b.y);
    bounds[4 * i + 2] = Math.max(a.x, b.x);
    bounds[4 * i + 3] = Math.max(a.y, b.y);
  }
  return { baseboard, margins: outline.map((_, i) => Math.max(0, edgeMargin(baseboard, i))), bounds };
}

/**
 * Whether a box lies inside the outline and farther from every edge than its margin and the half
 * width: then no point in it can overhang or come too near, and the points need no test. An edge
 * whose own box is farther than the reach along x or y needs no distance.
 */
function clearOfEdges(box: Box, halfWidth: number, edges: EdgeReaches): boolean {
  const outline = edges.baseboard.outline;
  const { bounds, margins } = edges;
  for (let i = 0; i < outline.length; i += 1) {
    const reach = halfWidth + (margins[i] as number) + EDGE_EPS;
    const apart = Math.max(
      (bounds[4 * i] as number) - box.maxX,
      box.minX - (bounds[4 * i + 2] as number),
      (bounds[4 * i + 1] as number) - box.maxY,
      box.minY - (bounds[4 * i + 3] as number),
    );
    if (apart > reach) continue;
    if (!(boxSegmentDistance(box, outline[i] as Point2, outline[(i + 1) % outline.length] as Point2) > reach)) return false;
  }
  // No edge comes near the box, so the box is wholly on one side: that of any of its corners.
  return insideOutline({ x: box.minX, y: box.minY }, outline);
}

const CLEAR_OF_EDGES: EdgeFinding = Object.freeze({ off: null, margin: null });

function edgeFindingOf(track: PlacedTrack, input: DesignInput, drawings: Drawings, edges: EdgeReaches): EdgeFinding {
  const drawing = drawings.of(track);
  if (drawing.edgesOf === edges.baseboard && drawing.edges) return drawing.edges;
  const scale = input.catalogue.definitions?.[track.definition]?.scale ?? input.metadata?.scale;
  const halfWidth = sleeperLengthMm(scale) / 2;
  const finding = clearOfEdges(drawing, halfWidth, edges)
    ? CLEAR_OF_EDGES
    : edgeFinding(pointsOf(planPoints(drawing, 'points')), halfWidth, edges.baseboard);
  drawing.edgesOf = edges.baseboard;
  drawing.edges = finding;
  return finding;
}

function baseboardIssues(input: DesignInput, drawings: Drawings, out: DesignIssue[]) {
  const baseboard = input.baseboard;
  if (!baseboard || baseboard.outline.length < 3) return;
  const edges = edgeReaches(baseboard);
  for (const track of input.tracks) {
    const found = edgeFindingOf(track, input, drawings, edges);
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
  const drawings = new Drawings(lastDrawings, input.catalogue);
  if (hasHeights(input.tracks)) heightIssues(input, drawings, out);
  curveIssues(input, out);
  baseboardIssues(input, drawings, out);
  lastDrawings = drawings.current;
  return out;
}
