// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';

import { progressStorageKey, projectKey, readProgress, readSettings, resetTopics, writeProgress, writeSettings } from './progress';

beforeEach(() => localStorage.clear());

describe("a project's record", () => {
  it('is kept per file, never under the id every new project shares', () => {
    const unsaved = progressStorageKey('default-id', { session: 1, path: null });
    const saved = progressStorageKey('default-id', { session: 1, path: '/home/u/a.vlm' });
    expect(unsaved).toBeNull();
    expect(saved).toBe('velmora-assistant:default-id@/home/u/a.vlm');
    expect(progressStorageKey('default-id', { session: 5, path: '/home/u/a.vlm' })).toBe(saved);
    expect(progressStorageKey('default-id', { session: 1, path: '/home/u/b.vlm' })).not.toBe(saved);
    expect(progressStorageKey(null, { session: 1, path: '/home/u/a.vlm' })).toBeNull();
    // Before the page knows the file, nothing is read or written under the shared id.
    expect(progressStorageKey('default-id', null)).toBeNull();
  });

  it('tells two openings apart even when their ids agree', () => {
    expect(projectKey('default-id', { session: 1, path: null })).not.toBe(projectKey('default-id', { session: 2, path: null }));
    expect(projectKey(null, { session: 1, path: null })).toBeNull();
    expect(projectKey('default-id', null)).toBeNull();
  });

  it('reopened, gives back its ticks and offers; a new project starts fresh', () => {
    const key = progressStorageKey('default-id', { session: 1, path: '/p/a.vlm' });
    writeProgress(key, { offers: ['frame_fit'], drove: true, checked: ['frame.size'], frameSized: true });
    expect(readProgress(progressStorageKey('default-id', { session: 2, path: '/p/a.vlm' }))).toEqual({
      offers: ['frame_fit'],
      drove: true,
      checked: ['frame.size'],
      frameSized: true,
    });
    expect(readProgress(progressStorageKey('default-id', { session: 3, path: null }))).toEqual({ offers: [], drove: false, checked: [] });
  });

  it.each<[string, string, object]>([
    ['unreadable JSON gives the defaults', '{oops', { offers: [], drove: false, checked: [] }],
    ['an array gives the defaults', '[1]', { offers: [], drove: false, checked: [] }],
    ['stored members merge over the defaults', '{"drove":true,"travelled":false}', { offers: [], drove: true, checked: [], travelled: false }],
    ['members of the wrong type are dropped', '{"offers":"x","checked":[1,"a.b"],"frameSized":"yes"}', { offers: [], drove: false, checked: ['a.b'] }],
  ])('%s', (_, text, progress) => {
    localStorage.setItem('velmora-assistant:x', text);
    expect(readProgress('velmora-assistant:x')).toEqual(progress);
  });

  it('writes nothing without a place to store it', () => {
    writeProgress(null, { offers: ['x'], drove: true, checked: [] });
    expect(localStorage.length).toBe(0);
  });

  it('starts the topics reset over: their ticks, their offers and their flags', () => {
    const progress = {
      offers: ['frame_fit', 'circuit_closed', 'train_placed'],
      drove: true,
      checked: ['frame.size', 'tracks.close', 'manual.reverse'],
      frameSized: true,
      travelled: true,
    };
    expect(resetTopics(progress, ['frame', 'manual', 'auto'])).toEqual({ offers: ['circuit_closed'], drove: false, checked: ['tracks.close'], frameSized: false });
    expect(resetTopics(progress, ['tracks'])).toEqual({ ...progress, offers: ['frame_fit', 'train_placed'], checked: ['frame.size', 'manual.reverse'] });
  });
});

describe('the settings', () => {
  it('read their defaults, and what was written', () => {
    expect(readSettings()).toEqual({ introduced: false, muted: false });
    writeSettings({ introduced: true, muted: true });
    expect(readSettings()).toEqual({ introduced: true, muted: true });
    localStorage.setItem('velmora-assistant', 'nope');
    expect(readSettings()).toEqual({ introduced: false, muted: false });
  });
});
