// The geometry of the tour pointer and the bubble, over rectangles the page measured: what of a
// target is visible, how its list is scrolled to show it, where the pointer's bubble goes, and
// how high the offer bubble rises over the bars that would cover it.

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}
export interface Size {
  width: number;
  height: number;
}
export type Side = 'top' | 'right' | 'bottom' | 'left';

export const GAP = 14;
export const EDGE = 8;
export const ARROW_INSET = 16;
export const RING_GROW = 4;
export const RING_INSET = 2;

const height = (b: Box) => b.bottom - b.top;
const width = (b: Box) => b.right - b.left;
const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, v));

export function intersect(a: Box, b: Box): Box | null {
  const box = { left: Math.max(a.left, b.left), top: Math.max(a.top, b.top), right: Math.min(a.right, b.right), bottom: Math.min(a.bottom, b.bottom) };
  return box.right > box.left && box.bottom > box.top ? box : null;
}

/** The target's box clipped by the window and by every clipping ancestor; null when nothing shows. */
export function visibleBox(target: Box, clips: readonly Box[], viewport: Size): Box | null {
  let box: Box | null = intersect(target, { left: 0, top: 0, right: viewport.width, bottom: viewport.height });
  for (const clip of clips) if (box) box = intersect(box, clip);
  return box;
}

/** A target counts as shown when at least min(40 px, its height) of it is visible. */
export function shownEnough(target: Box, visible: Box | null): boolean {
  return visible !== null && height(visible) >= Math.min(40, height(target));
}

/** The container's new scroll position that brings the target into view, or null for a move under 1 px. */
export function scrollFor(target: Box, container: Box, scrollTop: number): number | null {
  const h = height(container);
  let delta = 0;
  if (height(target) > h - 24) delta = target.top - (container.top + Math.min(96, h / 3));
  else if (target.top < container.top + 12) delta = target.top - (container.top + 12);
  else if (target.bottom > container.bottom - 12) delta = target.bottom - (container.bottom - 12);
  return Math.abs(delta) < 1 ? null : scrollTop + delta;
}

export const MAX_SCROLLS = 3;
export const SCROLL_INTERVAL_MS = 700;

export function mayScroll(done: number, last: number | null, now: number): boolean {
  return done < MAX_SCROLLS && (last === null || now - last >= SCROLL_INTERVAL_MS);
}

export interface Placement {
  side: Side | 'line';
  left: number;
  top: number;
  /** The arrow's offset along the bubble's side facing the target. */
  arrow: number | null;
  ring: Box | null;
}

function sideOrder(target: Box, viewport: Size): Side[] {
  const cx = (target.left + target.right) / 2;
  const cy = (target.top + target.bottom) / 2;
  if (cy < viewport.height * 0.12) return ['bottom', 'right', 'left', 'top'];
  if (cy > viewport.height * 0.88) return ['top', 'right', 'left', 'bottom'];
  if (cx < viewport.width / 2) return ['right', 'bottom', 'top', 'left'];
  return ['left', 'bottom', 'top', 'right'];
}

/** What room a side leaves beyond the bubble (negative: too little). */
function spare(side: Side, target: Box, bubble: Size, viewport: Size): number {
  if (side === 'bottom') return viewport.height - EDGE - (target.bottom + GAP) - bubble.height;
  if (side === 'top') return target.top - GAP - EDGE - bubble.height;
  if (side === 'right') return viewport.width - EDGE - (target.right + GAP) - bubble.width;
  return target.left - GAP - EDGE - bubble.width;
}

export function pointAt(target: Box, bubble: Size, viewport: Size): Placement {
  const order = sideOrder(target, viewport);
  const side =
    order.find((s) => spare(s, target, bubble, viewport) >= 0) ??
    order.reduce((best, s) => (spare(s, target, bubble, viewport) > spare(best, target, bubble, viewport) ? s : best));
  const cx = (target.left + target.right) / 2;
  const cy = (target.top + target.bottom) / 2;
  let left: number;
  let top: number;
  if (side === 'right' || side === 'left') {
    left = side === 'right' ? target.right + GAP : target.left - GAP - bubble.width;
    top = cy - bubble.height / 2;
  } else {
    left = cx - bubble.width / 2;
    top = side === 'bottom' ? target.bottom + GAP : target.top - GAP - bubble.height;
  }
  left = clamp(left, EDGE, Math.max(EDGE, viewport.width - EDGE - bubble.width));
  top = clamp(top, EDGE, Math.max(EDGE, viewport.height - EDGE - bubble.height));
  const across = side === 'right' || side === 'left';
  const arrow = across
    ? clamp(cy - top, ARROW_INSET, Math.max(ARROW_INSET, bubble.height - ARROW_INSET))
    : clamp(cx - left, ARROW_INSET, Math.max(ARROW_INSET, bubble.width - ARROW_INSET));
  const ring = {
    left: Math.max(RING_INSET, target.left - RING_GROW),
    top: Math.max(RING_INSET, target.top - RING_GROW),
    right: Math.min(viewport.width - RING_INSET, target.right + RING_GROW),
    bottom: Math.min(viewport.height - RING_INSET, target.bottom + RING_GROW),
  };
  return { side, left, top, arrow, ring };
}

/** Without a visible target: a line under the top of the layout view (or of the window). */
export function lineAt(container: Box | null, bubble: Size, viewport: Size): Placement {
  const centre = container ? (container.left + container.right) / 2 : viewport.width / 2;
  const left = clamp(centre - bubble.width / 2, EDGE, Math.max(EDGE, viewport.width - EDGE - bubble.width));
  return { side: 'line', left, top: container ? container.top + 12 : 60, arrow: null, ring: null };
}

export function samePlacement(a: Placement | null, b: Placement): boolean {
  if (!a) return false;
  const sameRing = a.ring === b.ring || (a.ring !== null && b.ring !== null && JSON.stringify(a.ring) === JSON.stringify(b.ring));
  return a.side === b.side && a.left === b.left && a.top === b.top && a.arrow === b.arrow && sameRing;
}

const overlaps = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

/** How far the bubble rises so that none of the bars covers it, rounded to the pixel. */
export function liftOver(bubble: Box, bars: readonly Box[]): number {
  let lift = 0;
  for (let round = 0; round < bars.length; round += 1) {
    const lifted = { ...bubble, top: bubble.top - lift, bottom: bubble.bottom - lift };
    const hit = bars.find((bar) => overlaps(lifted, bar));
    if (!hit) break;
    lift = bubble.bottom - hit.top + 8;
  }
  return Math.round(lift);
}

export const boxOf = (r: { left: number; top: number; right: number; bottom: number }): Box => ({ left: r.left, top: r.top, right: r.right, bottom: r.bottom });
export const sizeOf = (b: Box): Size => ({ width: width(b), height: height(b) });
