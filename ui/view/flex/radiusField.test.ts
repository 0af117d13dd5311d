import { describe, expect, it } from 'vitest';

import { afterRequest, commitFlag, convertExtent, formatLength, nextPreset, parsePositive, presetPlacement, restoredPath, steppedExtent, steppedRadius, toMm } from './radiusField';

describe('parsePositive', () => {
  it.each([
    ['450', 450],
    [' 450 ', 450],
    ['12,5', 12.5],
    ['.5', 0.5],
    ['0', null],
    ['-3', null],
    ['', null],
    ['abc', null],
    ['12abc', null],
    ['Infinity', null],
    ['1e3', 1000],
  ])('"%s" gives %s', (text, value) => {
    expect(parsePositive(text)).toBe(value);
  });

  it('reads inches into millimetres and writes them back with two decimals', () => {
    expect(toMm(2, 'in')).toBeCloseTo(50.8, 9);
    expect(formatLength(50.8, 'in')).toBe('2.00');
    expect(formatLength(449.6, 'mm')).toBe('450');
  });
});

describe('arrow steps', () => {
  it.each([
    { typed: null, current: null, unit: 'mm', direction: 1, fine: false, result: 370, why: 'empty, no radius: the project minimum plus a step' },
    { typed: 450, current: 300, unit: 'mm', direction: 1, fine: true, result: 451, why: 'the typed radius first, a fine step' },
    { typed: null, current: 299.6, unit: 'mm', direction: -1, fine: false, result: 290, why: 'the current radius rounded' },
    { typed: 5, current: null, unit: 'mm', direction: -1, fine: false, result: 10, why: 'never below one step' },
    { typed: 10.05, current: null, unit: 'in', direction: 1, fine: true, result: 10.15, why: 'inches, rounded to 0.01' },
  ] as const)('$why', ({ typed, current, unit, direction, fine, result }) => {
    expect(steppedRadius(typed, current, 360, unit, direction, fine)).toBe(result);
  });

  it.each([
    { typed: null, unit: 'deg', direction: 1, fine: false, result: 5 },
    { typed: 45, unit: 'deg', direction: -1, fine: true, result: 44 },
    { typed: 3, unit: 'deg', direction: -1, fine: false, result: 5 },
    { typed: 100, unit: 'length', direction: 1, fine: false, result: 110 },
  ] as const)('extent $typed $unit $direction', ({ typed, unit, direction, fine, result }) => {
    expect(steppedExtent(typed, unit, 'mm', direction, fine)).toBe(result);
  });
});

describe('convertExtent', () => {
  it.each([
    { extent: 90, radius: 400, to: 'length', result: 200 * Math.PI },
    { extent: 200 * Math.PI, radius: 400, to: 'deg', result: 90 },
    { extent: null, radius: 400, to: 'deg', result: null },
    { extent: 90, radius: null, to: 'length', result: null },
  ] as const)('$extent over $radius to $to', ({ extent, radius, to, result }) => {
    const converted = convertExtent(extent, radius, to);
    if (result === null) expect(converted).toBeNull();
    else expect(converted).toBeCloseTo(result, 9);
  });
});

describe('one undo step per pending edit', () => {
  it('commits the first request that succeeds, then not again; restores only what it changed', () => {
    let pending = { path: ['before'], committed: false };
    expect(restoredPath(pending)).toBeNull();
    expect(commitFlag(pending)).toBe(true);
    pending = afterRequest(pending, false);
    expect(commitFlag(pending)).toBe(true);
    pending = afterRequest(pending, true);
    expect(commitFlag(pending)).toBe(false);
    pending = afterRequest(pending, true);
    expect(commitFlag(pending)).toBe(false);
    expect(restoredPath(pending)).toEqual(['before']);
    expect(restoredPath(null)).toBeNull();
  });
});

describe('the preset list', () => {
  it.each([
    [null, 1, 0],
    [null, -1, 4],
    [2, 1, 3],
    [4, 1, 4],
    [0, -1, 0],
  ] as const)('from %s, a press %d goes to %d of five (no wrapping)', (from, direction, to) => {
    expect(nextPreset(from, 5, direction)).toBe(to);
  });

  it.each([
    { why: 'below, 4 px under the input', top: 100, height: 200, viewport: 800, at: 134 },
    { why: 'above when it does not fit below and there is more room above', top: 600, height: 200, viewport: 800, at: 396 },
    { why: 'below when it fits nowhere but there is more room below', top: 100, height: 900, viewport: 800, at: 134 },
  ])('opens $why', ({ top, height, viewport, at }) => {
    const place = presetPlacement({ top, bottom: top + 30, left: 40, width: 60 }, height, viewport);
    expect(place).toEqual({ top: at, left: 40, minWidth: 60 });
  });
});
