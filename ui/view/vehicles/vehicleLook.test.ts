import { describe, expect, it } from 'vitest';

import { builtinModel, builtinModelSize, locomotiveBodyLength, speedFraction, statusColour, wagonBodyLength } from './vehicleLook';
import { gaugeRatio } from '../scene';

describe('vehicle looks', () => {
  it.each([
    ['Running', '#3b82f6'],
    ['Stopped', '#64748b'],
    [{ Derailed: 'off the rails' }, '#dc2626'],
    [42, '#dc2626'],
    ['Teleporting', '#6b7280'],
  ])('colours the status %j', (status, colour) => {
    expect(statusColour(status)).toBe(colour);
  });

  // The view's speed is in mm/s: the bar measures it against the top speed and stays full past it.
  it.each([
    [0, 200, 0],
    [100, 200, 0.5],
    [-150, 300, 0.5],
    [400, 200, 1],
    [100, undefined, 0.5],
    [Number.NaN, 200, 0],
  ])('fills the speed bar for %s mm/s of %s', (speed, max, fraction) => {
    expect(speedFraction(speed, max)).toBeCloseTo(fraction, 10);
  });

  it.each([
    ['N', undefined, 0.7],
    ['HO', undefined, 0.7],
    ['N', 125, 1.23],
    ['N', 20, 0.3],
  ])('sizes the procedural body in %s for %s mm', (scale, length, body) => {
    expect(locomotiveBodyLength(length, scale)).toBeCloseTo(body, 10);
  });

  it('draws a locomotive without a length 70 mm long in N and 128 mm in HO', () => {
    expect(locomotiveBodyLength(undefined, 'N') * gaugeRatio('N') * 100).toBeCloseTo(70, 6);
    expect(locomotiveBodyLength(undefined, 'HO') * gaugeRatio('HO') * 100).toBeCloseTo(128.3, 1);
  });

  it.each([
    [161, 'HO', 1.61 - 0.02 * (16.5 / 9)],
    [0, 'N', 0.1],
  ])('sizes a wagon of %s mm in %s', (length, scale, body) => {
    expect(wagonBodyLength(length, scale)).toBeCloseTo(body, 10);
  });

  it('sizes the built-in models per scale, an unknown id as the first', () => {
    expect(builtinModelSize('BB67000', 'HO')[0]).toBeCloseTo(1.9644, 3);
    expect(builtinModelSize('141-R', 'N')[0]).toBeCloseTo(1.5081, 3);
    expect(builtinModel('nothing').id).toBe('BB67000');
    expect(builtinModel('141-R').backwards).toBe(true);
  });
});
