import { describe, expect, it, vi } from 'vitest';

import {
  announcedRelease,
  CHECK_EVERY_MS,
  createUpdateStore,
  DISMISSED_KEY,
  downloadPage,
  FIRST_CHECK_MS,
  releaseDate,
  releaseNotes,
  schedulePeriodicChecks,
  webAddress,
  type LatestRelease,
} from './updateStore';

const release = (version: string, extra: Partial<LatestRelease> = {}): LatestRelease => ({ version, ...extra });

function storeWith(answers: (() => unknown)[], stored: Record<string, string> = {}) {
  const storage = { ...stored };
  const invoke = vi.fn(async () => {
    const next = answers.shift();
    if (!next) throw new Error('no answer');
    return next();
  });
  const store = createUpdateStore({ invoke, read: (k) => storage[k] ?? null, write: (k, v) => void (storage[k] = v) });
  return { store, storage, invoke };
}

const answer = (version: string | null, current = '2.6.1') => () => ({ current_version: current, update: version ? release(version) : null });
const failing = (message: string) => () => {
  throw message;
};

describe('the update store', () => {
  it('announces 2.7.0 after a silent check without opening the dialog', async () => {
    const { store } = storeWith([answer('2.7.0')]);
    await store.getState().check(false);
    expect(store.getState().dialog).toBe('closed');
    expect(announcedRelease(store.getState())?.version).toBe('2.7.0');
    expect(store.getState().currentVersion).toBe('2.6.1');
  });

  it('skipping a version hides it, but an asked check still shows it without the skip', async () => {
    const { store, storage } = storeWith([answer('2.7.0'), answer('2.7.0'), answer('2.7.0'), answer('2.8.0')]);
    await store.getState().check(false);
    store.getState().dismiss();
    expect(storage[DISMISSED_KEY]).toBe('2.7.0');
    await store.getState().check(false);
    expect(announcedRelease(store.getState())).toBeNull();
    await store.getState().check(true);
    expect(store.getState().dialog).toBe('available');
    expect(store.getState().dismissedVersion).toBe('2.7.0');
    await store.getState().check(false);
    expect(announcedRelease(store.getState())?.version).toBe('2.8.0');
  });

  it('reads the skipped version back at start', async () => {
    const { store } = storeWith([answer('2.7.0')], { [DISMISSED_KEY]: '2.7.0' });
    await store.getState().check(false);
    expect(announcedRelease(store.getState())).toBeNull();
  });

  it.each([
    ['an asked check that finds nothing newer', [answer(null)], true, 'up_to_date', null],
    ['an asked check without network', [failing('network unreachable')], true, 'error', 'network unreachable'],
    ['a silent check that fails', [failing('network unreachable')], false, 'closed', null],
  ])('%s', async (_name, answers, asked, dialog, error) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { store } = storeWith(answers);
    await store.getState().check(asked);
    expect(store.getState().dialog).toBe(dialog);
    expect(store.getState().error).toBe(error);
  });

  it('keeps what the last successful check found when a later one fails', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { store } = storeWith([answer('2.7.0'), failing('offline')]);
    await store.getState().check(false);
    await store.getState().check(false);
    expect(announcedRelease(store.getState())?.version).toBe('2.7.0');
  });

  it('does not reopen a "checking" dialog the user closed before the answer', async () => {
    let resolve: (value: unknown) => void = () => {};
    const store = createUpdateStore({ invoke: () => new Promise((r) => (resolve = r)), read: () => null, write: () => {} });
    const checking = store.getState().check(true);
    expect(store.getState().dialog).toBe('checking');
    store.getState().closeDialog();
    resolve({ current_version: '2.6.1', update: release('2.7.0') });
    await checking;
    expect(store.getState().dialog).toBe('closed');
    expect(announcedRelease(store.getState())?.version).toBe('2.7.0');
  });

  it('opens the dialog from the indicator only when a release is known, and skips nothing without one', () => {
    const { store, storage } = storeWith([]);
    store.getState().openDialog();
    expect(store.getState().dialog).toBe('closed');
    store.getState().dismiss();
    expect(storage).toEqual({});
  });

  it('keeps the current version when an answer lacks it', async () => {
    const { store } = storeWith([answer(null, '2.6.1'), () => ({ update: null })]);
    await store.getState().check(false);
    await store.getState().check(false);
    expect(store.getState().currentVersion).toBe('2.6.1');
  });
});

describe('the periodic checks', () => {
  it('checks 10 s after start, then once a day, and stops when cancelled', () => {
    vi.useFakeTimers();
    try {
      const check = vi.fn();
      const stop = schedulePeriodicChecks(check);
      vi.advanceTimersByTime(FIRST_CHECK_MS - 1);
      expect(check).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      expect(check).toHaveBeenCalledTimes(1);
      vi.advanceTimersByTime(CHECK_EVERY_MS * 2);
      expect(check).toHaveBeenCalledTimes(3);
      stop();
      vi.advanceTimersByTime(CHECK_EVERY_MS * 2);
      expect(check).toHaveBeenCalledTimes(3);
    } finally {
      vi.useRealTimers();
    }
  });

  it('never checks when cancelled before the first one', () => {
    vi.useFakeTimers();
    try {
      const check = vi.fn();
      schedulePeriodicChecks(check)();
      vi.advanceTimersByTime(CHECK_EVERY_MS);
      expect(check).not.toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('the addresses and texts of a release', () => {
  it.each([
    ['https://velmora.app/fr/2.7', 'https://velmora.app/fr/2.7'],
    ['http://example.org/notes', 'http://example.org/notes'],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['mailto:someone@example.org', null],
    ['/download', null],
    ['', null],
    [42, null],
  ])('the remote address %j is kept as %j', (text, expected) => {
    expect(webAddress(text)).toBe(expected);
  });

  const full = release('2.7.0', {
    pub_date: '2026-12-27',
    notes: { en: { title: 'Winter', url: 'https://velmora.app/en/2.7' }, fr: { title: 'Hiver', url: 'javascript:void(0)' } },
    download_page: { en: 'https://velmora.app/en/download', fr: 'https://velmora.app/fr/telecharger' },
  });

  it.each([
    ['French notes, whose unsafe address is dropped', full, 'fr-FR', { title: 'Hiver', url: null }],
    ['English notes for another language', full, 'de', { title: 'Winter', url: 'https://velmora.app/en/2.7' }],
    ['no notes', release('2.7.0'), 'en', null],
  ])('%s', (_name, r, language, expected) => {
    expect(releaseNotes(r, language)).toEqual(expected);
  });

  it.each([
    ['in the language', full, 'fr', 'https://velmora.app/fr/telecharger'],
    ['in English otherwise', full, 'de', 'https://velmora.app/en/download'],
    ['the site page without any', release('2.7.0'), 'fr', 'https://velmora.app/download'],
    ['the site page when the given one is unsafe', release('2.7.0', { download_page: { en: 'file:///tmp/x' } }), 'en', 'https://velmora.app/download'],
  ])('the download page %s', (_name, r, language, expected) => {
    expect(downloadPage(r, language)).toBe(expected);
  });

  it.each([
    ['2026-12-27', 'en', 'December 27, 2026'],
    ['2026-12-27', 'fr', '27 décembre 2026'],
    ['2026-12-27T23:30:00Z', 'en', 'December 27, 2026'],
    [null, 'en', null],
    ['soon', 'en', null],
  ])('the release date %j in %s', (date, language, expected) => {
    expect(releaseDate(date, language)).toBe(expected);
  });
});
