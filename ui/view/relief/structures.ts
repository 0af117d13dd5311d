// Where a track runs well above the ground or over water a bridge is found, where it runs well
// below, a tunnel; stretches joined end to end make one group, with the choice made for it.
import type { TrackLine, Vec3 } from './corridor';
import { lineEndIndex } from './lineEnds';
import { choiceFor, type StructureChoice, type StructureKind, type StructureSizes } from './reliefOptions';

export interface StructureSample extends Vec3 {
  ground: number;
}

export interface StructureSegment {
  track: number;
  samples: StructureSample[];
  covered: boolean;
  crossed: boolean;
  relief: number;
}

export interface StructureGroup {
  key: string;
  kind: StructureKind;
  tracks: number[];
  segments: StructureSegment[];
  height: number;
  covered: boolean;
  auto: StructureChoice;
}

/** What the classing reads of the ground under a plan point. */
export interface GroundProbe {
  /** The sculpted ground where the relief covers the point, null elsewhere. */
  relief(x: number, y: number): number | null;
  /** The shaped ground shown there (0 off the relief). */
  shaped(x: number, y: number): number;
  /** The highest water surface within a distance, none when dry. */
  water(x: number, y: number, r: number): number | null;
}

type Class = 'bridge' | 'tunnel' | 'level';

interface Run {
  cls: Class;
  start: number;
  end: number;
}

const JOIN_MM = 1.5;

function runsOf(classes: readonly Class[]): Run[] {
  const runs: Run[] = [];
  classes.forEach((cls, i) => {
    const last = runs[runs.length - 1];
    if (last && last.cls === cls) last.end = i;
    else runs.push({ cls, start: i, end: i });
  });
  return runs;
}

function merged(runs: Run[]): Run[] {
  const out: Run[] = [];
  for (const run of runs) {
    const last = out[out.length - 1];
    if (last && last.cls === run.cls) last.end = run.end;
    else out.push({ ...run });
  }
  return out;
}

function lengthBetween(points: readonly Vec3[], from: number, to: number): number {
  let length = 0;
  for (let i = Math.max(0, from) + 1; i <= Math.min(points.length - 1, to); i += 1) {
    const a = points[i - 1] as Vec3;
    const b = points[i] as Vec3;
    length += Math.hypot(b.x - a.x, b.y - a.y);
  }
  return length;
}

/** Runs of one class along a line, short level breaks filled and short stretches levelled. */
export function classRuns(points: readonly Vec3[], classes: readonly Class[], minimumLength: number): Run[] {
  const short = (r: Run) => lengthBetween(points, r.start - 1, r.end + 1) < minimumLength;
  let runs = runsOf(classes);
  runs = merged(runs.map((r, i) => {
    const before = runs[i - 1];
    const after = runs[i + 1];
    return r.cls === 'level' && before && after && before.cls === after.cls && short(r) ? { ...r, cls: before.cls } : r;
  }));
  return merged(runs.map((r) => (r.cls !== 'level' && short(r) ? { ...r, cls: 'level' as const } : r)));
}

function lineSegments(line: TrackLine, probe: GroundProbe, sizes: StructureSizes): { kind: StructureKind; segment: StructureSegment }[] {
  const { points } = line;
  const relief = points.map((p) => probe.relief(p.x, p.y));
  const shaped = points.map((p) => probe.shaped(p.x, p.y));
  const overWater = points.map((p) => {
    const s = probe.water(p.x, p.y, sizes.deckWidth / 2);
    return s !== null && p.z >= s;
  });
  const classes = points.map((p, i): Class => {
    const g = relief[i] ?? 0;
    if (p.z - g > sizes.gap || overWater[i]) return 'bridge';
    if (g - p.z > sizes.gap) return 'tunnel';
    return 'level';
  });
  const out: { kind: StructureKind; segment: StructureSegment }[] = [];
  for (const run of classRuns(points, classes, sizes.minimumLength)) {
    if (run.cls === 'level') continue;
    const beyond: number[] = [];
    for (let i = run.start; i <= run.end; i += 1) {
      const p = points[i] as Vec3;
      const d = p.z - (shaped[i] as number);
      if (run.cls === 'bridge' ? d > sizes.gap || overWater[i] : -d > sizes.gap) beyond.push(i);
    }
    const crossed = beyond.length > 0;
    const from = crossed ? Math.max(0, (beyond[0] as number) - 1) : run.start;
    const to = crossed ? Math.min(points.length - 1, (beyond[beyond.length - 1] as number) + 1) : run.end;
    const samples: StructureSample[] = [];
    let covered = false;
    let reliefGap = 0;
    for (let i = from; i <= to; i += 1) {
      const p = points[i] as Vec3;
      samples.push({ x: p.x, y: p.y, z: p.z, ground: shaped[i] as number });
      if (relief[i] !== null) covered = true;
      reliefGap = Math.max(reliefGap, Math.abs(p.z - (relief[i] ?? 0)));
    }
    out.push({ kind: run.cls, segment: { track: line.track, samples, covered, crossed, relief: reliefGap } });
  }
  return out;
}

export function autoChoice(kind: StructureKind, crossed: boolean, covered: boolean, height: number, sizes: StructureSizes): StructureChoice {
  if (kind === 'tunnel') return crossed ? (covered ? 'Tunnel' : 'None') : 'Cutting';
  if (!crossed) return 'Embankment';
  return height > sizes.viaductHeight ? 'Viaduct' : 'Piers';
}

/** The bridge and tunnel groups of the track lines over the ground. */
export function structureGroups(lines: readonly TrackLine[], probe: GroundProbe, sizes: StructureSizes): StructureGroup[] {
  const found = lines.flatMap((line) => lineSegments(line, probe, sizes));
  // Union of segments of one kind whose ends meet.
  const parent = found.map((_, i) => i);
  const root = (i: number): number => (parent[i] === i ? i : (parent[i] = root(parent[i] as number)));
  const ends = lineEndIndex(found.map((f) => ({ points: f.segment.samples })), JOIN_MM);
  found.forEach((f, i) => {
    const samples = f.segment.samples;
    for (const end of [samples[0], samples[samples.length - 1]]) {
      if (!end) continue;
      for (const ref of ends.near(end)) if (ref.line !== i && found[ref.line]?.kind === f.kind) parent[root(ref.line)] = root(i);
    }
  });
  const byRoot = new Map<number, (typeof found)[number][]>();
  found.forEach((f, i) => {
    const r = root(i);
    byRoot.set(r, [...(byRoot.get(r) ?? []), f]);
  });
  const keys = new Map<string, number>();
  const groups: StructureGroup[] = [];
  for (const members of byRoot.values()) {
    const segments = members.map((m) => m.segment);
    const kind = (members[0] as (typeof members)[number]).kind;
    if (!segments.some((s) => s.crossed || s.relief > sizes.earthwork)) continue;
    const tracks = [...new Set(segments.map((s) => s.track))].sort((a, b) => a - b);
    const text = `${kind}:${tracks.join(',')}`;
    const seen = (keys.get(text) ?? 0) + 1;
    keys.set(text, seen);
    const height = Math.max(...segments.flatMap((s) => s.samples.map((p) => Math.abs(p.z - p.ground))));
    const covered = segments.some((s) => s.covered);
    const crossed = segments.some((s) => s.crossed);
    groups.push({
      key: seen === 1 ? text : `${text}#${seen}`,
      kind,
      tracks,
      segments,
      height,
      covered,
      auto: autoChoice(kind, crossed, covered, height, sizes),
    });
  }
  return groups;
}

/** The choice a segment is built with: its track's stored one when the kind offers it. */
export function segmentChoice(group: StructureGroup, segment: StructureSegment, stored: Readonly<Record<string, unknown>> | null): StructureChoice {
  return choiceFor(group.kind, stored?.[String(segment.track)]) ?? group.auto;
}

/** Whether a choice builds anything (a deck or portals). */
export const builds = (kind: StructureKind, choice: StructureChoice) =>
  kind === 'bridge' ? choice === 'Piers' || choice === 'Viaduct' : choice === 'Tunnel';
