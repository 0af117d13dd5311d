// The main view's stored preferences: the label switches and the log panel's visibility and height.
import { DEFAULT_LABEL_OPTIONS, type LabelOptions } from '../view/TrackCanvas';
import { readBool, readInteger, readText, writeBool, writeText } from '../state/storage';

const LABELS_KEY = 'velmora-label-options';
const LEGACY_LABELS_KEY = 'quennet-label-options';
const CONSOLE_VISIBLE_KEY = 'velmora-console-visible';
const LEGACY_CONSOLE_VISIBLE_KEY = 'quennet-console-visible';
const CONSOLE_HEIGHT_KEY = 'velmora-console-height';
const LEGACY_CONSOLE_HEIGHT_KEY = 'quennet-console-height';
export const DEFAULT_CONSOLE_HEIGHT = 180;

/** The stored switches over the defaults; only known switches with a true or false are taken. */
export function loadLabelOptions(): LabelOptions {
  const text = readText(LABELS_KEY, LEGACY_LABELS_KEY);
  const options = { ...DEFAULT_LABEL_OPTIONS };
  if (text === null) return options;
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch {
    console.error('Failed to parse saved label options');
    return options;
  }
  if (stored && typeof stored === 'object') {
    for (const key of Object.keys(options) as (keyof LabelOptions)[]) {
      const value = (stored as Record<string, unknown>)[key];
      if (typeof value === 'boolean') options[key] = value;
    }
  }
  return options;
}

export function saveLabelOptions(options: LabelOptions): void {
  writeText(LABELS_KEY, JSON.stringify(options));
}

export function loadConsoleVisible(): boolean {
  return readBool(CONSOLE_VISIBLE_KEY, true, LEGACY_CONSOLE_VISIBLE_KEY);
}

export function saveConsoleVisible(visible: boolean): void {
  writeBool(CONSOLE_VISIBLE_KEY, visible);
}

export function loadConsoleHeight(): number {
  const stored = readInteger(CONSOLE_HEIGHT_KEY) ?? (readText(LEGACY_CONSOLE_HEIGHT_KEY) !== null ? Number.parseInt(readText(LEGACY_CONSOLE_HEIGHT_KEY) as string, 10) : NaN);
  return Number.isFinite(stored) && stored > 0 ? stored : DEFAULT_CONSOLE_HEIGHT;
}

export function saveConsoleHeight(height: number): void {
  writeText(CONSOLE_HEIGHT_KEY, String(Math.round(height)));
}
