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
  catalogue: ViewCatalogue;
  /** Every 10 mm or so, for heights and clearances. */
  samples: PlanPoint3[];
  /** Every 5 mm or so, against the baseboard's edges. */
  points: PlanPoint3[];
  edges: { baseboard: Baseboard; finding: EdgeFinding } | null;
}

const drawings = new WeakMap<PlacedTrack, TrackDrawing>();

function drawingOf(track: PlacedTrack, catalogue: ViewCatalogue): TrackDrawing {
  const known = drawings.get(track);
  if (known && known.catalogue === catalogue) return known;
  const samples: PlanPoint3[] = [];
  const points: PlanPoint3[] = [];
  for (const path of trackPaths(track, catalogue)) {
    const curve = drawnCurve(track, path.id, catalogue);
    if (!curve) continue;
    const count = Math.max(2, Math.ceil(curve.lengthMm() / 10) + 1);
    for (let i = 0; i < count; i += 1) samples.push(toPlan(track, curve.getPoint(i / (count - 1))));
    const segments = Math.max(2, Math.ceil(curve.lengthMm() / 5));
    for (let i = 0; i <= segments; i += 1) points.push(toPlan(track, curve.getPoint(i / segments)));
  }
  const drawing = { catalogue, samples, points, edges: null };
  drawings.set(track, drawing);
  return drawing;
}

function trackSamples(track: PlacedTrack, catalogue: ViewCatalogue): PlanPoint3[] {
  return drawingOf(track, catalogue).samples;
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

function heightIssues(input: DesignInput, samplesOf: (t: PlacedTrack) => PlanPoint3[], out: DesignIssue[]) {
  const { tracks, catalogue, metadata } = input;
  const maxGrade = (metadata?.max_grade ?? 3) / 100;
  const maxChange = (metadata?.max_grade_change ?? 1.5) / 100;
  const byId = new Map(tracks.map((t) => [t.id, t]));
  for (const track of tracks) {
    let steepest = 0;
    for (const path of trackPaths(track, catalogue)) steepest = Math.max(steepest, Math.abs(pathGrade(track, path)));
    if (steepest > maxGrade + LIMIT_EPS) out.push({ kind: 'too_steep', track: track.id, grade: steepest, at: middleOf(samplesOf(track), track) });
  }
  const seen = new Set<string>();
  for (const [a, b] of input.connections) {
    const key = [`${a.track}.${a.port}`, `${b.track}.${b.port}`].sort().join('|');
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
    const ga = gradeAtPort(ta, a.port, catalogue);
    const gb = gradeAtPort(tb, b.port, catalogue);
    if (ga === null || gb === null) continue;
    const change = Math.abs(ga + gb);
    if (change > maxChange + LIMIT_EPS) out.push({ kind: 'grade_change', a, b, change, at: portPlan(ta, a.port, catalogue) });
  }
  clearanceIssues(input, samplesOf, out);
}

function clearanceIssues(input: DesignInput, samplesOf: (t: PlacedTrack) => PlanPoint3[], out: DesignIssue[]) {
  const scale = input.metadata?.scale;
  const size = sleeperLengthMm(scale);
  const required = requiredClearanceMm(scale);
  const connected = connectedPairs(input.connections);
  // Samples in flat arrays and cells as lists of sample indexes: this runs over every sample of
  // the layout on each change.
  let total = 0;
  for (const track of input.tracks) total += samplesOf(track).length;
  const xs = new Float64Array(total);
  const ys = new Float64Array(total);
  const zs = new Float64Array(total);
  const owner = new Int32Array(total);
  const cells = new Map<number, number[]>();
  // Cells as one number: a layout spans far fewer than a million cells a side.
  const cellKey = (cx: number, cy: number) => cx * 2_097_152 + cy;
  let n = 0;
  for (const track of input.tracks) {
    for (const s of samplesOf(track)) {
      xs[n] = s.x;
      ys[n] = s.y;
      zs[n] = s.z;
      owner[n] = track.id;
      const key = cellKey(Math.floor(s.x / size), Math.floor(s.y / size));
      const list = cells.get(key);
      if (list) list.push(n);
      else cells.set(key, [n]);
      n += 1;
    }
  }
  // Most cells hold the samples of one track only, and most neighbours the same one.
  const single = new Map<number[], boolean>();
  const singleTrack = (list: number[]) => {
    let known = single.get(list);
    if (known === undefined) {
      const id = owner[list[0] as number];
      known = list.every((i) => owner[i] === id);
      single.set(list, known);
    }
    return known;
  };
  const best = new Map<string, { d: number; at: number; tracks: [number, number] }>();
  for (const list of cells.values()) {
    const first = list[0] as number;
    const cx = Math.floor((xs[first] as number) / size);
    const cy = Math.floor((ys[first] as number) / size);
    for (let dx = -1; dx <= 1; dx += 1) {
      for (let dy = -1; dy <= 1; dy += 1) {
        const other = cells.get(cellKey(cx + dx, cy + dy));
        if (!other || (singleTrack(list) && singleTrack(other) && owner[first] === owner[other[0] as number])) continue;
        for (const p of list) {
          const tp = owner[p] as number;
          for (const q of other) {
            const tq = owner[q] as number;
            if (tp >= tq) continue;
            const d = Math.abs((zs[p] as number) - (zs[q] as number));
            if (!(d > 2 && d < required)) continue;
            if (Math.hypot((xs[p] as number) - (xs[q] as number), (ys[p] as number) - (ys[q] as number)) >= size) continue;
            const pair = `${tp}:${tq}`;
            if (connected.has(pair)) continue;
            const known = best.get(pair);
            if (!known || d < known.d) best.set(pair, { d, at: (zs[p] as number) >= (zs[q] as number) ? p : q, tracks: [tp, tq] });
          }
        }
      }
    }
  }
  for (const { d, at, tracks } of best.values()) {
    out.push({ kind: 'clearance', tracks, clearance: d, required, at: { x: xs[at] as number, y: ys[at] as number, z: zs[at] as number } });
  }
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
  const samplesOf = (track: PlacedTrack) => trackSamples(track, input.catalogue);
  if (hasHeights(input.tracks)) heightIssues(input, samplesOf, out);
  curveIssues(input, out);
  baseboardIssues(input, out);
  return out;
}
