// The division of the plan into paper sheets: how many, at which scale, and which part of the
// layout each one shows.
import { orientedSheet, PAGE_MARGIN, type Orientation, type PaperName, type PrintMode } from './printOptions';

export interface Bounds {
  minX: number;
  maxX: number;
  minY: number;
  maxY: number;
}

export interface Size {
  width: number;
  height: number;
}

export interface Tile {
  col: number;
  row: number;
  label: string;
  window: Bounds;
}

export interface PrintLayout {
  sheet: Size;
  usable: Size;
  frame: Size;
  footerHeight: number;
  overlap: number;
  scale: number;
  cols: number;
  rows: number;
  tiles: Tile[];
  gridCount: number;
}

export const INNER_MARGIN = 1;
export const FOOTER_HEIGHT = 9;
export const FIT_PADDING = 8;

export interface SheetRequest {
  bounds: Bounds;
  paper: PaperName;
  orientation: Orientation;
  mode: PrintMode;
  cols: number;
  rows: number;
  overlap: number;
  footer: boolean;
  skipEmpty: boolean;
  hasContent: (window: Bounds) => boolean;
}

function frames(paper: PaperName, orientation: Orientation, footer: boolean) {
  const sheet = orientedSheet(paper, orientation);
  const edge = 2 * (PAGE_MARGIN + INNER_MARGIN);
  const usable = { width: sheet.width - edge, height: sheet.height - edge };
  const footerHeight = footer ? FOOTER_HEIGHT : 0;
  return { sheet, usable, footerHeight, frame: { width: usable.width, height: usable.height - footerHeight } };
}

function contentSize(bounds: Bounds): Size {
  return { width: Math.max(1, bounds.maxX - bounds.minX), height: Math.max(1, bounds.maxY - bounds.minY) };
}

function fitScale(frame: Size, content: Size, cols: number, rows: number, overlap: number): number {
  const across = (cols * frame.width - (cols - 1) * overlap - 2 * FIT_PADDING) / content.width;
  const down = (rows * frame.height - (rows - 1) * overlap - 2 * FIT_PADDING) / content.height;
  return Math.max(0.000001, Math.min(across, down));
}

function cappedOverlap(option: number, frame: Size): number {
  return Math.min(option, frame.width / 3, frame.height / 3);
}

function sheetsFor(size: number, frame: number, overlap: number): number {
  if (size + 2 * FIT_PADDING <= frame) return 1;
  return Math.ceil((size + 2 * FIT_PADDING - overlap) / (frame - overlap));
}

/** A1, B1 … Z1, AA1: the column in letters, base 26 without a zero, then the row from 1. */
export function tileLabel(col: number, row: number): string {
  let letters = '';
  for (let n = col + 1; n > 0; n = Math.floor((n - 1) / 26)) letters = String.fromCharCode(65 + ((n - 1) % 26)) + letters;
  return `${letters}${row + 1}`;
}

export function layoutSheets(request: SheetRequest): PrintLayout {
  const { sheet, usable, frame, footerHeight } = frames(request.paper, request.orientation, request.footer);
  const content = contentSize(request.bounds);
  let cols: number;
  let rows: number;
  let overlap: number;
  let scale: number;
  if (request.mode === 'fit') {
    cols = Math.max(1, Math.round(request.cols));
    rows = Math.max(1, Math.round(request.rows));
    overlap = cols * rows > 1 ? cappedOverlap(request.overlap, frame) : 0;
    scale = fitScale(frame, content, cols, rows, overlap);
  } else {
    scale = 1;
    overlap = cappedOverlap(request.overlap, frame);
    cols = sheetsFor(content.width, frame.width, overlap);
    rows = sheetsFor(content.height, frame.height, overlap);
    if (cols * rows === 1) overlap = 0;
  }
  const step = { x: (frame.width - overlap) / scale, y: (frame.height - overlap) / scale };
  const size = { x: frame.width / scale, y: frame.height / scale };
  const block = { x: (cols - 1) * step.x + size.x, y: (rows - 1) * step.y + size.y };
  const left = (request.bounds.minX + request.bounds.maxX) / 2 - block.x / 2;
  const top = (request.bounds.minY + request.bounds.maxY) / 2 + block.y / 2;
  const tiles: Tile[] = [];
  for (let row = 0; row < rows; row++) {
    for (let col = 0; col < cols; col++) {
      const minX = left + col * step.x;
      const maxY = top - row * step.y;
      tiles.push({ col, row, label: tileLabel(col, row), window: { minX, maxX: minX + size.x, minY: maxY - size.y, maxY } });
    }
  }
  const kept = request.skipEmpty && tiles.length > 1 ? tiles.filter((tile) => request.hasContent(tile.window)) : tiles;
  return { sheet, usable, frame, footerHeight, overlap, scale, cols, rows, tiles: kept, gridCount: cols * rows };
}

/** The places of the grid whose sheet is skipped, left to right and top to bottom: gaps kept in the preview. */
export function skippedPlaces(layout: Pick<PrintLayout, 'cols' | 'rows' | 'tiles'>): { col: number; row: number; label: string }[] {
  const printed = new Set(layout.tiles.map((t) => `${t.col},${t.row}`));
  const places: { col: number; row: number; label: string }[] = [];
  for (let row = 0; row < layout.rows; row++) {
    for (let col = 0; col < layout.cols; col++) if (!printed.has(`${col},${row}`)) places.push({ col, row, label: tileLabel(col, row) });
  }
  return places;
}

export interface ContentTrack {
  bounds: Bounds;
  paths: { x: number; y: number }[][];
}

/** A sheet has content when some track's box overlaps its window and a point of it lies inside. */
export function sheetHasContent(window: Bounds, tracks: ContentTrack[]): boolean {
  return tracks.some(
    (track) =>
      track.bounds.maxX >= window.minX &&
      track.bounds.minX <= window.maxX &&
      track.bounds.maxY >= window.minY &&
      track.bounds.minY <= window.maxY &&
      track.paths.some((path) => path.some((p) => p.x >= window.minX && p.x <= window.maxX && p.y >= window.minY && p.y <= window.maxY)),
  );
}

/** In fit mode, the orientation with the larger scale; landscape on a tie. */
export function bestOrientation(bounds: Bounds, paper: PaperName, cols: number, rows: number, overlapOption: number, footer: boolean): Orientation {
  const scaleFor = (orientation: Orientation) => {
    const { frame } = frames(paper, orientation, footer);
    const c = Math.max(1, Math.round(cols));
    const r = Math.max(1, Math.round(rows));
    const overlap = c * r > 1 ? cappedOverlap(overlapOption, frame) : 0;
    return fitScale(frame, contentSize(bounds), c, r, overlap);
  };
  return scaleFor('portrait') > scaleFor('landscape') ? 'portrait' : 'landscape';
}

export function scaleText(scale: number, language: string): string {
  const t = 1 / scale;
  if (Math.abs(t - 1) < 0.005) return '1:1';
  return `1:${new Intl.NumberFormat(language, { maximumFractionDigits: t < 10 ? 1 : 0 }).format(t)}`;
}

const UNIT_SIZE = { mm: 1, cm: 10, in: 25.4 } as const;
const UNIT_DIGITS = { mm: 0, cm: 1, in: 2 } as const;

export function formatCoordinate(valueMm: number, unit: keyof typeof UNIT_SIZE, digits: number = UNIT_DIGITS[unit]): string {
  const value = valueMm / UNIT_SIZE[unit];
  const text = value.toFixed(digits);
  return Number(text) === 0 ? '0' : text;
}

export function gridSpacing(grid: 'fine' | 'coarse', unit: keyof typeof UNIT_SIZE): number {
  const base = unit === 'in' ? 25.4 : 10;
  return grid === 'fine' ? base : 10 * base;
}

/** Every how many lines a grid line is labelled: the first of 1, 2, 5, 10 … that spans 12 mm of paper. */
export function gridLabelStep(spacing: number, scale: number): number {
  for (let magnitude = 1; ; magnitude *= 10) {
    for (const m of [1, 2, 5]) {
      const step = m * magnitude;
      if (step * spacing * scale >= 12 || step >= 1e9) return step;
    }
  }
}
