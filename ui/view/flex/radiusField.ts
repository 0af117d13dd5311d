// The rules of the radius field: what a typed text means, the arrow steps, the extent unit, and
// when a request opens a new undo step. Pure; the field component keeps the texts and timers.

export type DisplayUnit = 'mm' | 'in';
export type ExtentUnit = 'deg' | 'length';

const MM_PER_INCH = 25.4;

/** A typed number: trimmed, a comma read as a point, finite and above 0; else none. */
export function parsePositive(text: string): number | null {
  const trimmed = text.trim().replace(',', '.');
  if (trimmed === '' || !/^[+]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i.test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isFinite(value) && value > 0 ? value : null;
}

export const toMm = (value: number, unit: DisplayUnit) => (unit === 'in' ? value * MM_PER_INCH : value);
export const fromMm = (mm: number, unit: DisplayUnit) => (unit === 'in' ? mm / MM_PER_INCH : mm);

/** Radius and length texts: no decimals in millimetres, two in inches. */
export function formatLength(mm: number, unit: DisplayUnit): string {
  return fromMm(mm, unit).toFixed(unit === 'in' ? 2 : 0);
}

/** The step of an arrow press on a radius (or a length extent), in the display unit. */
export function radiusStep(unit: DisplayUnit, fine: boolean): number {
  if (unit === 'in') return fine ? 0.1 : 0.5;
  return fine ? 1 : 10;
}

/**
 * The radius after an arrow press, in the display unit: from the typed radius, else the current
 * one rounded, else the project minimum; never below one step; rounded to 0.01.
 */
export function steppedRadius(
  typed: number | null,
  currentMm: number | null,
  minimumMm: number,
  unit: DisplayUnit,
  direction: 1 | -1,
  fine: boolean,
): number {
  const step = radiusStep(unit, fine);
  const base = typed ?? (currentMm !== null ? Math.round(fromMm(currentMm, unit)) : fromMm(minimumMm, unit));
  return Math.round(Math.max(step, base + direction * step) * 100) / 100;
}

/** The extent after an arrow press: 5° (1° fine) or the radius steps as a length, from the typed extent or 0. */
export function steppedExtent(typed: number | null, unit: ExtentUnit, display: DisplayUnit, direction: 1 | -1, fine: boolean): number {
  const step = unit === 'deg' ? (fine ? 1 : 5) : radiusStep(display, fine);
  return Math.round(Math.max(step, (typed ?? 0) + direction * step) * 100) / 100;
}

/** An extent turned into the other unit with the radius (both in mm); none without both. */
export function convertExtent(extent: number | null, radiusMm: number | null, to: ExtentUnit): number | null {
  if (extent === null || radiusMm === null || !(radiusMm > 0)) return null;
  return to === 'length' ? (radiusMm * extent * Math.PI) / 180 : (extent / radiusMm) * (180 / Math.PI);
}

/**
 * One undo step per pending edit: the requests of an edit carry commit = true until one of them
 * has succeeded, and false after.
 */
export interface PendingEdit<Path> {
  path: Path;
  committed: boolean;
}

export function commitFlag<Path>(pending: PendingEdit<Path>): boolean {
  return !pending.committed;
}

/** The pending edit after a request: committed once a request has succeeded. */
export function afterRequest<Path>(pending: PendingEdit<Path>, succeeded: boolean): PendingEdit<Path> {
  return succeeded && !pending.committed ? { ...pending, committed: true } : pending;
}

/** What Escape or a refusal puts back: the saved path only when a request of the edit changed the track. */
export function restoredPath<Path>(pending: PendingEdit<Path> | null): Path | null {
  return pending?.committed ? pending.path : null;
}

/** The text of an extent: degrees to 0.1, a length (mm) as the radius is shown. */
export function formatExtent(extent: number, unit: ExtentUnit, display: DisplayUnit): string {
  return unit === 'deg' ? String(Math.round(extent * 10) / 10) : formatLength(extent, display);
}

/** The extent typed, in the store's terms: degrees stay, a length goes to mm; none when not a number. */
export function parseExtent(text: string, unit: ExtentUnit, display: DisplayUnit): number | null {
  const value = parsePositive(text);
  return value === null ? null : unit === 'deg' ? value : toMm(value, display);
}

/**
 * The preset row after an arrow press in the open list: from none, Down goes to the first and Up
 * to the last; the ends do not wrap.
 */
export function nextPreset(current: number | null, count: number, direction: 1 | -1): number | null {
  if (count === 0) return null;
  if (current === null) return direction === 1 ? 0 : count - 1;
  return Math.min(count - 1, Math.max(0, current + direction));
}

export interface Box {
  top: number;
  bottom: number;
  left: number;
  width: number;
}

/**
 * Where the preset list opens: 4 px under the input, or above it when it does not fit below
 * (8 px margin) and there is more room above; at least as wide as the input.
 */
export function presetPlacement(input: Box, listHeight: number, viewportHeight: number): { top: number; left: number; minWidth: number } {
  const below = input.bottom + 4;
  const roomBelow = viewportHeight - 8 - below;
  const roomAbove = input.top - 4 - 8;
  const top = listHeight > roomBelow && roomAbove > roomBelow ? input.top - 4 - listHeight : below;
  return { top, left: input.left, minWidth: input.width };
}
