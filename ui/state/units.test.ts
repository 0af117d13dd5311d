import { describe, expect, it } from 'vitest';

import {
  defaultAutoSpeed,
  formatLength,
  formatLengthWithUnit,
  formatRoadSpeed,
  fromDisplaySpeed,
  fromUnit,
  lengthUnit,
  locomotiveDisplaySpeed,
  parseRoadSpeed,
  roadSpeedLabel,
  roadSpeedUnit,
  scaleFactor,
  toDisplaySpeed,
  toUnit,
} from './units';

describe('lengths', () => {
  it.each([
    ['Inch', 'in'],
    ['Mm', 'mm'],
    ['M', 'mm'],
    [undefined, 'mm'],
  ])('the project unit %s shows %s', (unit, shown) => {
    expect(lengthUnit(unit)).toBe(shown);
  });

  it('converts and rounds, never to minus zero', () => {
    expect(toUnit(254, 'in')).toBe(10);
    expect(toUnit(100, 'in')).toBe(3.94);
    expect(toUnit(12.6, 'mm')).toBe(13);
    expect(Object.is(toUnit(-0.001, 'mm'), 0)).toBe(true);
    expect(Object.is(toUnit(-0.001, 'in'), 0)).toBe(true);
    expect(fromUnit(2, 'in')).toBeCloseTo(50.8, 10);
    expect(fromUnit(2, 'mm')).toBe(2);
  });

  it('formats in the language without grouping', () => {
    expect(formatLength(1234.5, 'mm', 'en')).toBe('1235');
    expect(formatLength(1250, 'in', 'fr')).toBe('49,21');
    expect(formatLengthWithUnit(1250, 'mm', 'en')).toBe('1250 mm');
    expect(formatLengthWithUnit(1250, 'in', 'en')).toBe('49.2 in');
    expect(formatLengthWithUnit(1250, 'in', 'fr')).toBe('49,2 in');
    expect(formatLengthWithUnit(1250, 'mm', 'C')).toBe('1250 mm');
  });
});

describe('speeds', () => {
  it.each([
    [-50, 'KmH', 'HO', 200, -15.66],
    [50, 'Percent', 'HO', 200, 25],
    [50, 'MpH', 'HO', 200, 9.733],
    [50, 'Other', 'N', 200, 50],
    [0.05, 'KmH', 'HO', 200, 0],
    [0.05, 'Percent', 'HO', 200, 0],
  ])('toDisplaySpeed(%d, %s, %s, %d) is %d', (mmS, unit, scale, max, shown) => {
    expect(toDisplaySpeed(mmS, unit, scale, max)).toBeCloseTo(shown, 2);
  });

  it.each([
    [60, 'KmH', 'N', 200, 104.17],
    [-25, 'Percent', 'HO', 200, -50],
    [9.733, 'MpH', 'HO', 200, 50],
    [0.005, 'KmH', 'HO', 200, 0],
  ])('fromDisplaySpeed(%d, %s, %s, %d) is %d', (value, unit, scale, max, mmS) => {
    expect(fromDisplaySpeed(value, unit, scale, max)).toBeCloseTo(mmS, 1);
  });

  it('counts an unknown scale as HO', () => {
    expect(scaleFactor('G')).toBe(87);
    expect(defaultAutoSpeed('HO')).toBeCloseTo(191.57, 2);
    expect(defaultAutoSpeed('G')).toBe(defaultAutoSpeed('HO'));
    expect(defaultAutoSpeed('Z')).toBeCloseTo(75.76, 2);
  });

  it('types road speeds in the project unit', () => {
    expect(roadSpeedUnit('MpH', 'Mm')).toBe('MpH');
    expect(roadSpeedUnit('Percent', 'Inch')).toBe('MpH');
    expect(roadSpeedUnit('SpeedSteps', 'Mm')).toBe('KmH');
    expect(roadSpeedLabel('MpH')).toBe('mph');
    expect(roadSpeedLabel('KmH')).toBe('km/h');
    expect(formatRoadSpeed(191.57, 'KmH', 'HO')).toBe('60');
  });

  it.each([
    [' 60 ', 191.57],
    ['60,5', 193.17],
    ['0', null],
    ['-3', null],
    ['abc', null],
    ['', null],
    ['Infinity', null],
  ])('parseRoadSpeed(%j) is %j', (text, mmS) => {
    const parsed = parseRoadSpeed(text, 'KmH', 'HO');
    if (mmS === null) expect(parsed).toBeNull();
    else expect(parsed).toBeCloseTo(mmS, 1);
  });

  it('asks the back end for DCC steps and keeps the sign', async () => {
    const asked: unknown[] = [];
    const invoke = async <T,>(cmd: string, args?: Record<string, unknown>) => {
      asked.push([cmd, args]);
      return 14 as T;
    };
    const loco = { id: 4, scale: 'HO', max_speed: 0 };
    expect(await locomotiveDisplaySpeed(-80, 'SpeedSteps', loco, invoke)).toBe(-14);
    expect(asked).toEqual([['get_locomotive_speed_steps', { id: 4, speedMms: 80 }]]);
    expect(await locomotiveDisplaySpeed(0.05, 'SpeedSteps', loco, invoke)).toBe(0);
    expect(await locomotiveDisplaySpeed(100, 'Percent', loco, invoke)).toBe(50);
    const failing = async () => Promise.reject(new Error('no'));
    expect(await locomotiveDisplaySpeed(80, 'SpeedSteps', loco, failing)).toBe(0);
  });
});
