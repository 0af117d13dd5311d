import { describe, expect, it } from 'vitest';

import { createI18n } from '../../i18n';
import { bubbleLeft, clampFloating, needleAngle, pathLabel, shownStatus, sliderScale, sliderTarget, sliderToSpeed, speedToSlider } from './locoCard';

describe('speed slider', () => {
  it.each([
    // max, K, D
    [200, 1000, 50],
    [400, 1000, 50],
    [1000, 1060, 53],
    [null, 1000, 50],
  ])('max %s gives K %s and a dead zone of %s', (max, K, D) => {
    expect(sliderScale(max)).toMatchObject({ K, D });
  });

  it.each([
    // max, slider position, speed
    [200, 50, 0],
    [200, 51, 0],
    [200, 1000, 200],
    [200, 1500, 200],
    [200, -525, -100],
    [200, 0, 0],
    [0, 800, 0],
  ])('with max %s, position %s is speed %s', (max, position, speed) => {
    expect(sliderToSpeed(position, sliderScale(max))).toBe(speed);
  });

  it.each([
    [200, 100, 525],
    [200, -200, -1000],
    [200, 400, 1000],
    [200, 0, 0],
    [0, 50, 0],
  ])('with max %s, speed %s sits at %s', (max, speed, position) => {
    expect(speedToSlider(speed, sliderScale(max))).toBe(position);
  });

  const before = { speed: 0 };
  const after = { speed: 0 };
  it.each([
    // what happened, mirror's target, sent, held, report now, shown
    ['nothing sent', 40, null, false, before, 40],
    ['held, the mirror reporting meanwhile', 0, { speed: 112, report: before }, true, after, 112],
    ['let go, not reported since', 0, { speed: 112, report: before }, false, before, 112],
    ['let go, a stop reported since', 0, { speed: 112, report: before }, false, after, 0],
    ['let go, the target reported since', 90, { speed: 112, report: before }, false, after, 90],
    ['no target in the report', undefined, null, false, before, 0],
  ])('%s: the slider stands at the mirror target %s or the sent speed', (_case, mirror, sent, held, report, shown) => {
    expect(sliderTarget(mirror, sent, held, report)).toBe(shown);
  });

  it('puts the bubble over the thumb', () => {
    expect(bubbleLeft(-1000, 1000, 218)).toBe(9);
    expect(bubbleLeft(1000, 1000, 218)).toBe(209);
  });
});

describe('locomotive status', () => {
  const idle = { targetSpeed: 0, appMode: 'Manual', hasActiveTravel: false, beingAssigned: false };

  it('shows the derailed object with its reason and resets it', () => {
    expect(shownStatus({ Derailed: 'Too fast' }, 0, idle)).toMatchObject({ label: 'locomotive.derailed', className: 'status-warning', reason: 'Too fast', action: 'reset', derailed: true });
    expect(shownStatus({ Derailed: null }, 0, idle).reason).toBeUndefined();
  });

  it('offers to assign a locomotive off the network, and nothing for an unknown one', () => {
    expect(shownStatus('OffNetwork', 0, idle)).toMatchObject({ label: 'locomotive.off_network', className: 'status-offline', action: 'assign', offNetwork: true });
    expect(shownStatus(undefined, 0, idle)).toMatchObject({ label: 'locomotive.unknown', className: 'status-unknown', action: null });
  });

  it.each([
    // status, speed, context, running, action
    ['Stopped', 0.05, idle, false, null],
    ['Stopped', 0.2, idle, true, 'stop'],
    ['Stopped', 0, { ...idle, targetSpeed: -5 }, true, 'stop'],
    ['Running', 0, idle, true, 'stop'],
    ['Stopped', 0, { ...idle, appMode: 'Auto' }, false, 'assign'],
    ['Stopped', 0, { ...idle, appMode: 'Auto', beingAssigned: true }, false, 'cancel'],
    ['Stopped', 0, { ...idle, appMode: 'Auto', hasActiveTravel: true }, false, null],
  ])('%s at %s mm/s: running %s, action %s', (status, speed, context, running, action) => {
    const shown = shownStatus(status, speed, context);
    expect(shown.running).toBe(running);
    expect(shown.action).toBe(action);
    expect(shown.label).toBe(`rolling.status_${status.toLowerCase()}`);
    expect(shown.fallback).toBe(status.toUpperCase());
    expect(shown.className).toBe(`status-${status.toLowerCase()}`);
  });
});

describe('status texts', () => {
  it.each([
    ['en', 'Stopped', 'STOPPED'],
    ['fr', 'Stopped', "À L'ARRÊT"],
    ['fr', 'Running', 'EN MARCHE'],
    ['fr', 'Parked', 'PARKED'],
  ])('in %s, %s reads %s', async (language, status, text) => {
    const i18n = createI18n();
    await i18n.changeLanguage(language);
    const shown = shownStatus(status, 0, { targetSpeed: 0, appMode: 'Manual', hasActiveTravel: false, beingAssigned: false });
    expect(i18n.t(shown.label, { defaultValue: shown.fallback })).toBe(text);
  });
});

describe('card details', () => {
  it('turns the needle from -220° to +40°', () => {
    expect(needleAngle(0, 200)).toBe(-220);
    expect(needleAngle(-100, 200)).toBe(-90);
    expect(needleAngle(500, 200)).toBe(40);
    expect(needleAngle(50, 0)).toBe(-220);
  });

  it('labels the path by its ports only when the piece has several', () => {
    const catalogue = {
      definitions: { 1: { paths: [1] }, 2: { paths: [1, 2] } },
      paths: { '2_2': { from_port: 3, to_port: 5 } },
      ports: { 3: { label: 'A' }, 5: { label: 'C' } },
    };
    const tracks = { 7: { definition: 1 }, 8: { definition: 2 } };
    expect(pathLabel({ track_id: 8, path_id: 2 }, tracks, catalogue)).toBe('A → C');
    expect(pathLabel({ track_id: 8, path_id: 1 }, tracks, catalogue)).toBe('#1');
    expect(pathLabel({ track_id: 7, path_id: 1 }, tracks, catalogue)).toBeNull();
    expect(pathLabel({ track_id: 9, path_id: 4 }, tracks, catalogue)).toBe('#4');
  });

  it('keeps a floating window 300 px from the right edge and 100 px from the bottom', () => {
    expect(clampFloating({ x: 1900, y: -5 }, { width: 1280, height: 800 })).toEqual({ x: 980, y: 0 });
    expect(clampFloating({ x: 10, y: 790 }, { width: 1280, height: 800 })).toEqual({ x: 10, y: 700 });
  });
});
