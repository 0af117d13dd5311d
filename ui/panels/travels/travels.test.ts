import { describe, expect, it } from 'vitest';

import type { Translate } from '../../state/errors';
import { initialChoice } from './travelForm';
import { blockName, cardActions, finishedNotice, formatTime, queuedNotice, routeLines, trainName, type Travel, type TravelRequest } from './travels';

const t: Translate = (key, options) => (Object.keys(options).length ? `${key} ${JSON.stringify(options)}` : key);
const travel = (more: Partial<Travel> = {}): Travel => ({ id: 1, from: { block_id: 1 }, to: { block_id: 2 }, ...more });
const request = (status: string | null): TravelRequest => ({ id: 9, locomotive_id: 5, target_block_id: 2, ...(status ? { status: { key: status } } : {}) });
const blocks = { 1: { id: 1, name: 'Yard', reserved_by: 5 }, 2: { id: 2, name: 'Station' }, 3: { id: 3 } };

describe('a queued request', () => {
  it.each([
    ['waits in a block', request('travel.status.queued'), {}, blocks, 'travel.status.queued'],
    ['stands in no block although queued', request('travel.status.queued'), {}, { 2: { id: 2 } }, 'travel.error.loco_not_in_block'],
    ['waits behind its own active travel', request('travel.status.queued'), { 5: travel({ to: { block_id: 3 } }) }, blocks, 'travel.error.already_travelling_to {"target_block":"#3"}'],
    ['cannot start, with its reason', request('travel.error.no_path'), {}, blocks, 'travel.error.no_path'],
  ])('%s', (_name, req, active, table, notice) => {
    expect(queuedNotice(req, active, table, t)).toBe(notice);
  });
});

describe('a finished travel', () => {
  const ended = (status: TravelRequest['status']) => travel({ original_request: { ...request(null), status } });
  it.each([
    ['ended at its target', ended({ key: 'travel.status.queued' }), ''],
    ['started after waiting for a reason', ended({ key: 'travel.error.no_path' }), ''],
    ['without its request', travel(), ''],
    ['stopped off its route', ended({ key: 'travel.error.train_off_route', params: { train: 'V 100', track: 'T:5', block: 'South' } }),
      'travel.error.train_off_route {"train":"V 100","track":"T:5","block":"South"}'],
  ])('%s', (_name, finished, notice) => {
    expect(finishedNotice(finished, t)).toBe(notice);
  });
});

describe('the actions of a card', () => {
  it.each([
    ['queued', false, true, { cancel: true, pause: false, resume: false, resumeEnabled: false, resubmit: false, remove: false }],
    ['active', false, true, { cancel: true, pause: true, resume: false, resumeEnabled: false, resubmit: false, remove: false }],
    ['active', true, true, { cancel: true, pause: false, resume: true, resumeEnabled: true, resubmit: false, remove: false }],
    ['active', true, false, { cancel: true, pause: false, resume: true, resumeEnabled: false, resubmit: false, remove: false }],
    ['finished', false, true, { cancel: false, pause: false, resume: false, resumeEnabled: false, resubmit: true, remove: true }],
    ['finished', false, false, { cancel: false, pause: false, resume: false, resumeEnabled: false, resubmit: false, remove: true }],
  ] as const)('%s, paused %s, in Auto %s', (kind, paused, auto, actions) => {
    expect(cardActions(kind, paused, auto)).toEqual(actions);
  });
});

describe('names, routes and times', () => {
  it('names a train by itself, its locomotive or its number, and a block by its name or number', () => {
    expect(trainName(4, { 4: { name: 'Express' } }, {}, t)).toBe('Express');
    expect(trainName(4, {}, { 4: { name: 'Ceres' } }, t)).toBe('Ceres');
    expect(trainName(4, {}, {}, t)).toBe('locomotive.default_name {"id":4}');
    expect([blockName(2, blocks), blockName(3, blocks)]).toEqual(['Station', '#3']);
  });

  it('skips a route missing from the table and keeps the places of the others', () => {
    const lines = routeLines(travel({ routes: [10, 11, 12], current_route_index: 2 }), { 10: 'a', 12: 'c' });
    expect(lines).toEqual([
      { index: 0, route: 'a', current: false },
      { index: 2, route: 'c', current: true },
    ]);
  });

  it.each([
    ['today', '2027-01-01T08:05:03', '08:05:03'],
    ['another day', '2026-12-24T18:00:00', '24/12/2026 18:00:00'],
    ['unreadable', 'soon', null],
    ['absent', null, null],
  ])('writes a time of %s', (_name, text, shown) => {
    expect(formatTime(text, new Date('2027-01-01T12:00:00'), 'en-GB')).toBe(shown);
  });
});

describe('the travel form', () => {
  it('brings back the remembered choices, and falls back to the first train and block when they are gone', () => {
    const remembered = { trainId: 2, exitSide: 'End' as const, blockId: 7, targetSide: 'Start' as const };
    expect(initialChoice(remembered, [1, 2], [5, 7])).toEqual(remembered);
    expect(initialChoice(remembered, [1], [5])).toEqual({ ...remembered, trainId: 1, blockId: 5 });
    expect(initialChoice({ ...remembered, trainId: null, blockId: null }, [], [])).toMatchObject({ trainId: null, blockId: null });
  });
});
