import { describe, expect, it } from 'vitest';

import {
  belowGround,
  formatGrade,
  gradeLimits,
  isGroundLevel,
  maxTrackGrade,
  measuredLength,
  pathGrade,
  pathLength,
  sortedLevels,
  trackAltitudeRange,
  trackMeanAltitude,
  trackOnLevel,
  trackVisible,
  visibleTrackIds,
  type Catalogue,
  type PlacedTrack,
} from './levelHelpers';

const piece = { id: 7, ports: [1, 2], paths: [10] };
const catalogue: Catalogue = {
  definitions: { 7: piece },
  paths: { '7_10': { id: 10, from_port: 1, to_port: 2, length: 200 } },
};
const ramp: PlacedTrack = { id: 1, definition: 7, port_altitudes: { 1: 0, 2: 80 } };
const flat: PlacedTrack = { id: 2, definition: 7 };
const ground = { id: 1, name: 'Ground', altitude: 0 };
const upper = { id: 2, name: 'Upper', altitude: 80 };
const levels = [ground, upper];

describe('levels', () => {
  it('sorts by altitude, then id', () => {
    const table = { entities: { 3: { id: 3, altitude: 80 }, 1: { id: 1, altitude: 80 }, 2: { id: 2 } } };
    expect(sortedLevels(table).map((l) => l.id)).toEqual([2, 1, 3]);
    expect(sortedLevels(undefined)).toEqual([]);
    expect(isGroundLevel({ id: 9 })).toBe(true);
    expect(isGroundLevel({ id: 9, altitude: 0.6 })).toBe(false);
  });

  it('puts a track on the levels its ports reach, within half a millimetre', () => {
    expect(trackAltitudeRange(ramp, piece)).toEqual([0, 80]);
    expect(trackMeanAltitude(ramp, piece)).toBe(40);
    expect(trackAltitudeRange(flat, undefined)).toEqual([0, 0]);
    expect(trackOnLevel(ramp, piece, { id: 3, altitude: 80.5 })).toBe(true);
    expect(trackOnLevel(ramp, piece, { id: 3, altitude: 80.6 })).toBe(false);
    expect(trackOnLevel(flat, piece, { id: 3, altitude: -0.5 })).toBe(true);
  });

  it.each([
    { hidden: [], ramp: true, flat: true },
    { hidden: [2], ramp: true, flat: true },
    { hidden: [1], ramp: true, flat: false },
    { hidden: [1, 2], ramp: false, flat: false },
  ])('with levels $hidden hidden, the ramp shows: $ramp, the flat track: $flat', ({ hidden, ramp: r, flat: f }) => {
    expect(trackVisible(ramp, piece, { levels, hidden })).toBe(r);
    expect(trackVisible(flat, piece, { levels, hidden })).toBe(f);
  });

  it('lists the visible tracks only when something is hidden', () => {
    const between: PlacedTrack = { id: 3, definition: 7, port_altitudes: { 1: 30, 2: 30 } };
    expect(visibleTrackIds([ramp, flat, between], catalogue, { levels, hidden: [] })).toBeNull();
    expect(visibleTrackIds([ramp, flat, between], catalogue, { levels, hidden: [1, 2] })).toEqual(new Set([3]));
  });

  it.each([
    [[0, 10], [], { seeThrough: false, under: null }],
    [[-20, 10], [], { seeThrough: true, under: null }],
    [[-20], [-40], { seeThrough: false, under: -40 }],
    [[-0.5], [], { seeThrough: false, under: null }],
    [[], [], { seeThrough: false, under: null }],
  ])('belowGround(%j, %j)', (altitudes, more, expected) => {
    expect(belowGround(altitudes, more)).toEqual(expected);
  });
});

describe('grades', () => {
  const path = { id: 10, from_port: 1, to_port: 2, length: 200 };

  it('measure the path less its end offsets, or the real length', () => {
    expect(pathLength({ ...ramp, port_offsets: { 1: 10, 2: 30 } }, path)).toBe(160);
    expect(pathLength({ ...ramp, flexible_data: { length: 400 } }, path)).toBe(400);
    expect(measuredLength({ ...ramp, real_length: 250 }, path)).toBe(250);
    expect(measuredLength({ ...ramp, real_length: 0 }, path)).toBe(200);
  });

  it('rise over the measured length', () => {
    expect(pathGrade(ramp, path)).toBeCloseTo(0.4, 10);
    expect(pathGrade({ ...ramp, port_altitudes: { 1: 80, 2: 0 } }, path)).toBeCloseTo(-0.4, 10);
    expect(pathGrade({ ...ramp, flexible_data: { length: 0 } }, path)).toBe(0);
    expect(maxTrackGrade({ ...ramp, port_altitudes: { 1: 8, 2: 0 } }, catalogue)).toBeCloseTo(0.04, 10);
    expect(maxTrackGrade({ id: 5, definition: 99 }, catalogue)).toBe(0);
    expect(formatGrade(0.025)).toBe('2.5 %');
  });

  it('default to 3 % and 1.5 %', () => {
    expect(gradeLimits(null)).toEqual({ maxGrade: 0.03, maxGradeChange: 0.015 });
    expect(gradeLimits({ max_grade: 4, max_grade_change: null })).toEqual({ maxGrade: 0.04, maxGradeChange: 0.015 });
  });
});
