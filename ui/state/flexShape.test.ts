// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { EXTENT_UNIT_KEY, useFlexShapeStore } from './flexShape';

const INITIAL = useFlexShapeStore.getState();
const store = () => useFlexShapeStore.getState();

beforeEach(() => {
  localStorage.clear();
  useFlexShapeStore.setState(INITIAL, true);
});

describe('flexible shape store', () => {
  it('asks the editor for the shape, and answers false without one', () => {
    expect(store().request({ radius: 450, extent: null }, true)).toBe(false);
    expect(store()).toMatchObject({ radius: 450, extent: null, side: 'left' });
    const shape = vi.fn(() => true);
    store().setEditor({ shape, path: () => [], restore: () => {} });
    expect(store().request({ radius: 500, extent: 30, side: 'right' }, false)).toBe(true);
    expect(shape).toHaveBeenCalledWith(false);
    expect(store()).toMatchObject({ radius: 500, extent: 30, side: 'right' });
  });

  it.each([
    { from: 'deg' as const, to: 'length' as const, radius: 400, extent: 90, expected: 200 * Math.PI },
    { from: 'length' as const, to: 'deg' as const, radius: 400, extent: 200 * Math.PI, expected: 90 },
    { from: 'deg' as const, to: 'length' as const, radius: null, extent: 90, expected: null },
  ])('turns an extent of $extent $from into $to with the radius $radius, and keeps the unit', ({ from, to, radius, extent, expected }) => {
    useFlexShapeStore.setState({ extentUnit: from, radius, extent });
    store().setExtentUnit(to);
    expect(store().extentUnit).toBe(to);
    if (expected === null) expect(store().extent).toBeNull();
    else expect(store().extent).toBeCloseTo(expected, 9);
    expect(localStorage.getItem(EXTENT_UNIT_KEY)).toBe(to);
  });

  it('unlocks only what is set, and forgetting moves the epoch on', () => {
    const before = store();
    store().unlock();
    expect(store()).toBe(before);
    store().restoreValues({ radius: 300, extent: 20 });
    store().setProblem('too_long');
    store().unlock();
    expect(store()).toMatchObject({ radius: null, extent: null, problem: null, epoch: 0 });
    store().forget();
    expect(store().epoch).toBe(1);
  });

  it('a dragged arc clears the problem; a reset starts afresh for another track', () => {
    store().setProblem('too_small');
    store().setDragged(45, 'right');
    expect(store()).toMatchObject({ extent: 45, side: 'right', problem: null });
    store().restoreValues({ radius: 300, extent: 20 });
    store().reset(7);
    expect(store()).toMatchObject({ trackId: 7, side: 'left', radius: null, extent: null, problem: null });
  });
});
