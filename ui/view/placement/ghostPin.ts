// When the placement ghost shows the current next-rail suggestion instead of following the
// pointer: while the pointer stays near the anchor on the screen, or near where it was when the
// suggestion last changed or a suggestion key was pressed. Moving away lets the pointer aim again.

export interface ScreenPoint {
  x: number;
  y: number;
}

/** Pixels round the anchor port within which the ghost keeps to the suggestion. */
export const ANCHOR_REACH_PX = 80;
/** Pixels round the remembered place. */
export const REMEMBERED_REACH_PX = 30;

/** The remembered place: a point, or "at the next pointer position" when the pointer was not known yet. */
export type Remembered = ScreenPoint | 'next' | null;

export interface PinInput {
  pointer: ScreenPoint | null;
  anchor: ScreenPoint | null;
  remembered: Remembered;
}

/** Whether the ghost is pinned, and the remembered place after this pointer position. */
export function ghostPin({ pointer, anchor, remembered }: PinInput): { pinned: boolean; remembered: Remembered } {
  if (!pointer) return { pinned: remembered !== null, remembered };
  const place = remembered === 'next' ? pointer : remembered;
  const nearPlace = place !== null && Math.hypot(pointer.x - place.x, pointer.y - place.y) <= REMEMBERED_REACH_PX;
  const nearAnchor = anchor !== null && Math.hypot(pointer.x - anchor.x, pointer.y - anchor.y) <= ANCHOR_REACH_PX;
  return { pinned: nearPlace || nearAnchor, remembered: nearPlace ? place : null };
}

/**
 * What the ghost and the suggestion keys share: the pointer over the canvas, the remembered place,
 * and whether the ghost is snapped by the pointer (then the arrows, Enter and Tab are its own).
 */
export const ghostPointer: { pointer: ScreenPoint | null; remembered: Remembered; snapped: boolean } = {
  pointer: null,
  remembered: null,
  snapped: false,
};

/**
 * The pointer rests where it was when a suggestion key was last pressed or the suggestions last
 * changed: the user has not aimed it since, so the arrows, Enter and Tab are the suggestions' even
 * when the ghost, following the resting pointer, has snapped to some other free end under it.
 */
export function pointerKept({ pointer, remembered }: Pick<PinInput, 'pointer' | 'remembered'>): boolean {
  if (remembered === null) return false;
  if (remembered === 'next' || pointer === null) return true;
  return Math.hypot(pointer.x - remembered.x, pointer.y - remembered.y) <= REMEMBERED_REACH_PX;
}

/** The pointer's place now is where the ghost keeps to the suggestion. */
export function rememberPointer() {
  ghostPointer.remembered = ghostPointer.pointer ?? 'next';
}

/**
 * The device coordinates (-1 to 1, y up) of a point of the page over a canvas: a click is aimed
 * by its own place, not by the last pointer position a drawn frame followed.
 */
export function pageToNdc(client: ScreenPoint, rect: { left: number; top: number; width: number; height: number }): ScreenPoint {
  return { x: ((client.x - rect.left) / rect.width) * 2 - 1, y: -((client.y - rect.top) / rect.height) * 2 + 1 };
}
