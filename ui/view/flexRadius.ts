// The tightest radius along a flexible track's nodes, for the shaping tools' warning.
import type { FlexNode, PlanPoint } from './geometry';

const SAMPLES_PER_SEGMENT = 65;

/** The point at parameter t of a cubic Bezier. */
export function bezier(p0: PlanPoint, p1: PlanPoint, p2: PlanPoint, p3: PlanPoint, t: number): PlanPoint {
  const s = 1 - t;
  const a = s * s * s;
  const b = 3 * s * s * t;
  const c = 3 * s * t * t;
  const d = t * t * t;
  return { x: a * p0.x + b * p1.x + c * p2.x + d * p3.x, y: a * p0.y + b * p1.y + c * p2.y + d * p3.y };
}

interface Segment {
  p0: PlanPoint;
  p1: PlanPoint;
  p2: PlanPoint;
  p3: PlanPoint;
}

interface Sample {
  segment: number;
  t: number;
  length: number;
}

function segmentsOf(nodes: FlexNode[]): Segment[] {
  const segments: Segment[] = [];
  for (let i = 0; i + 1 < nodes.length; i += 1) {
    const a = nodes[i] as FlexNode;
    const b = nodes[i + 1] as FlexNode;
    segments.push({ p0: a.position, p1: a.right_handle ?? a.position, p2: b.left_handle ?? b.position, p3: b.position });
  }
  return segments;
}

const pointOf = (s: Segment, t: number) => bezier(s.p0, s.p1, s.p2, s.p3, t);

/** The cumulative length table: 65 samples per segment, each with its segment and parameter. */
function lengthTable(segments: Segment[]): Sample[] {
  const samples: Sample[] = [];
  let length = 0;
  segments.forEach((segment, index) => {
    let previous = pointOf(segment, 0);
    if (index === 0) samples.push({ segment: 0, t: 0, length: 0 });
    for (let k = 1; k < SAMPLES_PER_SEGMENT; k += 1) {
      const t = k / (SAMPLES_PER_SEGMENT - 1);
      const point = pointOf(segment, t);
      length += Math.hypot(point.x - previous.x, point.y - previous.y);
      samples.push({ segment: index, t, length });
      previous = point;
    }
  });
  return samples;
}

/** The point at an arc length: the parameter is interpolated in the table, the curve evaluated. */
function pointAtLength(segments: Segment[], table: Sample[], s: number): PlanPoint {
  let i = 1;
  while (i < table.length - 1 && (table[i] as Sample).length < s) i += 1;
  const b = table[i] as Sample;
  const a = table[i - 1] as Sample;
  const segment = segments[b.segment] as Segment;
  const t0 = a.segment === b.segment ? a.t : 0;
  const fraction = b.length > a.length ? (s - a.length) / (b.length - a.length) : 0;
  return pointOf(segment, t0 + (b.t - t0) * Math.min(1, Math.max(0, fraction)));
}

function circleRadius(a: PlanPoint, b: PlanPoint, c: PlanPoint): number {
  const twiceArea = Math.abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  if (twiceArea < 1e-12) return Infinity;
  const ab = Math.hypot(b.x - a.x, b.y - a.y);
  const bc = Math.hypot(c.x - b.x, c.y - b.y);
  const ca = Math.hypot(a.x - c.x, a.y - c.y);
  return (ab * bc * ca) / (2 * twiceArea);
}

export interface FlexRadius {
  radius: number;
  at: PlanPoint;
  fraction: number;
}

/** The smallest radius along the nodes (mm), where it is and at what fraction of the length. */
export function flexMinRadius(nodes: FlexNode[]): FlexRadius | null {
  if (nodes.length < 2) return null;
  const segments = segmentsOf(nodes);
  const table = lengthTable(segments);
  const length = table[table.length - 1]?.length ?? 0;
  if (!(length > 0)) return null;
  const intervals = Math.max(1, Math.round(length));
  const spacing = length / intervals;
  const even: PlanPoint[] = [];
  for (let i = 0; i <= intervals; i += 1) even.push(pointAtLength(segments, table, i * spacing));
  if (even.length < 3) return null;
  const w = Math.max(1, Math.min(Math.round(5 / spacing), Math.floor((even.length - 1) / 2)));
  let best: FlexRadius | null = null;
  for (let i = w; i + w < even.length; i += 1) {
    const radius = circleRadius(even[i - w] as PlanPoint, even[i] as PlanPoint, even[i + w] as PlanPoint);
    if (radius >= 1e7) continue;
    if (!best || radius < best.radius) best = { radius, at: even[i] as PlanPoint, fraction: i / (even.length - 1) };
  }
  return best;
}
