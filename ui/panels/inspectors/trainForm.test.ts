import { describe, expect, it, vi } from 'vitest';

import { moveEntry } from '../../kit/listMove';
import { addableLocomotives, createPreviewer, cruiseOf, newWagon, totalLength, type CompositionEntry } from './trainForm';

describe('compositions', () => {
  it.each([
    ['HO', 161],
    ['N', 88],
    ['Z', 64],
  ])('a new wagon in %s is %i mm long, brown and seen by the sensors', (scale, length) => {
    expect(newWagon(scale)).toEqual({ type: 'Wagon', representation: { type: 'Default', color: '#8b5e3c' }, length_mm: length, triggers_sensors: true });
  });

  it('adds up the wagons and the locomotives the mirror knows', () => {
    const composition: CompositionEntry[] = [{ type: 'Locomotive', id: 1, reversed: false }, newWagon('HO'), { type: 'Locomotive', id: 9, reversed: true }];
    expect(totalLength(composition, { 1: { length_mm: 230 } })).toBe(391);
  });

  it('offers the locomotives not in the composition, by name, and moves a row', () => {
    const composition: CompositionEntry[] = [{ type: 'Locomotive', id: 1, reversed: false }];
    const offered = addableLocomotives(composition, [{ id: 3, name: 'Zeta' }, { id: 1, name: 'Alpha' }, { id: 2, name: 'Beta' }], (a, b) => a.localeCompare(b));
    expect(offered.map((l) => l.id)).toEqual([2, 3]);
    expect(moveEntry(['a', 'b', 'c'], 0, 2)).toEqual(['b', 'c', 'a']);
  });

  it.each([
    ['', true, null],
    ['  ', true, null],
    ['60', true, 60 / (87 * 0.0036)],
    ['60,5', true, 60.5 / (87 * 0.0036)],
    ['0', false, null],
    ['fast', false, null],
  ])('reads the cruise text %j', (text, valid, mmS) => {
    const cruise = cruiseOf(text, 'KmH', 'HO');
    expect(cruise.valid).toBe(valid);
    if (mmS === null) expect(cruise.mmS).toBeNull();
    else expect(cruise.mmS).toBeCloseTo(mmS, 6);
  });
});

describe('the composition preview', () => {
  it('asks once for a burst of changes within the delay', async () => {
    vi.useFakeTimers();
    const ask = vi.fn(async (n: number) => n);
    const show = vi.fn();
    const previewer = createPreviewer(ask, show);
    previewer.request(1);
    await vi.advanceTimersByTimeAsync(100);
    previewer.request(2);
    await vi.advanceTimersByTimeAsync(100);
    previewer.request(3);
    await vi.advanceTimersByTimeAsync(150);
    expect(ask.mock.calls).toEqual([[3]]);
    expect(show).toHaveBeenLastCalledWith(3);
    vi.useRealTimers();
  });

  it('drops an answer that comes after a newer change, and shows none for a failure', async () => {
    vi.useFakeTimers();
    const answers: ((value: string) => void)[] = [];
    const ask = vi.fn(() => new Promise<string>((resolve) => answers.push(resolve)));
    const show = vi.fn();
    const previewer = createPreviewer(ask, show);
    previewer.request('old');
    await vi.advanceTimersByTimeAsync(150);
    previewer.request('new');
    await vi.advanceTimersByTimeAsync(150);
    answers[1]?.('new answer');
    answers[0]?.('old answer');
    await vi.advanceTimersByTimeAsync(0);
    expect(show.mock.calls).toEqual([['new answer']]);

    const failing = createPreviewer(() => Promise.reject(new Error('no train')), show);
    failing.request('x');
    await vi.advanceTimersByTimeAsync(150);
    expect(show).toHaveBeenLastCalledWith(null);
    vi.useRealTimers();
  });

  it('clears the preview at once and forgets a pending request', async () => {
    vi.useFakeTimers();
    const ask = vi.fn(async () => 'late');
    const show = vi.fn();
    const previewer = createPreviewer(ask, show);
    previewer.request(1);
    previewer.clear();
    await vi.advanceTimersByTimeAsync(300);
    expect(ask).not.toHaveBeenCalled();
    expect(show.mock.calls).toEqual([[null]]);
    vi.useRealTimers();
  });
});
