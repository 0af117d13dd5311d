import { describe, expect, it } from 'vitest';

import { createI18n } from '../i18n';
import { newLocomotiveName } from './defaults';
import {
  addressConflicts,
  leadLocomotiveId,
  overhangWarning,
  runningTrainIds,
  trainOfLocomotive,
  trainSummary,
  type TrainLike,
} from './trainHelpers';

const locomotives = {
  1: { id: 1, name: 'BB 67000', address: 3, target_speed: 0, speed_steps: 28, max_speed: 200 },
  2: { id: 2, name: 'CC 72000', address: 3, target_speed: 40, speed_steps: 28, max_speed: 200 },
  3: { id: 3, name: 'Shunter', address: 5, target_speed: 0, decoder_reversed: true, speed_steps: 128, max_speed: 90 },
};
const express: TrainLike = {
  id: 10,
  composition: [
    { type: 'Locomotive', id: 1, reversed: false },
    { type: 'Wagon', length_mm: 120 },
    { type: 'Locomotive', id: 2, reversed: true },
  ],
  length_mm: 1250,
};
const shunting: TrainLike = { id: 11, composition: [{ type: 'Locomotive', id: 3 }], length_mm: 90 };

describe('trains', () => {
  it('find their lead locomotive and the train of a locomotive', () => {
    expect(leadLocomotiveId(express)).toBe(1);
    expect(leadLocomotiveId({ id: 1, composition: [{ type: 'Wagon' }] })).toBeNull();
    expect(trainOfLocomotive({ 10: express, 11: shunting }, 2)?.id).toBe(10);
    expect(trainOfLocomotive([express], 3)).toBeNull();
    expect(runningTrainIds({ 10: express, 11: shunting }, locomotives)).toEqual([10]);
  });

  it.each([
    [{ overhangs_block: true, status: 'Stopped' }, true],
    [{ overhangs_block: true, status: 'Running' }, false],
    [{ overhangs_block: true, status: { Derailed: 'Overspeed' } }, true],
    [{ overhangs_block: false, status: 'Stopped' }, false],
  ])('warn of an overhang %j: %s', (train, warned) => {
    expect(overhangWarning({ id: 1, ...train })).toBe(warned);
  });

  it.each([
    ['en', true, 'BB 67000 + CC 72000 · 1 wagon · 1250 mm'],
    ['en', false, '2 locomotives · 1 wagon · 1250 mm'],
    ['fr', false, '2 locomotives · 1 wagon · 1250 mm'],
  ])('sum up a composition (%s, names %s)', async (lng, named, expected) => {
    const i18n = createI18n();
    await i18n.changeLanguage(lng);
    expect(trainSummary(express, i18n.t, named ? locomotives : null, 'mm', lng)).toBe(expected);
  });

  it('name an unknown locomotive by its id and leave out the count of a lone one', async () => {
    const i18n = createI18n();
    await i18n.changeLanguage('en');
    const odd: TrainLike = { id: 1, composition: [{ type: 'Locomotive', id: 42 }], length_mm: 0 };
    expect(trainSummary(odd, i18n.t, {}, 'in', 'en')).toBe('#42 · 0 wagons · 0 in');
    expect(trainSummary(odd, i18n.t, null, 'mm', 'en')).toBe('0 wagons · 0 mm');
  });

  it('find locomotives sharing an address, and whether they clash', () => {
    const [shared] = addressConflicts(express.composition ?? [], locomotives);
    expect(shared).toMatchObject({ address: 3, directionConflict: true, speedConflict: false });
    expect(shared?.locomotives.map((l) => l.id)).toEqual([1, 2]);

    const decoderReversed = { ...locomotives, 2: { ...locomotives[2], decoder_reversed: true, max_speed: 150 } };
    const [matched] = addressConflicts(express.composition ?? [], decoderReversed);
    expect(matched).toMatchObject({ directionConflict: false, speedConflict: true });
    expect(addressConflicts(shunting.composition ?? [], locomotives)).toEqual([]);
  });
});

describe('a new locomotive', () => {
  it('takes the first free default name', async () => {
    const i18n = createI18n();
    await i18n.changeLanguage('en');
    expect(newLocomotiveName([{ name: 'Locomotive 1 ' }, { name: 'Locomotive 3' }], i18n.t)).toBe('Locomotive 2');
    expect(newLocomotiveName([], i18n.t)).toBe('Locomotive 1');
  });
});
