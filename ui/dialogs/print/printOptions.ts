// The print layout's options: papers, defaults by locale, and the copy kept between sessions.

export type PaperName = 'A5' | 'A4' | 'A3' | 'Letter' | 'Legal' | 'Tabloid';
export type Orientation = 'portrait' | 'landscape';
export type PrintMode = 'fit' | 'actual';
export type GridKind = 'none' | 'fine' | 'coarse';
export type CoordinateUnit = 'mm' | 'cm' | 'in';

export const PAPERS: { name: PaperName; width: number; height: number; pwg: string }[] = [
  { name: 'A5', width: 148, height: 210, pwg: 'iso-a5' },
  { name: 'A4', width: 210, height: 297, pwg: 'iso-a4' },
  { name: 'A3', width: 297, height: 420, pwg: 'iso-a3' },
  { name: 'Letter', width: 215.9, height: 279.4, pwg: 'na-letter' },
  { name: 'Legal', width: 215.9, height: 355.6, pwg: 'na-legal' },
  { name: 'Tabloid', width: 279.4, height: 431.8, pwg: 'na-ledger' },
];

export const LAYERS = ['coordinates', 'references', 'blocks', 'sensors', 'turnouts', 'addresses', 'grades', 'baseboard', 'titleBlock'] as const;
export type Layer = (typeof LAYERS)[number];

export interface PrintOptions {
  paper: PaperName;
  orientation: Orientation;
  mode: PrintMode;
  cols: number;
  rows: number;
  overlap: number;
  registrationMarks: boolean;
  grid: GridKind;
  skipEmptyPages: boolean;
  layers: Record<Layer, boolean>;
  coordinateUnit: CoordinateUnit;
}

export const MAX_SHEETS_PER_AXIS = 6;
export const OPTIONS_KEY = 'velmora-print-options';

const LETTER_REGIONS = new Set(['US', 'CA', 'MX', 'PH', 'CL', 'CO', 'VE', 'GT', 'CR', 'PA', 'DO', 'PR', 'SV', 'NI', 'BZ']);

export function defaultPaper(languageTag: string): PaperName {
  const region = languageTag.split(/[-_]/).slice(1).find((part) => part.length === 2);
  return region && LETTER_REGIONS.has(region.toUpperCase()) ? 'Letter' : 'A4';
}

export function defaultOptions(languageTag: string): PrintOptions {
  const paper = defaultPaper(languageTag);
  return {
    paper,
    orientation: 'landscape',
    mode: 'fit',
    cols: 1,
    rows: 1,
    overlap: 10,
    registrationMarks: true,
    grid: 'coarse',
    skipEmptyPages: true,
    layers: Object.fromEntries(LAYERS.map((layer) => [layer, true])) as Record<Layer, boolean>,
    coordinateUnit: paper === 'Letter' ? 'in' : 'mm',
  };
}

function oneOf<T extends string>(value: unknown, choices: readonly T[], fallback: T): T {
  return choices.includes(value as T) ? (value as T) : fallback;
}

function count(value: unknown, fallback: number): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return fallback;
  return Math.min(MAX_SHEETS_PER_AXIS, Math.max(1, Math.round(value)));
}

const bool = (value: unknown, fallback: boolean) => (typeof value === 'boolean' ? value : fallback);

/** Each member on its own: what is not valid takes its default. */
export function sanitizeOptions(stored: unknown, languageTag: string): PrintOptions {
  const d = defaultOptions(languageTag);
  const s = (stored && typeof stored === 'object' ? stored : {}) as Record<string, unknown>;
  const layers = (s.layers && typeof s.layers === 'object' ? s.layers : {}) as Record<string, unknown>;
  const overlap = typeof s.overlap === 'number' && s.overlap >= 0 && s.overlap <= 50 ? s.overlap : d.overlap;
  return {
    paper: oneOf(s.paper, PAPERS.map((p) => p.name), d.paper),
    orientation: oneOf(s.orientation, ['portrait', 'landscape'] as const, d.orientation),
    mode: oneOf(s.mode, ['fit', 'actual'] as const, d.mode),
    cols: count(s.cols, d.cols),
    rows: count(s.rows, d.rows),
    overlap,
    registrationMarks: bool(s.registrationMarks, d.registrationMarks),
    grid: oneOf(s.grid, ['none', 'fine', 'coarse'] as const, d.grid),
    skipEmptyPages: bool(s.skipEmptyPages, d.skipEmptyPages),
    layers: Object.fromEntries(LAYERS.map((layer) => [layer, bool(layers[layer], true)])) as Record<Layer, boolean>,
    coordinateUnit: oneOf(s.coordinateUnit, ['mm', 'cm', 'in'] as const, d.coordinateUnit),
  };
}

export function loadPrintOptions(languageTag: string, store: Storage | undefined = globalThis.localStorage): PrintOptions {
  try {
    const text = store?.getItem(OPTIONS_KEY);
    return sanitizeOptions(text ? JSON.parse(text) : null, languageTag);
  } catch (failure) {
    console.error('Failed to read saved print options', failure);
    return defaultOptions(languageTag);
  }
}

export function savePrintOptions(options: PrintOptions, store: Storage | undefined = globalThis.localStorage): void {
  try {
    store?.setItem(OPTIONS_KEY, JSON.stringify(options));
  } catch (failure) {
    console.error('Failed to save print options', failure);
  }
}

const A4 = { name: 'A4' as const, width: 210, height: 297, pwg: 'iso-a4' };

export function paperOf(name: PaperName) {
  return PAPERS.find((p) => p.name === name) ?? A4;
}

/** The paper as oriented: portrait has the shorter side across. */
export function orientedSheet(name: PaperName, orientation: Orientation): { width: number; height: number } {
  const p = paperOf(name);
  const short = Math.min(p.width, p.height);
  const long = Math.max(p.width, p.height);
  return orientation === 'portrait' ? { width: short, height: long } : { width: long, height: short };
}

export interface PageSetup {
  paper: string;
  width_mm: number;
  height_mm: number;
  landscape: boolean;
  margin_mm: number;
}

export const PAGE_MARGIN = 10;

export function pageSetup(name: PaperName, orientation: Orientation): PageSetup {
  const p = paperOf(name);
  return { paper: p.pwg, width_mm: Math.min(p.width, p.height), height_mm: Math.max(p.width, p.height), landscape: orientation === 'landscape', margin_mm: PAGE_MARGIN };
}
