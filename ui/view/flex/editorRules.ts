// The flexible-track editor's rules besides the node operations: the track's frame, the ports an
// end may snap to, the free end dragged along an arc, the radius presets and the radius label.
import type { PlanPoint } from '../geometry';
import { SCENE_PER_MM } from '../scene';
import type { FlexSide, RadiusPreset } from '../../state/flexShape';
import type { SnapTarget } from './flexPath';
import { MAX_SWEEP } from './radiusShape';

const DEG = Math.PI / 180;
const TURN = 2 * Math.PI;

export interface TrackFrame {
  position: PlanPoint;
  /** Degrees, as the track stores it. */
  rotation: number;
}

/** A world point (scene units) in the track's own frame, in mm. */
export function worldToTrack(frame: TrackFrame, world: PlanPoint): PlanPoint {
  const x = world.x / SCENE_PER_MM - frame.position.x;
  const y = world.y / SCENE_PER_MM - frame.position.y;
  const r = -frame.rotation * DEG;
  return { x: x * Math.cos(r) - y * Math.sin(r), y: x * Math.sin(r) + y * Math.cos(r) };
}

/** The free ports of the other tracks as snap targets in this track's frame. */
export function snapTargets<Ref extends { track: number }>(
  frame: TrackFrame & { id: number },
  free: readonly { pr: Ref; worldPos: PlanPoint; worldRot: number }[],
): SnapTarget<Ref>[] {
  return free
    .filter((f) => f.pr.track !== frame.id)
    .map((f) => ({ ref: f.pr, position: worldToTrack(frame, f.worldPos), heading: f.worldRot - frame.rotation * DEG }));
}

export interface FreeEndArc {
  sweep: number;
  tail: number;
  side: FlexSide;
}

/**
 * The arc from the fixed end whose tangent runs through the pointer, with the straight rest up to
 * it. The sweep winds on past a half turn rather than jumping back; before a half turn, a pointer
 * on the other side turns the arc the other way.
 */
export function freeEndArc(
  start: PlanPoint,
  heading: number,
  radius: number,
  side: FlexSide,
  previousSweep: number,
  pointer: PlanPoint,
  nominal: number,
): FreeEndArc {
  const dx = pointer.x - start.x;
  const dy = pointer.y - start.y;
  const c = dx * Math.cos(heading) + dy * Math.sin(heading);
  const f = -dx * Math.sin(heading) + dy * Math.cos(heading);
  let way = side;
  let previous = previousSweep;
  if (previous < Math.PI && f * (way === 'left' ? 1 : -1) < 0) {
    way = way === 'left' ? 'right' : 'left';
    previous = 0;
  }
  const m = f * (way === 'left' ? 1 : -1);
  const x = Math.hypot(c, m - radius);
  const w = x > radius ? Math.sqrt(x * x - radius * radius) : 0;
  let sweep = Math.atan2(m - radius, c) + Math.PI / 2 - Math.atan2(w, radius);
  sweep += TURN * Math.round((previous - sweep) / TURN);
  while (sweep < 0) sweep += TURN;
  if (previous < Math.PI && sweep > 1.5 * Math.PI) sweep = 0;
  let tail = sweep === 0 ? Math.max(0, c) : w;
  const most = Math.min(nominal / radius, MAX_SWEEP);
  if (sweep > most) {
    sweep = most;
    tail = 0;
  } else {
    tail = Math.min(tail, Math.max(0, nominal - radius * sweep));
  }
  return { sweep, tail, side: way };
}

export interface PresetPiece {
  label?: string;
  vendor?: unknown;
  scale?: unknown;
  track_type?: string;
  paths?: number[];
}

const R_NAME = /\bR\d+[a-z]?\b/;

/**
 * The radii of the fixed one-path pieces of the same maker and scale: one per radius to 0.1 mm,
 * named by the first piece of it whose label carries a name such as "R2", in ascending order.
 */
export function radiusPresets(
  piece: { vendor?: unknown; scale?: unknown },
  pieces: readonly PresetPiece[],
  radiusOf: (piece: PresetPiece) => number | null,
): RadiusPreset[] {
  const byRadius = new Map<number, RadiusPreset>();
  for (const other of pieces) {
    if (other.track_type !== 'Fixed' || (other.paths?.length ?? 0) !== 1) continue;
    if (other.vendor !== piece.vendor || other.scale !== piece.scale) continue;
    const radius = radiusOf(other);
    if (radius === null || !Number.isFinite(radius)) continue;
    const key = Math.round(radius * 10) / 10;
    const name = R_NAME.exec(other.label ?? '')?.[0] ?? null;
    const known = byRadius.get(key);
    if (!known) byRadius.set(key, { radius: key, name });
    else if (known.name === null && name !== null) known.name = name;
  }
  return [...byRadius.values()].sort((a, b) => a.radius - b.radius);
}

export interface LabelInput {
  /** The tightest radius along the track, mm. */
  tightest: number;
  unit: 'mm' | 'in';
  /** The radius and extent asked for, when one is set. */
  radius: number | null;
  extent: number | null;
  extentUnit: 'deg' | 'length';
  /** The track's length, and the part of it that is arc (mm). */
  length: number;
  arcLength: number;
  format: (mm: number, decimals: number) => string;
  straightAfter: (length: string, unit: string) => string;
}

/** The radius label's text: "R 450 mm", then the extent and the straight rest of a set radius. */
export function radiusLabel(input: LabelInput): string {
  const { unit, format } = input;
  let text = `R ${format(input.tightest, unit === 'in' ? 1 : 0)} ${unit}`;
  if (input.radius !== null && input.extent !== null) {
    text += ' · ';
    text += input.extentUnit === 'deg' ? `${(Math.round(input.extent * 10) / 10).toString()}°` : `${format(input.extent, unit === 'in' ? 1 : 0)} ${unit}`;
  }
  const rest = input.length - input.arcLength;
  if (input.radius !== null && rest >= 1) text += ` ${input.straightAfter(format(rest, unit === 'in' ? 1 : 0), unit)}`;
  return text;
}

/** The mean of the ports' altitudes, mm: the editor is drawn at that height. */
export function meanAltitude(altitudes: Record<string, number> | null | undefined, ports: readonly number[]): number {
  if (ports.length === 0) return 0;
  return ports.reduce((sum, port) => sum + (altitudes?.[String(port)] ?? 0), 0) / ports.length;
}

export interface MovedStart {
  start: PlanPoint;
  heading: number;
  sweep: number;
  tail: number;
}

/**
 * The fixed end dragged with a radius set, unsnapped: the arc keeps its sweep and starts at the
 * pointer, turned so that the arc and its straight rest end at the other end. An other end nearer
 * than the arc's chord takes a smaller arc through it, without a rest.
 */
export function fixedEndArc(pointer: PlanPoint, other: PlanPoint, radius: number, side: FlexSide, sweep: number, nominal: number): MovedStart {
  const d = Math.hypot(other.x - pointer.x, other.y - pointer.y);
  const chord = 2 * radius * Math.sin(Math.min(sweep, 2 * Math.PI) / 2);
  let s = sweep;
  let tail: number;
  if (d < Math.abs(chord) || sweep >= 2 * Math.PI) {
    s = 2 * Math.asin(Math.min(1, d / (2 * radius)));
    tail = 0;
  } else {
    const along = radius * Math.sin(s);
    tail = -along + Math.sqrt(Math.max(0, along * along - chord * chord + d * d));
  }
  tail = Math.max(0, Math.min(tail, nominal - radius * s));
  const turn = side === 'left' ? 1 : -1;
  const vx = radius * Math.sin(s) + tail * Math.cos(s);
  const vy = turn * (radius * (1 - Math.cos(s)) + tail * Math.sin(s));
  const heading = Math.atan2(other.y - pointer.y, other.x - pointer.x) - Math.atan2(vy, vx);
  return { start: pointer, heading, sweep: s, tail };
}
