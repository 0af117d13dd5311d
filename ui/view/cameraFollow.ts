// The view follows the layout as it grows: a piece laid past the view's edge (from the keyboard,
// by the suggestion bar) brings the view to it, so that the next one is laid in sight.
import type { Vector3 } from 'three';

/** At most this many new pieces at once count as laid by the user; more is a load or a paste. */
const MOST_LAID_AT_ONCE = 4;
/** The part of the view a laid piece must stay within, in device coordinates (-1 to 1). */
const KEPT_IN_VIEW = 0.9;

/** The tracks laid since the previous list: none on the first list or when many came at once. */
export function laidTracks(before: ReadonlySet<number> | null, now: readonly number[]): number[] {
  if (!before || before.size === 0) return [];
  const added = now.filter((id) => !before.has(id));
  return added.length <= MOST_LAID_AT_ONCE ? added : [];
}

/** Whether a point projected on the view (device coordinates) lies outside the part kept in sight. */
export function outsideView(ndc: Pick<Vector3, 'x' | 'y' | 'z'>): boolean {
  return Math.abs(ndc.x) > KEPT_IN_VIEW || Math.abs(ndc.y) > KEPT_IN_VIEW || ndc.z < -1 || ndc.z > 1;
}

/** How far the view moves along the ground to centre the point it follows. */
export function followShift(point: Pick<Vector3, 'x' | 'y'>, target: Pick<Vector3, 'x' | 'y'>): { x: number; y: number } {
  return { x: point.x - target.x, y: point.y - target.y };
}
