import { beforeEach, describe, expect, it } from 'vitest';

import { loadEnded, loadReached, loadShare, loadStarted, useLoadProgress } from './loadProgress';

const phase = () => useLoadProgress.getState().phase;

beforeEach(() => loadEnded());

describe('the progress of an open', () => {
  it('goes from reading to fetching to drawing, then ends', () => {
    loadStarted();
    expect(phase()).toBe('reading');
    loadReached('fetching');
    expect(phase()).toBe('fetching');
    loadReached('drawing');
    expect(phase()).toBe('drawing');
    loadEnded();
    expect(phase()).toBeNull();
  });

  it.each([
    ['a refetch without a load (an undo)', () => loadReached('fetching'), null],
    ['a step back (a second refetch while drawing)', () => (loadStarted(), loadReached('drawing'), loadReached('fetching')), 'drawing'],
  ])('is not started by %s', (_case, run, expected) => {
    run();
    expect(phase()).toBe(expected);
  });

  it('gives each step its share of the bar', () => {
    expect([loadShare('reading'), loadShare('fetching'), loadShare('drawing')]).toEqual([0, 1 / 3, 2 / 3]);
  });
});
