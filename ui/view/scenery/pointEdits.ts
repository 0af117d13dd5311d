// Editing the points of a drawn object in the view: what a pointer hits on screen, and the points
// after a point is moved, inserted or removed. Points stay in the object's own frame.
import { minimumPoints } from './shapes';
import type { SceneryKind, SceneryPoint } from './sceneryTypes';

type P = { x: number; y: number };

const tenth = (v: number) => Math.round(v * 10) / 10;

/** Whether the kind's points close into an outline. */
export function closesOutline(kind: SceneryKind): boolean {
  return kind.type === 'Forest' || kind.type === 'Lake';
}

/** The kind with its line or outline replaced, plan coordinates to 0.1 mm. */
export function withKindPoints(kind: SceneryKind, points: readonly SceneryPoint[]): SceneryKind {
  const rounded = points.map((p) => ({ ...p, x: tenth(p.x), y: tenth(p.y) }));
  if (kind.type === 'Forest' || kind.type === 'Lake') return { ...kind, outline: rounded };
  if (kind.type === 'Road' || kind.type === 'Fence' || kind.type === 'River') return { ...kind, points: rounded };
  return kind;
}

/** The point moved in the plane, its height kept. */
export function movedPoint(points: readonly SceneryPoint[], index: number, to: P): SceneryPoint[] {
  return points.map((p, i) => (i === index ? { ...p, x: tenth(to.x), y: tenth(to.y) } : p));
}

/** The points without one, unless that would leave fewer than the kind needs. */
export function removedPoint(kind: SceneryKind, points: readonly SceneryPoint[], index: number): SceneryPoint[] | null {
  if (points.length <= minimumPoints(kind.type)) return null;
  return points.filter((_, i) => i !== index);
}

/** A point inserted on the edge from `edge` to the next point at `fraction`, its height between theirs. */
export function insertedPoint(points: readonly SceneryPoint[], edge: number, fraction: number): SceneryPoint[] {
  const a = points[edge]!;
  const b = points[(edge + 1) % points.length]!;
  const f = Math.max(0, Math.min(1, fraction));
  const za = a.z ?? 0;
  const zb = b.z ?? 0;
  const p = { x: tenth(a.x + (b.x - a.x) * f), y: tenth(a.y + (b.y - a.y) * f), z: tenth(za + (zb - za) * f) };
  return [...points.slice(0, edge + 1), p, ...points.slice(edge + 1)];
}

/** The edges of a line (and the closing one of an outline) as index pairs. */
export function edges(count: number, closed: boolean): [number, number][] {
  const out: [number, number][] = [];
  for (let i = 0; i + 1 < count; i++) out.push([i, i + 1]);
  if (closed && count >= 3) out.push([count - 1, 0]);
  return out;
}

/** The edge a screen point lies on within `tolerance` pixels, and where along it; none off every edge. */
export function edgeAt(screen: readonly P[], closed: boolean, at: P, tolerance: number): { edge: number; fraction: number } | null {
  let best: { edge: number; fraction: number; distance: number } | null = null;
  for (const [i, j] of edges(screen.length, closed)) {
    const a = screen[i]!;
    const b = screen[j]!;
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const squared = dx * dx + dy * dy;
    if (squared === 0) continue;
    const f = Math.max(0, Math.min(1, ((at.x - a.x) * dx + (at.y - a.y) * dy) / squared));
    const distance = Math.hypot(at.x - a.x - dx * f, at.y - a.y - dy * f);
    if (distance <= tolerance && (!best || distance < best.distance)) best = { edge: i, fraction: f, distance };
  }
  return best ? { edge: best.edge, fraction: best.fraction } : null;
}
