// The newer release, as the last check found it, and the state of the update dialog. Checks
// the user did not ask for only refresh what is known; they never open the dialog.
import { createStore, type StoreApi } from 'zustand/vanilla';

import { plainText } from '../../state/errors';
import { BUILT_IN_SETTINGS } from '../../state/programSettings';
import { readText, writeText } from '../../state/storage';

export interface LatestRelease {
  version: string;
  pub_date?: string | null;
  notes?: Record<string, { title?: string | null; url?: string | null } | null> | null;
  download_page?: Record<string, string | null> | null;
}

export type UpdateDialogState = 'closed' | 'checking' | 'available' | 'up_to_date' | 'error';

export interface UpdateStore {
  update: LatestRelease | null;
  currentVersion: string | null;
  dismissedVersion: string | null;
  dialog: UpdateDialogState;
  error: string | null;
  check(asked: boolean): Promise<void>;
  openDialog(): void;
  closeDialog(): void;
  dismiss(): void;
}

export const DISMISSED_KEY = 'velmora.update.dismissed';

export interface UpdateDeps {
  invoke: (cmd: string) => Promise<unknown>;
  read?: (key: string) => string | null;
  write?: (key: string, value: string) => void;
}

function releaseOf(value: unknown): LatestRelease | null {
  if (typeof value !== 'object' || value === null) return null;
  const version = (value as LatestRelease).version;
  return typeof version === 'string' && version !== '' ? (value as LatestRelease) : null;
}

export function createUpdateStore({ invoke, read = readText, write = writeText }: UpdateDeps): StoreApi<UpdateStore> {
  return createStore<UpdateStore>((set, get) => ({
    update: null,
    currentVersion: null,
    dismissedVersion: read(DISMISSED_KEY),
    dialog: 'closed',
    error: null,

    async check(asked) {
      if (asked) set({ dialog: 'checking', error: null });
      try {
        const answer = (await invoke('check_for_update')) as { update?: unknown; current_version?: unknown } | null;
        const update = releaseOf(answer?.update);
        const current = typeof answer?.current_version === 'string' ? answer.current_version : get().currentVersion;
        set({ update, currentVersion: current });
        if (asked && get().dialog === 'checking') set({ dialog: update ? 'available' : 'up_to_date' });
      } catch (failure) {
        console.warn('Update check failed:', failure);
        if (asked && get().dialog === 'checking') set({ dialog: 'error', error: plainText(failure) });
      }
    },
    openDialog() {
      set({ dialog: get().update ? 'available' : 'closed' });
    },
    closeDialog() {
      set({ dialog: 'closed' });
    },
    dismiss() {
      const { update } = get();
      if (!update) return;
      write(DISMISSED_KEY, update.version);
      set({ dismissedVersion: update.version, dialog: 'closed' });
    },
  }));
}

/** The release the status bar announces: the newer one, unless the user skipped it. */
export function announcedRelease(state: Pick<UpdateStore, 'update' | 'dismissedVersion'>): LatestRelease | null {
  return state.update && state.update.version !== state.dismissedVersion ? state.update : null;
}

export const FIRST_CHECK_MS = 10_000;
export const CHECK_EVERY_MS = 24 * 60 * 60 * 1000;

export interface Timers {
  setTimeout: (fn: () => void, ms: number) => unknown;
  clearTimeout: (id: unknown) => void;
  setInterval: (fn: () => void, ms: number) => unknown;
  clearInterval: (id: unknown) => void;
}

const realTimers: Timers = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (id) => globalThis.clearTimeout(id as ReturnType<typeof setTimeout>),
  setInterval: (fn, ms) => globalThis.setInterval(fn, ms),
  clearInterval: (id) => globalThis.clearInterval(id as ReturnType<typeof setInterval>),
};

/** The silent checks: 10 s after start, then once a day; the returned function stops both. */
export function schedulePeriodicChecks(check: () => void, timers: Timers = realTimers): () => void {
  let interval: unknown = null;
  const first = timers.setTimeout(() => {
    check();
    interval = timers.setInterval(check, CHECK_EVERY_MS);
  }, FIRST_CHECK_MS);
  return () => {
    timers.clearTimeout(first);
    if (interval !== null) timers.clearInterval(interval);
  };
}

/** An address the remote reply gave, kept only when it is a plain http(s) address. */
export function webAddress(text: unknown): string | null {
  if (typeof text !== 'string' || text.trim() === '') return null;
  let url: URL;
  try {
    url = new URL(text.trim());
  } catch {
    return null;
  }
  return url.protocol === 'https:' || url.protocol === 'http:' ? url.href : null;
}

const languageOf = (language: string) => (language.toLowerCase().startsWith('fr') ? 'fr' : 'en');

/** The notes in the interface's language, else in English, else none. */
export function releaseNotes(release: LatestRelease, language: string): { title: string | null; url: string | null } | null {
  const notes = release.notes?.[languageOf(language)] ?? release.notes?.en ?? null;
  if (!notes) return null;
  return { title: typeof notes.title === 'string' && notes.title !== '' ? notes.title : null, url: webAddress(notes.url) };
}

/** The download page in the interface's language, else in English, else the site's own page. */
export function downloadPage(release: LatestRelease, language: string, site: string = BUILT_IN_SETTINGS.webSite): string {
  const pages = release.download_page ?? {};
  return webAddress(pages[languageOf(language)]) ?? webAddress(pages.en) ?? `${site}/download`;
}

/** The release day at noon local time, written as the web view writes dates in that language. */
export function releaseDate(pubDate: string | null | undefined, language: string): string | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(pubDate ?? '');
  if (!match) return null;
  const date = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]), 12);
  if (Number.isNaN(date.getTime())) return null;
  return new Intl.DateTimeFormat(languageOf(language) === 'fr' ? 'fr-FR' : 'en-US', { day: 'numeric', month: 'long', year: 'numeric' }).format(date);
}
