// A click on a pick strip is judged by where it was pressed: the press meets what the screen
// shows, and the release, a moment later at the same place, may come after the view has moved
// under it (a panel opening beside it narrows it and the tracks shift), where it meets nothing.

/** Pixels the pointer may move between press and release for a click. */
export const CLICK_SLOP_PX = 5;

export interface Press<T> {
  target: T;
  button: number;
  x: number;
  y: number;
}

/** What the release picks: the pressed target when it is the primary button's click, else nothing. */
export function releasedPick<T>(press: Press<T> | null, release: { button: number; x: number; y: number }): T | null {
  if (!press || press.button !== 0 || release.button !== 0) return null;
  return Math.hypot(release.x - press.x, release.y - press.y) <= CLICK_SLOP_PX ? press.target : null;
}
