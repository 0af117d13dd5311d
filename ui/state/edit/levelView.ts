// The level view of each project: the working level, the hidden levels and whether the picker
// shows, remembered per project id.
import { readJson } from '../storage';
import type { LevelTable } from '../levelHelpers';

export interface LevelViewState {
  working: number | null;
  hidden: number[];
  picker: boolean | null;
}

export const levelStorageKey = (projectId: string) => `velmora-levels:${projectId}`;

const EMPTY: LevelViewState = { working: null, hidden: [], picker: null };

export function readLevelView(projectId: string | null): LevelViewState {
  if (projectId === null) return { ...EMPTY, hidden: [] };
  const stored = readJson<unknown>(levelStorageKey(projectId), null);
  if (typeof stored !== 'object' || stored === null || Array.isArray(stored)) return { ...EMPTY, hidden: [] };
  const { working, hidden, picker } = stored as Record<string, unknown>;
  return {
    working: typeof working === 'number' ? working : null,
    hidden: Array.isArray(hidden) ? hidden.filter((x): x is number => typeof x === 'number') : [],
    picker: typeof picker === 'boolean' ? picker : null,
  };
}

export function workingLevel(view: LevelViewState, levels: LevelTable | null | undefined) {
  if (view.working === null) return null;
  return levels?.entities?.[String(view.working)] ?? null;
}

export function isLevelPickerShown(view: LevelViewState, levels: LevelTable | null | undefined): boolean {
  if (view.picker !== null) return view.picker;
  return Object.keys(levels?.entities ?? {}).length >= 2;
}

/**
 * Which project the page shows: a session number that changes whenever a project is opened or
 * created, and its file once saved. Every new project carries the same metadata id, so the level
 * view is keyed by the file: an unsaved project keeps its view in the page only.
 */
export interface ProjectIdentity {
  session: number;
  path: string | null;
}

/** The storage id of a project's level view, or null when it is not stored. */
export function levelViewId(metadataId: string | null, identity: ProjectIdentity | null): string | null {
  if (identity === null) return metadataId;
  return identity.path === null ? null : `${metadataId ?? ''}@${identity.path}`;
}

/** A project saved under a new name keeps its view; another project starts from its own. */
export function identityKeepsView(before: ProjectIdentity | null, after: ProjectIdentity): boolean {
  return before !== null && before.session === after.session;
}
