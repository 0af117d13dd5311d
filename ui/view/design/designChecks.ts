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
  type ViewCatalogue,
} from '../geometry';
import { minFlexRadiusMm, SCENE_PER_MM } from '../scene';
import {
  edgeMargin,
  insideOutline,
  segmentDistance,
  type Baseboard,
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

function trackPaths(track: PlacedTrack, catalogue: ViewCatalogue): PiecePath[] {
  const definition = catalogue.definitions?.[String(track.definition)];
  const paths: PiecePath[] = [];
  for (const id of definition?.paths ?? []) {
    const path = catalogue.paths?.[`${track.definition}_${id}`];
    if (path) paths.push(path);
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

/** What the checks read of one track's drawing; mirrored tracks are replaced, never changed, on an edit. */
interface TrackDrawing {
  track: PlacedTrack;
  catalogue: ViewCatalogue;
  /** Every 10 mm or so, for heights and clearances. */
  samples: PlanPoint3[];
  /** The same as flat arrays, with the box and the heights they span. */
  xs: Float64Array;
  ys: Float64Array;
  zs: Float64Array;
  box: { minX: number; minY: number; maxX: number; maxY: number; minZ: number; maxZ: number };
  /** Every 5 mm or so, against the baseboard's edges. */
  points: PlanPoint3[];
  edges: { baseboard: Baseboard; finding: EdgeFinding } | null;
  /** The largest |grade| of its paths. */
  steepest: number;
  portGrades: Map<number, number | null>;
  /** The clearance found against each drawing of a track of higher id. */
  pairs: WeakMap<TrackDrawing, { size: number; required: number; found: PairClearance | null }>;
}

interface PairClearance {
  clearance: number;
  at: PlanPoint3;
}

const drawings = new WeakMap<PlacedTrack, TrackDrawing>();

interface LocalSamples {
  samples: Vector3[];
  points: Vector3[];
}

function sampleCurve(track: PlacedTrack, pathId: number, catalogue: ViewCatalogue): LocalSamples | null {
  const curve = drawnCurve(track, pathId, catalogue);
  if (!curve) return null;
  const count = Math.max(2, Math.ceil(curve.lengthMm() / 10) + 1);
  const samples: Vector3[] = [];
  for (let i = 0; i < count; i += 1) samples.push(curve.getPoint(i / (count - 1)));
  const segments = Math.max(2, Math.ceil(curve.lengthMm() / 5));
  const points: Vector3[] = [];
  for (let i = 0; i <= segments; i += 1) points.push(curve.getPoint(i / segments));
  return { samples, points };
}

// Pieces from the catalogue share their curve in their own frame whenever they share their trims
// and heights, as most of a layout's pieces do: sampled once, then only moved into place.
const PIECE_SAMPLES_KEPT = 4096;
const pieceSamples = new WeakMap<ViewCatalogue, Map<string, LocalSamples | null>>();

function localSamples(track: PlacedTrack, pathId: number, catalogue: ViewCatalogue): LocalSamples | null {
  const nodes = track.flexible_data?.path;
  if (nodes && nodes.length >= 2) return sampleCurve(track, pathId, catalogue);
  let known = pieceSamples.get(catalogue);
  if (!known) {
    known = new Map();
    pieceSamples.set(catalogue, known);
  }
  const key = `${track.definition}:${pathId}:${JSON.stringify(track.port_offsets ?? null)}:${JSON.stringify(track.port_altitudes ?? null)}`;
  let local = known.get(key);
  if (local === undefined) {
    // Heights edited over a long session each leave a shape behind: start afresh now and then.
    if (known.size >= PIECE_SAMPLES_KEPT) known.clear();
    local = sampleCurve(track, pathId, catalogue);
    known.set(key, local);
  }
  return local;
}

function drawingOf(track: PlacedTrack, catalogue: ViewCatalogue): TrackDrawing {
  const known = drawings.get(track);
  if (known && known.catalogue === catalogue) return known;
  const samples: PlanPoint3[] = [];
  const points: PlanPoint3[] = [];
  let steepest = 0;
  for (const path of trackPaths(track, catalogue)) {
    steepest = Math.max(steepest, Math.abs(pathGrade(track, path)));
    const local = localSamples(track, path.id, catalogue);
    if (!local) continue;
    for (const p of local.samples) samples.push(toPlan(track, p));
    for (const p of local.points) points.push(toPlan(track, p));
  }
  const n = samples.length;
  const xs = new Float64Array(n);
  const ys = new Float64Array(n);
  const zs = new Float64Array(n);
  const box = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity, minZ: Infinity, maxZ: -Infinity };
  for (const [i, p] of samples.entries()) {
    xs[i] = p.x;
    ys[i] = p.y;
    zs[i] = p.z;
    box.minX = Math.min(box.minX, p.x);
    box.maxX = Math.max(box.maxX, p.x);
    box.minY = Math.min(box.minY, p.y);
    box.maxY = Math.max(box.maxY, p.y);
    box.minZ = Math.min(box.minZ, p.z);
    box.maxZ = Math.max(box.maxZ, p.z);
  }
  const drawing: TrackDrawing = {
    track, catalogue, samples, xs, ys, zs, box, points, edges: null, steepest, portGrades: new Map(), pairs: new WeakMap(),
  };
  drawings.set(track, drawing);
  return drawing;
}

function portGradeOf(drawing: TrackDrawing, port: number): number | null {
  let grade = drawing.portGrades.get(port);
  if (grade === undefined) {
    grade = gradeAtPort(drawing.track, port, drawing.catalogue);
    drawing.portGrades.set(port, grade);
  }
  return grade;
}

function middleOf(samples: PlanPoint3[], track: PlacedTrack): PlanPoint3 {
  return samples[Math.floor(samples.length / 2)] ?? { x: track.position.x, y: track.position.y, z: 0 };
}

function portPlan(track: PlacedTrack, port: number, catalogue: ViewCatalogue): PlanPoint3 {
  const pose = portPose(track, port, catalogue);
  if (!pose) return { x: track.position.x, y: track.position.y, z: altitudeAt(track, port) };
  return toPlan(track, pose.position);
}

const hasHeights = (tracks: PlacedTrack[]) =>
  tracks.some((t) => Object.values(t.port_altitudes ?? {}).some((a) => a !== 0));

function connectedPairs(connections: DesignInput['connections']): Set<string> {
  const pairs = new Set<string>();
  for (const [a, b] of connections) pairs.add(`${Math.min(a.track, b.track)}:${Math.max(a.track, b.track)}`);
  return pairs;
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
      out.push({ kind: 'too_steep', track: track.id, grade: drawing.steepest, at: middleOf(drawing.samples, track) });
    }
  }
  const seen = new Set<string>();
  for (const [a, b] of input.connections) {
    const aFirst = a.track < b.track || (a.track === b.track && a.port <= b.port);
    const key = aFirst ? `${a.track}.${a.port}|${b.track}.${b.port}` : `${b.track}.${b.port}|${a.track}.${a.port}`;
    if (seen.has(key)) continue;
    seen.add(key);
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
  const connected = connectedPairs(input.connections);
  const drawn = input.tracks.map(drawingFor).filter((d) => d.samples.length > 0);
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
        if (connected.has(`${a.track.id}:${b.track.id}`)) continue;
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
  const known = a.pairs.get(b);
  if (known && known.size === size && known.required === required) return known.found;
  const B = b.box;
  let best = Infinity;
  let bestApart = Infinity;
  let at: PlanPoint3 | null = null;
  for (let i = 0; i < a.xs.length; i += 1) {
    const x = a.xs[i] as number;
    const y = a.ys[i] as number;
    if (x <= B.minX - size || x >= B.maxX + size || y <= B.minY - size || y >= B.maxY + size) continue;
    const z = a.zs[i] as number;
    for (let j = 0; j < b.xs.length; j += 1) {
      const zb = b.zs[j] as number;
      const d = Math.abs(z - zb);
      if (!(d > 2 && d < required) || d > best) continue;
      const apart = Math.hypot(x - (b.xs[j] as number), y - (b.ys[j] as number));
      // Between equal heights (level tracks), the sign goes where the tracks actually cross.
      if (apart >= size || (d === best && apart >= bestApart)) continue;
      best = d;
      bestApart = apart;
      at = z >= zb ? (a.samples[i] as PlanPoint3) : (b.samples[j] as PlanPoint3);
    }
  }
  const found = at ? { clearance: best, at: { x: at.x, y: at.y, z: at.z } } : null;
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

function edgeFindingOf(track: PlacedTrack, input: DesignInput, baseboard: Baseboard): EdgeFinding {
  const drawing = drawingOf(track, input.catalogue);
  if (drawing.edges?.baseboard === baseboard) return drawing.edges.finding;
  const scale = input.catalogue.definitions?.[String(track.definition)]?.scale ?? input.metadata?.scale;
  const finding = edgeFinding(drawing.points, sleeperLengthMm(scale) / 2, baseboard);
  drawing.edges = { baseboard, finding };
  return finding;
}

function baseboardIssues(input: DesignInput, out: DesignIssue[]) {
  const baseboard = input.baseboard;
  if (!baseboard || baseboard.outline.length < 3) return;
  for (const track of input.tracks) {
    const found = edgeFindingOf(track, input, baseboard);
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
  const drawingFor = (track: PlacedTrack) => drawingOf(track, input.catalogue);
  if (hasHeights(input.tracks)) heightIssues(input, drawingFor, out);
  curveIssues(input, out);
  baseboardIssues(input, out);
  return out;
}
