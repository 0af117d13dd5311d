import { describe, expect, it } from 'vitest';

import { levelAtHeight, nearestOtherLevel, rampGrade, selectionLengths } from './heightRules';
import { speedLimitState, speedUnits } from './speedLimit';

describe('the grade of a ramp', () => {
  it.each([
    ['1000 mm from 0 to 40 mm under the default 3 %', 0, 40, 1000, undefined, 0.04, true],
    ['the same under a 5 % limit', 0, 40, 1000, 5, 0.04, false],
    ['exactly 3 %', 0, 30, 1000, undefined, 0.03, false],
    ['down the other way', 40, 0, 1000, undefined, -0.04, true],
    ['no length', 0, 40, 0, undefined, 0, false],
  ])('%s', (_name, start, end, length, max, grade, steep) => {
    const answer = rampGrade(start, end, length, max);
    expect(answer.grade).toBeCloseTo(grade, 9);
    expect(answer.steep).toBe(steep);
  });
});

describe('levels', () => {
  const levels = [
    { id: 1, name: 'Ground', altitude: 0 },
    { id: 4, name: 'Low', altitude: 40 },
    { id: 2, name: 'Mid', altitude: 80 },
    { id: 3, name: 'High', altitude: 120 },
  ];
  it.each([
    [80, 'Low'],
    [0, 'Low'],
    [120, 'Mid'],
  ])('a level at %i mm moves its tracks to %s', (altitude, target) => {
    const level = levels.find((l) => l.altitude === altitude)!;
    expect(nearestOtherLevel(level, levels)?.name).toBe(target);
  });
  it('has nowhere to move the tracks of the only level', () => {
    expect(nearestOtherLevel(levels[0]!, [levels[0]!])).toBeNull();
  });
  it.each([
    [40, 'Low'],
    [40.000001, 'Low'],
    [40.01, null],
  ])('a height field at %f shows %s', (height, name) => {
    expect(levelAtHeight(height, levels)?.name ?? null).toBe(name);
  });
});

describe('the lengths of a selection', () => {
  const path = { id: 1, from_port: 1, to_port: 2, length: 100 };
  const piece = (turnout: boolean, paths = [path]) => () => ({ turnout, paths });
  it('sums drawn and real lengths', () => {
    const tracks = [
      { id: 1, definition: 1, port_offsets: { 1: 10 } },
      { id: 2, definition: 1, real_length: 150 },
    ];
    expect(selectionLengths(tracks, piece(false))).toEqual({ drawn: 190, current: 240, anyReal: true });
  });
  it.each([
    ['a turnout', piece(true)],
    ['a piece of two paths', piece(false, [path, { ...path, id: 2 }])],
  ])('has no length section with %s', (_name, pieceOf) => {
    expect(selectionLengths([{ id: 1, definition: 1 }], pieceOf)).toBeNull();
  });
  it('has none when a track is missing', () => {
    expect(selectionLengths([undefined], piece(false))).toBeNull();
  });
});

describe('the speed-limit field', () => {
  const units = speedUnits({ scale: 'HO', unit: 'Mm', speed_unit: 'KmH' });
  it.each([
    ['', '', true, null, false],
    ['  ', '', true, null, false],
    ['60', '', true, 60 / (87 * 0.0036), true],
    ['60', '60', true, 60 / (87 * 0.0036), false],
    ['0', '', false, null, true],
    ['-5', '', false, null, true],
    ['fast', '', false, null, true],
    ['', '60', true, null, true],
  ])('%j (started as %j)', (text, start, valid, speed, dirty) => {
    const state = speedLimitState(text, start, units);
    expect(state.valid).toBe(valid);
    expect(state.dirty).toBe(dirty);
    if (speed === null) expect(state.speed).toBeNull();
    else expect(state.speed).toBeCloseTo(speed, 6);
  });
});
