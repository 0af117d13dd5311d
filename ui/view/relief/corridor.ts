// The corridor: for every relief cell, how low and how high the shown ground may lie so that the
// tracks rest on it, with banks of a fixed slope around them and portals where they go under.
// Tracks too far above or below the ground are left to bridges and tunnels.
import { heightAt, type TerrainGrid } from '../terrain/terrainGrid';
import { lineEndIndex, type EndIndex } from './lineEnds';
import { rangeTable, type RangeTable } from './rangeTable';
import type { ReliefOptions } from './reliefOptions';

export interface Vec3 {
  x: number;
  y: number;
  z: number;
}

/** One track's line in plan millimetres at the rails' foot, with the track's stored choice. */
export interface TrackLine {
  track: number;
  choice: string | null;
  points: Vec3[];
}

export interface Opening {
  offset: number;
  halfOpening: number;
}

export interface Mouth {
  x: number;
  y: number;
  z: number;
  /** Pointing out of the tunnel (radians). */
  angle: number;
  top: number;
  halfOpening: number;
  openings: Opening[];
}

export const HANDLED = 0;
export const LEFT_ABOVE = 1;
export const LEFT_UNDER = 2;

export interface Corridor {
  low: Float32Array;
  high: Float32Array;
  lowSlack: Float32Array;
  highSlack: Float32Array;
  mouths: Mouth[];
  rounding: number;
  /** Per line, per sample: handled, left above the ground or left under it. */
  leftOut: Uint8Array[];
  /** Per row, the first and last column whose bounds may be set (none when first > last). */
  firstCol: Int32Array;
  lastCol: Int32Array;
}

export interface SampleFlags {
  embankment: boolean;
  cutting: boolean;
  status: number;
}

/**
 * Whether the ground may be raised (embankment) or lowered (cutting) to a sample lying `d` below
 * the ground (null: no ground under it), and whether it is left for a structure.
 */
export function sampleFlags(d: number | null, free: boolean, choice: string | null, o: ReliefOptions): SampleFlags {
  if (d === null) return { embankment: false, cutting: false, status: LEFT_ABOVE };
  const above = -d;
  const forced = o.forcedDifference;
  let embankment: boolean;
  let cutting: boolean;
  if (free) {
    cutting = !(d > forced);
    embankment = !(above > forced);
  } else if (above > o.maxDifference) {
    cutting = true;
    embankment = !(above > forced);
  } else if (d > o.maxDifference) {
    embankment = true;
    cutting = !(d > forced);
  } else {
    embankment = true;
    cutting = true;
  }
  if (choice === 'Embankment') embankment = true;
  if (choice === 'Cutting') cutting = true;
  if (choice === 'Tunnel' && d > forced) cutting = false;
  if ((choice === 'Piers' || choice === 'Viaduct') && above > forced) embankment = false;
  let status = HANDLED;
  if (!(embankment && cutting)) {
    if (d > forced && !cutting) status = LEFT_UNDER;
    else if (above > forced && !embankment) status = LEFT_ABOVE;
  }
  return { embankment, cutting, status };
}

/** A bank's rise at a distance beyond the track's edge, with the shoulder rounded over `rounding`. */
export function ramp(x: number, rounding: number): number {
  const half = rounding / 2;
  if (x >= half) return x;
  if (x <= -half) return 0;
  return (x + half) ** 2 / (2 * rounding);
}

/** Smooth minimum of a and b over k (a plain minimum when k is not positive). */
export function smoothMin(a: number, b: number, k: number): number {
  if (!(k > 0)) return Math.min(a, b);
  const t = Math.max(k - Math.abs(a - b), 0) / k;
  return Math.min(a, b) - t * t * (k / 4);
}

export const smoothMax = (a: number, b: number, k: number) => -smoothMin(-a, -b, k);

/** Plan half-plane: cells with (cell − p)·n > 0 lie beyond it. */
interface Cut {
  px: number;
  py: number;
  nx: number;
  ny: number;
}

const JOIN_MM = 1.5;

function cellIndexAt(grid: TerrainGrid, x: number, y: number): number {
  const c = Math.round((x - grid.x0) / grid.cell);
  const r = Math.round((y - grid.y0) / grid.cell);
  if (c < 0 || r < 0 || c >= grid.cols || r >= grid.rows) return -1;
  return r * grid.cols + c;
}

/** The ground under a plan point, none off the relief, outside the baseboard or under water. */
export function groundUnder(grid: TerrainGrid, blocked: Uint8Array | null, x: number, y: number): number | null {
  const i = cellIndexAt(grid, x, y);
  if (i < 0 || (grid.inside && !grid.inside[i]) || (blocked && blocked[i])) return null;
  return heightAt(grid, x, y);
}

interface LineFlags {
  flags: SampleFlags[];
  /** Per sample, the cuts of its embankment run and of its cutting run. */
  cuts: { embankment: Cut[]; cutting: Cut[] }[];
}

const towards = (from: Vec3, to: Vec3): Cut => ({ px: from.x, py: from.y, nx: to.x - from.x, ny: to.y - from.y });

/** The end of another line joined to a line's end, with the sample next to it on that line. */
function joinedEnd(lines: readonly TrackLine[], ends: EndIndex, self: number, end: Vec3): { line: number; index: number; next: Vec3 } | null {
  for (const ref of ends.near(end)) {
    if (ref.line === self) continue;
    const points = (lines[ref.line] as TrackLine).points;
    return { ...ref, next: points[ref.index === 0 ? 1 : ref.index - 1] as Vec3 };
  }
  return null;
}

type FlagName = 'embankment' | 'cutting';

/** Per sample of each line, the first and last index of its run of samples carrying the flag. */
function flagRuns(all: LineFlags[], which: FlagName): ({ start: number; end: number } | null)[][] {
  return all.map((line) => {
    const runs: ({ start: number; end: number } | null)[] = line.flags.map(() => null);
    let i = 0;
    while (i < line.flags.length) {
      if (!(line.flags[i] as SampleFlags)[which]) {
        i += 1;
        continue;
      }
      const run = { start: i, end: i };
      while (run.end + 1 < line.flags.length && (line.flags[run.end + 1] as SampleFlags)[which]) run.end += 1;
      for (let k = run.start; k <= run.end; k += 1) runs[k] = run;
      i = run.end + 1;
    }
    return runs;
  });
}

const MAX_FOLLOWED_LINES = 8;

function runCuts(lines: readonly TrackLine[], ends: EndIndex, all: LineFlags[], which: FlagName) {
  const runs = flagRuns(all, which);
  // Where a run stops at `index` with `outside` the next sample beyond it: facing that sample,
  // or at a line's end, facing the joined line's next sample; a joined line that carries the
  // flag on takes the run to the far end of its own run.
  const cutAt = (l: number, index: number, outside: number, followed: number): Cut | null => {
    const points = (lines[l] as TrackLine).points;
    if (outside >= 0 && outside < points.length) return towards(points[index] as Vec3, points[outside] as Vec3);
    const joined = joinedEnd(lines, ends, l, points[index] as Vec3);
    if (!joined) return null;
    const run = runs[joined.line]?.[joined.index];
    if (!run) return towards(points[index] as Vec3, joined.next);
    if (followed >= MAX_FOLLOWED_LINES) return null;
    return joined.index === 0 ? cutAt(joined.line, run.end, run.end + 1, followed + 1) : cutAt(joined.line, run.start, run.start - 1, followed + 1);
  };
  all.forEach((line, l) => {
    const seen = new Set<{ start: number; end: number }>();
    for (const run of runs[l] ?? []) {
      if (!run || seen.has(run)) continue;
      seen.add(run);
      const cuts = [cutAt(l, run.start, run.start - 1, 0), cutAt(l, run.end, run.end + 1, 0)].filter((c): c is Cut => c !== null);
      for (let k = run.start; k <= run.end; k += 1) (line.cuts[k] as LineFlags['cuts'][number])[which] = cuts;
    }
  });
}

function beyond(cuts: readonly Cut[], x: number, y: number): boolean {
  for (let k = 0; k < cuts.length; k += 1) {
    const c = cuts[k] as Cut;
    if ((x - c.px) * c.nx + (y - c.py) * c.ny > 0) return true;
  }
  return false;
}

function bankRadius(p: Vec3, f: SampleFlags, ranges: RangeTable, o: ReliefOptions): number {
  let r = o.halfWidth + o.maxDifference * o.bankRun;
  for (let i = 0; i < 8; i += 1) {
    ranges.extremesIn(p.x - r, p.y - r, p.x + r, p.y + r);
    const high = f.cutting ? ranges.highest - p.z : 0;
    const low = f.embankment ? p.z - ranges.lowest : 0;
    const next = o.halfWidth + Math.max(high, low, 0) * o.bankRun;
    const grows = next > r;
    r = next;
    if (!grows) break;
  }
  return r + o.rounding;
}

/**
 * The cuts that some point within `radius` of (x, y) may lie beyond; the others, whose line
 * passes farther away on the near side, cannot cut anything there.
 */
function reaching(cuts: readonly Cut[], x: number, y: number, radius: number): readonly Cut[] {
  let out: Cut[] | null = null;
  for (let k = 0; k < cuts.length; k += 1) {
    const c = cuts[k] as Cut;
    const far = (x - c.px) * c.nx + (y - c.py) * c.ny + radius * Math.hypot(c.nx, c.ny) < 0;
    if (far && !out) out = cuts.slice(0, k);
    else if (!far && out) out.push(c);
  }
  return out ?? cuts;
}

interface Bounds {
  low: Float32Array;
  high: Float32Array;
  lowSlack: Float32Array;
  highSlack: Float32Array;
  firstCol: Int32Array;
  lastCol: Int32Array;
}

/** Widens the rows' reached columns over a rectangle of cells. */
function reach(b: Bounds, c0: number, c1: number, r0: number, r1: number) {
  if (c0 > c1) return;
  for (let r = r0; r <= r1; r += 1) {
    if (c0 < (b.firstCol[r] as number)) b.firstCol[r] = c0;
    if (c1 > (b.lastCol[r] as number)) b.lastCol[r] = c1;
  }
}

/** Visits the cells within `radius` of a plan point: (index, cell x, cell y, distance). */
function eachCellNear(grid: TerrainGrid, x: number, y: number, radius: number, visit: (i: number, cx: number, cy: number, d: number) => void) {
  const c0 = Math.max(0, Math.ceil((x - radius - grid.x0) / grid.cell));
  const c1 = Math.min(grid.cols - 1, Math.floor((x + radius - grid.x0) / grid.cell));
  const r0 = Math.max(0, Math.ceil((y - radius - grid.y0) / grid.cell));
  const r1 = Math.min(grid.rows - 1, Math.floor((y + radius - grid.y0) / grid.cell));
  for (let r = r0; r <= r1; r += 1) {
    const cy = grid.y0 + r * grid.cell;
    for (let c = c0; c <= c1; c += 1) {
      const cx = grid.x0 + c * grid.cell;
      const d = Math.hypot(cx - x, cy - y);
      if (d <= radius) visit(r * grid.cols + c, cx, cy, d);
    }
  }
}

function lineBounds(grid: TerrainGrid, blocked: Uint8Array | null, line: TrackLine, flags: LineFlags, ranges: RangeTable, o: ReliefOptions, b: Bounds) {
  const forcedE = line.choice === 'Embankment';
  const forcedC = line.choice === 'Cutting';
  const { low, high, lowSlack, highSlack, firstCol, lastCol } = b;
  const { cols, rows, cell, x0, y0, inside, free } = grid;
  const { halfWidth, rounding, bankRun } = o;
  const half = rounding / 2;
  const masked = blocked !== null || inside !== null;
  const points = line.points;
  // The hottest loop of the view's relief: written out by hand, without closures, each row
  // walked only over the columns its disc can reach.
  for (let k = 0; k < points.length; k += 1) {
    const f = flags.flags[k] as SampleFlags;
    if (!f.embankment && !f.cutting) continue;
    const p = points[k] as Vec3;
    const px = p.x;
    const py = p.y;
    const pz = p.z;
    const cuts = flags.cuts[k] as LineFlags['cuts'][number];
    const radius = bankRadius(p, f, ranges, o);
    const c0 = Math.max(0, Math.ceil((px - radius - x0) / cell));
    const c1 = Math.min(cols - 1, Math.floor((px + radius - x0) / cell));
    const r0 = Math.max(0, Math.ceil((py - radius - y0) / cell));
    const r1 = Math.min(rows - 1, Math.floor((py + radius - y0) / cell));
    const r2 = radius * radius;
    const cutsE = reaching(cuts.embankment, px, py, radius + cell);
    const cutsC = reaching(cuts.cutting, px, py, radius + cell);
    // Most samples lie far from the ends of their runs: no cut to test per cell.
    const plain = cutsE.length === 0 && cutsC.length === 0;
    const embankment = f.embankment;
    const cutting = f.cutting;
    for (let r = r0; r <= r1; r += 1) {
      const cy = y0 + r * cell;
      const dy = cy - py;
      const rest = r2 - dy * dy;
      if (rest < 0) continue;
      // One cell of margin either side: the disc test below stays the one that decides.
      const w = Math.sqrt(rest);
      const ca = Math.max(c0, Math.ceil((px - w - x0) / cell) - 1);
      const cb = Math.min(c1, Math.floor((px + w - x0) / cell) + 1);
      if (ca > cb) continue;
      if (ca < (firstCol[r] as number)) firstCol[r] = ca;
      if (cb > (lastCol[r] as number)) lastCol[r] = cb;
      const rowStart = r * cols;
      if (plain) {
        // No run's end within reach: the common case, kept lean.
        for (let c = ca; c <= cb; c += 1) {
          const dx = x0 + c * cell - px;
          const d2 = dx * dx + dy * dy;
          if (d2 > r2) continue;
          const i = rowStart + c;
          if (masked && ((blocked !== null && blocked[i]) || (inside !== null && !inside[i]))) continue;
          let e = embankment;
          let ct = cutting;
          if (free[i] === 1) {
            e = forcedE;
            ct = forcedC;
            if (!e && !ct) continue;
          }
          const x = Math.sqrt(d2) - halfWidth;
          // (x + half) squared by hand: the power operator is a call here, and the same number.
          const bank = (x >= half ? x : x <= -half ? 0 : ((x + half) * (x + half)) / (2 * rounding)) / bankRun;
          if (e && pz - bank > (low[i] as number)) {
            low[i] = pz - bank;
            lowSlack[i] = bank;
          }
          if (ct && pz + bank < (high[i] as number)) {
            high[i] = pz + bank;
            highSlack[i] = bank;
          }
        }
        continue;
      }
      for (let c = ca; c <= cb; c += 1) {
        const cx = x0 + c * cell;
        const dx = cx - px;
        const d2 = dx * dx + dy * dy;
        if (d2 > r2) continue;
        const i = rowStart + c;
        if ((blocked !== null && blocked[i]) || (inside !== null && !inside[i])) continue;
        const isFree = free[i] === 1;
        const e = (isFree ? forcedE : embankment) && !(cutsE.length > 0 && beyond(cutsE, cx, cy));
        const ct = (isFree ? forcedC : cutting) && !(cutsC.length > 0 && beyond(cutsC, cx, cy));
        if (!e && !ct) continue;
        const x = Math.sqrt(d2) - halfWidth;
        const bank = (x >= half ? x : x <= -half ? 0 : ((x + half) * (x + half)) / (2 * rounding)) / bankRun;
        if (e && pz - bank > (low[i] as number)) {
          low[i] = pz - bank;
          lowSlack[i] = bank;
        }
        if (ct && pz + bank < (high[i] as number)) {
          high[i] = pz + bank;
          highSlack[i] = bank;
        }
      }
    }
  }
}

/** Portal candidates of a line: where it goes under the ground and comes out again. */
function lineMouths(grid: TerrainGrid, blocked: Uint8Array | null, lines: readonly TrackLine[], ends: EndIndex, l: number, statuses: readonly Uint8Array[], o: ReliefOptions): Mouth[] {
  const status = statuses[l] as Uint8Array;
  const line = lines[l] as TrackLine;
  if (line.choice === 'None') return [];
  const points = line.points;
  const n = points.length;
  const out: Mouth[] = [];
  const depth = o.mouth.recess + 2 * o.cell * Math.SQRT2;
  const candidate = (at: Vec3, toward: Vec3) => {
    const angle = Math.atan2(toward.y - at.y, toward.x - at.x);
    const inside = groundUnder(grid, blocked, at.x - Math.cos(angle) * depth, at.y - Math.sin(angle) * depth);
    const { opening, frame, leastFrame, halfOpening } = o.mouth;
    const top = Math.min(opening + frame, Math.max(opening + leastFrame, (inside ?? at.z) - at.z));
    out.push({ x: at.x, y: at.y, z: at.z, angle, top, halfOpening, openings: [{ offset: 0, halfOpening }] });
  };
  for (let i = 1; i < n; i += 1) {
    if (status[i - 1] === HANDLED && status[i] === LEFT_UNDER) candidate(points[i - 1] as Vec3, pointAway(points[i - 1] as Vec3, points[i] as Vec3));
    if (status[i - 1] === LEFT_UNDER && status[i] === HANDLED) candidate(points[i] as Vec3, pointAway(points[i] as Vec3, points[i - 1] as Vec3));
  }
  for (const [index, inner] of [[0, 1], [n - 1, n - 2]] as const) {
    if (n < 2 || status[index] !== HANDLED) continue;
    const joined = joinedEnd(lines, ends, l, points[index] as Vec3);
    if (joined && statuses[joined.line]?.[joined.index] === LEFT_UNDER) candidate(points[index] as Vec3, points[inner] as Vec3);
  }
  return out;
}

/** A point one step from `at` on the side opposite `from`. */
const pointAway = (at: Vec3, from: Vec3): Vec3 => ({ x: 2 * at.x - from.x, y: 2 * at.y - from.y, z: at.z });

const angleBetween = (a: number, b: number) => Math.abs(Math.atan2(Math.sin(a - b), Math.cos(a - b)));

/** The portal both become when `b` lies close enough beside `a`, else null. */
function joinedPair(a: Mouth, b: Mouth, o: ReliefOptions): Mouth | null {
  const { recess, frame } = o.mouth;
  const sideways = 2 * frame + 2 * o.cell * Math.SQRT2;
  const reachAlong = recess + 2 * frame;
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  // Every opening lies within its portal's half opening, so the gap is at least the sideways
  // distance less both halves: portals farther apart than this (and a millimetre for the
  // rounding) cannot join, whatever their angle.
  const reachSide = sideways + a.halfOpening + b.halfOpening + 1;
  if (dx * dx + dy * dy >= reachAlong * reachAlong + reachSide * reachSide) return null;
  if (angleBetween(a.angle, b.angle) > Math.PI / 6) return null;
  const mean = Math.atan2(Math.sin(a.angle) + Math.sin(b.angle), Math.cos(a.angle) + Math.cos(b.angle));
  const along = dx * Math.cos(mean) + dy * Math.sin(mean);
  const side = -dx * Math.sin(mean) + dy * Math.cos(mean);
  if (Math.abs(along) > reachAlong) return null;
  const spans = (m: Mouth, shift: number) => m.openings.map((op) => [shift + op.offset - op.halfOpening, shift + op.offset + op.halfOpening] as const);
  const sa = spans(a, 0);
  const sb = spans(b, side);
  const gap = Math.min(...sa.flatMap(([a0, a1]) => sb.map(([b0, b1]) => Math.max(0, b0 - a1, a0 - b1))));
  if (gap >= sideways) return null;
  return joinMouths(a, b, mean, side, [...sa, ...sb], frame);
}

/**
 * Portals close enough side by side become one with all their openings: the first pair in list
 * order joins, then the search goes on as from the start. Only pairs with the new portal can join
 * before it (the others were found apart already), so the search resumes there instead of at the
 * first pair, and a layout's hundreds of portals merge in about the square of their number.
 */
export function mergeMouths(mouths: Mouth[], o: ReliefOptions): Mouth[] {
  const list = mouths.map((m) => ({ ...m, openings: [...m.openings] }));
  let i = 0;
  while (i < list.length) {
    let j = i + 1;
    let joined: Mouth | null = null;
    for (; j < list.length && !joined; j += 1) joined = joinedPair(list[i] as Mouth, list[j] as Mouth, o);
    if (!joined) {
      i += 1;
      continue;
    }
    list.splice(j - 1, 1);
    list[i] = joined;
    // The new portal at i: an earlier one may join it now, which makes that one the new portal.
    for (let k = 0; k < i; k += 1) {
      const earlier = joinedPair(list[k] as Mouth, list[i] as Mouth, o);
      if (!earlier) continue;
      list.splice(i, 1);
      list[k] = earlier;
      i = k;
      k = -1;
    }
  }
  return list;
}

export function joinMouths(a: Mouth, b: Mouth, angle: number, side: number, spans: (readonly [number, number])[], frame: number): Mouth {
  const centre = side / 2;
  spans.sort((p, q) => p[0] - q[0]);
  const joined: [number, number][] = [];
  for (const [s0, s1] of spans) {
    const last = joined[joined.length - 1];
    if (last && s0 - last[1] < frame) last[1] = Math.max(last[1], s1);
    else joined.push([s0, s1]);
  }
  const openings = joined.map(([s0, s1]) => ({ offset: (s0 + s1) / 2 - centre, halfOpening: (s1 - s0) / 2 }));
  const extent = Math.max(...openings.map((op) => Math.abs(op.offset) + op.halfOpening));
  return {
    x: (a.x + b.x) / 2,
    y: (a.y + b.y) / 2,
    z: Math.min(a.z, b.z),
    angle,
    top: Math.max(a.top, b.top),
    halfOpening: extent,
    openings,
  };
}

/** Digs the way in front of a portal and in its openings, and holds the ground up behind it. */
function carveMouth(grid: TerrainGrid, blocked: Uint8Array | null, m: Mouth, o: ReliefOptions, b: Bounds) {
  const diagonal = o.cell * Math.SQRT2;
  const depth = o.mouth.recess + 2 * diagonal;
  const outer = m.halfOpening + o.mouth.frame;
  const dx = Math.cos(m.angle);
  const dy = Math.sin(m.angle);
  const radius = Math.hypot(outer, depth) + m.top * o.bankRun + o.cell;
  reach(
    b,
    Math.max(0, Math.ceil((m.x - radius - grid.x0) / grid.cell)),
    Math.min(grid.cols - 1, Math.floor((m.x + radius - grid.x0) / grid.cell)),
    Math.max(0, Math.ceil((m.y - radius - grid.y0) / grid.cell)),
    Math.min(grid.rows - 1, Math.floor((m.y + radius - grid.y0) / grid.cell)),
  );
  eachCellNear(grid, m.x, m.y, radius, (i, cx, cy) => {
    if ((blocked && blocked[i]) || (grid.inside && !grid.inside[i])) return;
    const u = (cx - m.x) * dx + (cy - m.y) * dy;
    const v = -(cx - m.x) * dy + (cy - m.y) * dx;
    const sideBank = Math.min(...m.openings.map((op) => Math.max(0, Math.abs(v - op.offset) - (op.halfOpening + diagonal))));
    const inFront = u >= 0 && u <= depth + o.cell;
    const inOpening = u < 0 && u >= -o.mouth.recess && sideBank === 0;
    if (inFront || inOpening) {
      const bank = sideBank / o.bankRun;
      if (m.z + bank < (b.high[i] as number)) {
        b.high[i] = m.z + bank;
        b.highSlack[i] = bank;
      }
    }
    if (u < 0) {
      const distance = Math.hypot(Math.max(0, Math.abs(v) - outer), Math.max(0, -u - depth));
      const hold = m.z + m.top - distance / o.bankRun;
      if (hold > (b.low[i] as number)) {
        b.low[i] = hold;
        b.lowSlack[i] = Infinity;
      }
    }
  });
}

/** Bounds with nothing set: those of `reuse` (a corridor no longer used) cleared where it reached, else new ones. */
function clearBounds(grid: TerrainGrid, reuse: Corridor | null): Bounds {
  const count = grid.cols * grid.rows;
  if (!reuse || reuse.low.length !== count || reuse.firstCol.length !== grid.rows) {
    return {
      low: new Float32Array(count).fill(-Infinity),
      high: new Float32Array(count).fill(Infinity),
      lowSlack: new Float32Array(count),
      highSlack: new Float32Array(count),
      firstCol: new Int32Array(grid.rows).fill(grid.cols),
      lastCol: new Int32Array(grid.rows).fill(-1),
    };
  }
  const { low, high, lowSlack, highSlack, firstCol, lastCol } = reuse;
  for (let r = 0; r < grid.rows; r += 1) {
    const first = firstCol[r] as number;
    const last = lastCol[r] as number;
    if (first > last) continue;
    const from = r * grid.cols + first;
    const to = r * grid.cols + last + 1;
    low.fill(-Infinity, from, to);
    high.fill(Infinity, from, to);
    lowSlack.fill(0, from, to);
    highSlack.fill(0, from, to);
    firstCol[r] = grid.cols;
    lastCol[r] = -1;
  }
  return { low, high, lowSlack, highSlack, firstCol, lastCol };
}

/**
 * The corridor of a relief (its heights as the ground to shape) for the track lines; cells
 * marked in `blocked` are under water: the tracks there have no ground and the cells keep theirs.
 * `reuse`, a corridor of the same relief that is no longer read, lends its arrays.
 */
export function corridor(grid: TerrainGrid, lines: readonly TrackLine[], o: ReliefOptions, blocked: Uint8Array | null = null, reuse: Corridor | null = null): Corridor {
  const b = clearBounds(grid, reuse);
  const all: LineFlags[] = lines.map((line) => {
    const flags = line.points.map((p) => {
      const g = groundUnder(grid, blocked, p.x, p.y);
      const i = cellIndexAt(grid, p.x, p.y);
      return sampleFlags(g === null ? null : g - p.z, i >= 0 && grid.free[i] === 1, line.choice, o);
    });
    return { flags, cuts: flags.map(() => ({ embankment: [], cutting: [] })) };
  });
  const ends = lineEndIndex(lines, JOIN_MM);
  runCuts(lines, ends, all, 'embankment');
  runCuts(lines, ends, all, 'cutting');
  const ranges = rangeTable(grid);
  lines.forEach((line, l) => lineBounds(grid, blocked, line, all[l] as LineFlags, ranges, o, b));
  for (let r = 0; r < grid.rows; r += 1) {
    for (let i = r * grid.cols + (b.firstCol[r] as number), end = r * grid.cols + (b.lastCol[r] as number); i <= end; i += 1) {
      if ((b.low[i] as number) - (b.high[i] as number) > o.forcedDifference && b.lowSlack[i] === b.highSlack[i]) b.low[i] = b.high[i] as number;
    }
  }
  const leftOut = all.map((line) => Uint8Array.from(line.flags, (f) => f.status));
  const candidates = lines.flatMap((_, l) => lineMouths(grid, blocked, lines, ends, l, leftOut, o));
  const mouths = mergeMouths(candidates, o);
  for (const m of mouths) carveMouth(grid, blocked, m, o, b);
  return { ...b, mouths, rounding: o.topRounding / o.bankRun, leftOut };
}

/** The shown height of a cell: its height kept softly within the corridor's bounds. */
export function effectiveHeight(h: number, low: number, high: number, lowSlack: number, highSlack: number, rounding: number): number {
  if (low > high) {
    if (lowSlack < highSlack) return low;
    if (highSlack < lowSlack) return high;
    return (low + high) / 2;
  }
  if (!(rounding > 0)) return Math.min(high, Math.max(low, h));
  let out = high === Infinity ? h : smoothMin(h, high, Math.min(rounding, highSlack));
  if (low !== -Infinity) out = smoothMax(out, low, Math.min(rounding, lowSlack));
  return out;
}
