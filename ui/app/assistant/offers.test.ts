import { describe, expect, it } from 'vitest';

import { withFacts } from './assistantFixture';
import type { AssistantFacts } from './facts';
import { nextOffer, offerOf, raisedOffers, settle, settledFrameSized } from './offers';
import { defaultProgress, resetTopics } from './progress';

const ring = { tracks: 3, freeEnds: 0 };

describe('offers', () => {
  it.each<[string, Partial<AssistantFacts>, Partial<AssistantFacts>, string[]]>([
    ['the circuit closes', { tracks: 2, freeEnds: 2 }, ring, ['circuit_closed']],
    ['a track removed closes nothing', { tracks: 4, freeEnds: 1 }, ring, []],
    ['the first turnout', {}, { turnouts: 1, turnoutsMissingAddress: [1] }, ['turnout_first']],
    ['Normal with turnouts to address', { turnouts: 1, turnoutsMissingAddress: [1] }, { execMode: 'Normal', turnouts: 1, turnoutsMissingAddress: [1] }, ['turnouts_real']],
    ['the first locomotive', {}, { locos: 1 }, ['loco_created']],
    ['the first train placed', { locos: 1 }, { locos: 1, trainsPlaced: 1 }, ['train_placed']],
    ['Manual with a train never driven', { trainsPlaced: 1 }, { appMode: 'Manual', trainsPlaced: 1 }, ['manual_first']],
    ['Auto with one block', { blocks: 1 }, { appMode: 'Auto', blocks: 1 }, ['auto_no_blocks']],
    ['a piece put down with three tracks and no board', { tracks: 3, hand: 'piece' }, { tracks: 3 }, ['frame_fit']],
    ['the same with a board', { tracks: 3, hand: 'piece', hasFrame: true }, { tracks: 3, hasFrame: true }, []],
  ])('%s', (_, prev, now, raised) => {
    expect(raisedOffers(withFacts(prev), withFacts(now), [])).toEqual(raised);
  });

  it('chooses the text and the action from the facts', () => {
    const closed = offerOf('circuit_closed')!;
    expect(closed.action(withFacts(ring))).toEqual({ kind: 'tour', topic: 'rolling', item: 'create' });
    expect(closed.action(withFacts({ ...ring, locos: 1 }))).toEqual({ kind: 'tour', topic: 'rolling', item: 'place' });
    expect(closed.text(withFacts({ ...ring, locos: 1, trainsPlaced: 1 }))).toEqual({ key: 'circuit_closed_train' });
    expect(closed.action(withFacts({ ...ring, locos: 1, trainsPlaced: 1 }))).toEqual({ kind: 'tour', topic: 'manual', item: 'drive' });
    const created = offerOf('loco_created')!;
    expect(created.text(withFacts({ locos: 1 }))).toEqual({ key: 'loco_created_no_track' });
    expect(created.action(withFacts({ locos: 1 }))).toEqual({ kind: 'tour', topic: 'tracks', item: 'take' });
    expect(created.text(withFacts({ locos: 1, tracks: 2, execMode: 'Normal', firstLocoAddress: 3 }))).toEqual({ key: 'loco_created_real', params: { address: 3 } });
    expect(offerOf('frame_fit')!.action(withFacts({}))).toEqual({ kind: 'task', task: 'fit_frame' });
  });
});

describe('settling', () => {
  const open = withFacts({ tracks: 2, freeEnds: 2 });
  const closed = withFacts(ring);

  it('raises an offer once per project, and again only after its topic is reset', () => {
    let progress = defaultProgress();
    let memory = settle({ prev: null, queue: [] }, open, progress, false);
    expect(memory.queue).toEqual([]);
    memory = settle(memory, closed, progress, false);
    expect(memory.queue).toEqual(['circuit_closed']);
    // Presented: it leaves the queue and joins the offers made.
    const shown = nextOffer(memory.queue, closed, progress.offers, false)!;
    expect(shown).toEqual({ show: 'circuit_closed', queue: [] });
    progress = { ...progress, offers: ['circuit_closed'] };
    memory = settle({ ...memory, queue: shown.queue }, open, progress, false);
    memory = settle(memory, closed, progress, false);
    expect(memory.queue).toEqual([]);
    progress = resetTopics(progress, ['tracks']);
    memory = settle(settle({ prev: null, queue: [] }, open, progress, false), closed, progress, false);
    expect(memory.queue).toEqual(['circuit_closed']);
  });

  it('raises nothing between two projects, while muted, or while the tracks cannot be read', () => {
    const other = { ...closed, projectId: '2/default-id' };
    expect(settle({ prev: open, queue: [] }, other, defaultProgress(), false).queue).toEqual([]);
    expect(settle({ prev: open, queue: [] }, closed, defaultProgress(), true).queue).toEqual([]);
    const unread = { ...closed, projectId: null };
    const result = settle({ prev: open, queue: [] }, unread, defaultProgress(), false);
    expect(result).toMatchObject({ queue: [], frameSized: undefined });
    // Once the catalogue is there, the first reading is that of a new project: still nothing.
    expect(settle(result, closed, defaultProgress(), false).queue).toEqual([]);
  });

  it.each<[string, Partial<AssistantFacts> | null, Partial<AssistantFacts>, boolean | undefined, boolean | undefined]>([
    ['a board found on opening, never stored, counts as sized', null, { hasFrame: true, frameShape: 'Rectangle' }, undefined, true],
    ['a board found on opening keeps a stored flag', null, { hasFrame: true, frameShape: 'Rectangle' }, false, undefined],
    ['no board on opening', null, {}, undefined, undefined],
    ['a corner dragged: sized', { hasFrame: true, frameShape: 'L', frameOutline: 'a' }, { hasFrame: true, frameShape: 'L', frameOutline: 'b' }, false, true],
    ['a template reshaped into a free outline: sized', { hasFrame: true, frameShape: 'L', frameOutline: 'a' }, { hasFrame: true, frameShape: 'Free', frameOutline: 'b' }, false, true],
    ['another template: not sized', { hasFrame: true, frameShape: 'L', frameOutline: 'a' }, { hasFrame: true, frameShape: 'U', frameOutline: 'b' }, false, undefined],
    ['a board drawn where there was none: not sized', {}, { hasFrame: true, frameShape: 'Free', frameOutline: 'b' }, true, false],
  ])('frameSized: %s', (_, prev, now, stored, result) => {
    expect(settledFrameSized(prev ? withFacts(prev) : null, withFacts(now), stored)).toBe(result);
  });

  it('presents an offer only when nothing else speaks and the hand is free or holds a piece or a tool', () => {
    const now = withFacts(ring);
    expect(nextOffer(['circuit_closed'], now, [], true)).toBeNull();
    expect(nextOffer(['circuit_closed'], { ...now, hand: 'creating' }, [], false)).toBeNull();
    expect(nextOffer(['circuit_closed'], { ...now, hand: 'tool' }, [], false)).toEqual({ show: 'circuit_closed', queue: [] });
    // No longer true, or already made: dropped.
    expect(nextOffer(['circuit_closed', 'loco_created'], { ...now, moving: true }, [], false)).toEqual({ show: null, queue: ['loco_created'] });
    expect(nextOffer(['circuit_closed'], now, ['circuit_closed'], false)).toEqual({ show: null, queue: [] });
  });
});
