// The rules of the baseboard and relief panels: the shape shown, the summary's numbers, the
// fitted rectangle, length fields and the relief grid made for a frame.
import {
  contentRectangle,
  outlineBounds,
  type Baseboard,
  type Bounds,
  type Point2,
} from '../../../view/baseboard/baseboardGeometry';
import { trackPolylines, type PlacedTrack, type ViewCatalogue } from '../../../view/geometry';
import { SCENE_PER_MM, trackProfile } from '../../../view/scene';
import { fromUnit, numberFormat, type LengthUnit } from '../../../state/units';

export type Shape = 'Rectangle' | 'L' | 'U' | 'Free';

export function shapeOf(baseboard: Baseboard | null | undefined): Shape {
  return baseboard?.template?.type ?? 'Free';
}

/** Width and depth of the outline's bounds, in metres. */
export function boardSize(baseboard: Baseboard): { width: number; depth: number } {
  const b = outlineBounds(baseboard.outline);
  return { width: (b.maxX - b.minX) / 1000, depth: (b.maxY - b.minY) / 1000 };
}

/** The rectangle around every track, widened by half its sleepers and the margin. */
export function fittedBounds(
  tracks: PlacedTrack[],
  catalogue: ViewCatalogue,
  projectScale: unknown,
  margin: number | null | undefined,
): Bounds {
  const points: (Point2 & { halfWidth: number })[] = [];
  for (const [id, lines] of trackPolylines(tracks, catalogue)) {
    const track = tracks.find((t) => t.id === id);
    const scale = track ? catalogue.definitions?.[String(track.definition)]?.scale : undefined;
    const halfWidth = trackProfile(scale, projectScale).sleeperLength / SCENE_PER_MM / 2;
    for (const line of lines) for (const p of line) points.push({ x: p.x / SCENE_PER_MM, y: p.y / SCENE_PER_MM, halfWidth });
  }
  return contentRectangle(points, margin);
}

/** A length typed in the unit: decimals with a point or a comma; null when it is not a number. */
export function parseLength(text: string, unit: LengthUnit): number | null {
  const trimmed = text.trim().replace(',', '.');
  if (!/^[+-]?(\d+\.?\d*|\.\d+)$/.test(trimmed)) return null;
  return fromUnit(Number(trimmed), unit);
}

/** A length as the fields show it: millimetres with one decimal, inches with two. */
export function lengthText(mm: number | null | undefined, unit: LengthUnit): string {
  if (mm === null || mm === undefined || !Number.isFinite(mm)) return '';
  const value = unit === 'in' ? mm / 25.4 : mm;
  const decimals = unit === 'in' ? 2 : 1;
  return String(Math.round(value * 10 ** decimals) / 10 ** decimals);
}

export const MAX_RELIEF_POINTS = 600_000;

export interface ReliefGrid {
  origin: Point2;
  cellSize: number;
  cols: number;
  rows: number;
}

/** The relief grid over a frame: cells from 10 mm, coarser until it has at most 600,000 points. */
export function reliefGrid(bounds: Bounds): ReliefGrid {
  const grid = (c: number): ReliefGrid => {
    const origin = { x: Math.floor(bounds.minX / c) * c, y: Math.floor(bounds.minY / c) * c };
    return {
      origin,
      cellSize: c,
      cols: Math.ceil((bounds.maxX - origin.x) / c) + 1,
      rows: Math.ceil((bounds.maxY - origin.y) / c) + 1,
    };
  };
  let c = 10;
  let g = grid(c);
  while (g.cols * g.rows > MAX_RELIEF_POINTS && c < 100) {
    c = Math.round(Math.min(100, c * 1.5));
    g = grid(c);
  }
  return g;
}

/** Metres with exactly two decimals in the interface language (its default for a tag it does not know). */
export function formatMetres(metres: number, language: string): string {
  return numberFormat(language, { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(metres);
}
