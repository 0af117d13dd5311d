// What the assistant remembers: its settings across projects, and per project the offers made,
// the items ticked by hand and a few flags. Every new project carries the same metadata id, so a
// project's record is keyed by its file, as the level view is; an unsaved project keeps its
// record in the page only.
import { levelViewId, type ProjectIdentity } from '../../state/edit/levelView';
import { readJson, writeJson } from '../../state/storage';
import { OFFERS } from './offers';
import type { TopicId } from './facts';

export const SETTINGS_KEY = 'velmora-assistant';

export interface AssistantSettings {
  introduced: boolean;
  muted: boolean;
}

export interface AssistantProgress {
  offers: string[];
  drove: boolean;
  checked: string[];
  frameSized?: boolean;
  travelled?: boolean;
}

export const defaultProgress = (): AssistantProgress => ({ offers: [], drove: false, checked: [] });

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const strings = (v: unknown, fallback: string[]) => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : fallback);

export function readSettings(): AssistantSettings {
  const stored = readJson<unknown>(SETTINGS_KEY, null);
  const s = isObject(stored) ? stored : {};
  return { introduced: s.introduced === true, muted: s.muted === true };
}

export function writeSettings(settings: AssistantSettings): void {
  writeJson(SETTINGS_KEY, settings);
}

/**
 * The key of a project in the comparisons of the facts: one per opening, whatever its id; null
 * until the page knows which opening it shows.
 */
export function projectKey(metadataId: string | null, identity: ProjectIdentity | null): string | null {
  if (metadataId === null || identity === null) return null;
  return `${identity.session}/${metadataId}`;
}

/** Where a project's record is stored, or null when it lives in the page only (or its file is not known yet). */
export function progressStorageKey(metadataId: string | null, identity: ProjectIdentity | null): string | null {
  if (metadataId === null || identity === null) return null;
  const id = levelViewId(metadataId, identity);
  return id === null ? null : `${SETTINGS_KEY}:${id}`;
}

/** The stored record merged over the defaults; unreadable or missing gives the defaults. */
export function readProgress(key: string | null): AssistantProgress {
  const base = defaultProgress();
  if (key === null) return base;
  const stored = readJson<unknown>(key, null);
  if (!isObject(stored)) return base;
  const progress: AssistantProgress = {
    offers: strings(stored.offers, base.offers),
    drove: typeof stored.drove === 'boolean' ? stored.drove : base.drove,
    checked: strings(stored.checked, base.checked),
  };
  if (typeof stored.frameSized === 'boolean') progress.frameSized = stored.frameSized;
  if (typeof stored.travelled === 'boolean') progress.travelled = stored.travelled;
  return progress;
}

export function writeProgress(key: string | null, progress: AssistantProgress): void {
  if (key !== null) writeJson(key, progress);
}

/** The record with the given topics started over: their ticks, their offers and their flags. */
export function resetTopics(progress: AssistantProgress, topics: readonly TopicId[]): AssistantProgress {
  const reset = new Set<string>(topics);
  const offersOf = new Set(OFFERS.filter((o) => reset.has(o.topic)).map((o) => o.id));
  const next: AssistantProgress = {
    ...progress,
    checked: progress.checked.filter((c) => !reset.has(c.split('.')[0] ?? '')),
    offers: progress.offers.filter((o) => !offersOf.has(o)),
  };
  if (reset.has('frame')) next.frameSized = false;
  if (reset.has('manual')) next.drove = false;
  if (reset.has('auto')) delete next.travelled;
  return next;
}

export function toggleChecked(progress: AssistantProgress, key: string): AssistantProgress {
  const checked = progress.checked.includes(key) ? progress.checked.filter((c) => c !== key) : [...progress.checked, key];
  return { ...progress, checked };
}
