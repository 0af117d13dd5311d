// The log panel's list and filters: merging the history with the live entries, what is shown,
// and the stored preferences. Pure, so that the panel only draws what these decide.
import { readBool, readJson, writeBool, writeJson } from '../../state/storage';

export type Severity = 'Info' | 'Warning' | 'Error' | 'Debug';
export const SEVERITIES: readonly Severity[] = ['Info', 'Warning', 'Error', 'Debug'];

export interface LogEntry {
  id: number;
  timestamp: string;
  severity: Severity;
  key: string;
  params?: Record<string, string>;
  message?: string;
  source: string;
}

/** The most entries the open panel keeps; the oldest go first, as the back end's history does. */
export const MAX_ENTRIES = 10000;

function capped(entries: LogEntry[], max: number): LogEntry[] {
  return entries.length > max ? entries.slice(entries.length - max) : entries;
}

/** The history merged into the list: no id twice, in ascending id order. */
export function mergeHistory(current: readonly LogEntry[], history: readonly LogEntry[], max = MAX_ENTRIES): LogEntry[] {
  const known = new Set(current.map((e) => e.id));
  const merged = [...current, ...history.filter((e) => !known.has(e.id))];
  merged.sort((a, b) => a.id - b.id);
  return capped(merged, max);
}

/** A live entry appended unless it is listed already. */
export function appendLive(current: readonly LogEntry[], entry: LogEntry, max = MAX_ENTRIES): readonly LogEntry[] {
  if (current.some((e) => e.id === entry.id)) return current;
  return capped([...current, entry], max);
}

export interface LogFilter {
  search: string;
  severities: readonly Severity[];
  sources: readonly string[] | null;
}

function matchesSearch(entry: LogEntry, needle: string): boolean {
  if (needle === '') return true;
  if ((entry.message ?? '').toLowerCase().includes(needle)) return true;
  if (entry.source.toLowerCase().includes(needle)) return true;
  return Object.values(entry.params ?? {}).some((v) => String(v).toLowerCase().includes(needle));
}

export function filterEntries(entries: readonly LogEntry[], filter: LogFilter): LogEntry[] {
  const needle = filter.search.toLowerCase();
  const severities = new Set(filter.severities);
  const sources = filter.sources ? new Set(filter.sources) : null;
  return entries.filter(
    (e) => severities.has(e.severity) && (sources === null || sources.has(e.source)) && matchesSearch(e, needle),
  );
}

/** One severity button: adds or removes it, keeping the canonical order. */
export function toggleSeverity(selected: readonly Severity[], severity: Severity): Severity[] {
  const next = new Set(selected);
  if (next.has(severity)) next.delete(severity);
  else next.add(severity);
  return SEVERITIES.filter((s) => next.has(s));
}

/** A click on a row's severity tag: only that one, or all four with Shift. */
export function severityTagClick(severity: Severity, shift: boolean): Severity[] {
  return shift ? [...SEVERITIES] : [severity];
}

/** A click on a row's source: only that one, or all sources (null) with Shift. */
export function sourceTagClick(source: string, shift: boolean): string[] | null {
  return shift ? null : [source];
}

/** A click in the source menu: from "all", every source but that one; else add or remove it. */
export function toggleSource(selected: readonly string[] | null, source: string, all: readonly string[]): string[] {
  if (selected === null) return all.filter((s) => s !== source);
  return selected.includes(source) ? selected.filter((s) => s !== source) : [...selected, source];
}

/** The distinct sources, in code-unit order. */
export function distinctSources(entries: readonly LogEntry[]): string[] {
  return [...new Set(entries.map((e) => e.source))].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

/** The rows a Shift-click selects: every shown row between the anchor and the clicked one. */
export function rangeSelection(shown: readonly LogEntry[], anchor: number, index: number): number[] {
  const [from, to] = anchor <= index ? [anchor, index] : [index, anchor];
  return shown.slice(Math.max(0, from), to + 1).map((e) => e.id);
}

export const MIN_COLUMN_WIDTH = 50;

export function columnWidth(start: number, dx: number): number {
  return Math.max(MIN_COLUMN_WIDTH, start + dx);
}

/** The panel's height for a pointer at `clientY`, or null when out of the allowed band. */
export function panelHeight(innerHeight: number, clientY: number): number | null {
  const height = innerHeight - clientY - 32;
  return height > 60 && height < innerHeight * 0.7 ? height : null;
}

/** The rows to draw for a scroll position: those in sight and a few around them. */
export function visibleWindow(count: number, scrollTop: number, viewHeight: number, rowHeight: number, overscan = 10) {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - overscan);
  const last = Math.min(count, Math.ceil((scrollTop + viewHeight) / rowHeight) + overscan);
  return { first, last: Math.max(first, last) };
}

export interface ColumnWidths {
  time: number;
  severity: number;
  source: number;
}

export const DEFAULT_WIDTHS: ColumnWidths = { time: 100, severity: 100, source: 150 };

const KEYS = {
  severities: ['velmora-log-severities', 'quennet-log-severities'],
  sources: ['velmora-log-sources', 'quennet-log-sources'],
  autoscroll: ['velmora-log-autoscroll', 'quennet-log-autoscroll'],
  widths: ['velmora-log-col-widths', 'quennet-log-col-widths'],
} as const;

export interface LogPreferences {
  severities: Severity[];
  sources: string[] | null;
  autoscroll: boolean;
  widths: ColumnWidths;
}

const isStringList = (v: unknown): v is string[] => Array.isArray(v) && v.every((s) => typeof s === 'string');

/** The stored preferences, each one that cannot be read replaced by its default. */
export function loadLogPreferences(): LogPreferences {
  const severities = readJson<unknown>(KEYS.severities[0], null, KEYS.severities[1]);
  const sources = readJson<unknown>(KEYS.sources[0], null, KEYS.sources[1]);
  const widths = readJson<unknown>(KEYS.widths[0], null, KEYS.widths[1]);
  const merged = { ...DEFAULT_WIDTHS };
  if (widths && typeof widths === 'object') {
    for (const column of Object.keys(DEFAULT_WIDTHS) as (keyof ColumnWidths)[]) {
      const value = (widths as Record<string, unknown>)[column];
      if (typeof value === 'number' && Number.isFinite(value)) merged[column] = Math.max(MIN_COLUMN_WIDTH, value);
    }
  }
  return {
    severities: isStringList(severities) ? SEVERITIES.filter((s) => severities.includes(s)) : [...SEVERITIES],
    sources: isStringList(sources) ? sources : null,
    autoscroll: readBool(KEYS.autoscroll[0], true, KEYS.autoscroll[1]),
    widths: merged,
  };
}

export function saveLogPreferences(preferences: LogPreferences): void {
  writeJson(KEYS.severities[0], preferences.severities);
  writeJson(KEYS.sources[0], preferences.sources);
  writeBool(KEYS.autoscroll[0], preferences.autoscroll);
  writeJson(KEYS.widths[0], preferences.widths);
}
