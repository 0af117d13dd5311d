import { beforeEach, describe, expect, it } from 'vitest';

import type { Suggestion } from '../view/suggestions/suggestContinuations';
import { listSettled, useSuggestionStore } from './suggestions';

const INITIAL = useSuggestionStore.getState();
const store = () => useSuggestionStore.getState();

beforeEach(() => {
  useSuggestionStore.setState(INITIAL, true);
  store().setAnchor({ track: 1, port: 2 }, 7);
  store().setQuery('curve');
  store().prefer(8, 3);
});

describe('suggestion anchor and search', () => {
  it('starts the search and the preferences afresh when a piece is laid', () => {
    store().setAnchor({ track: 2, port: 5 }, 8);
    expect(store()).toMatchObject({ anchor: { track: 2, port: 5 }, lastDefId: 8, query: '', preferredDefId: null, preferredPortId: null });
  });

  it.each([
    ['the same anchor keeps the preferred port', { track: 1, port: 2 }, 3],
    ['another anchor drops it', { track: 1, port: 4 }, null],
  ])('moving the anchor: %s, the search and the preferred piece', (_name, anchor, port) => {
    store().setAnchor(anchor);
    expect(store()).toMatchObject({ anchor, lastDefId: 7, query: 'curve', preferredDefId: 8, preferredPortId: port });
  });

  it('drops the preferences when the search changes', () => {
    store().setQuery('curve r2');
    expect(store()).toMatchObject({ query: 'curve r2', preferredDefId: null, preferredPortId: null });
  });
});

const candidate = (defId: number, ghostPortId: number) => ({ defId, ghostPortId }) as Suggestion;
const three = [candidate(1, 11), candidate(2, 21), candidate(3, 31)];

describe('suggestion candidates', () => {
  beforeEach(() => {
    store().setCandidates(three, store().anchor);
  });

  it.each([
    { name: 'select picks one', act: () => store().select(2), index: 2, chosen: { defId: 3, ghostPortId: 31 } },
    { name: 'select outside the list is ignored', act: () => store().select(3), index: 0, chosen: null },
    { name: 'step forward', act: () => store().step(1), index: 1, chosen: { defId: 2, ghostPortId: 21 } },
    { name: 'step back wraps round', act: () => store().step(-1), index: 2, chosen: { defId: 3, ghostPortId: 31 } },
    {
      name: 'new candidates keep the chosen one current',
      act: () => {
        store().select(1);
        store().setCandidates([candidate(5, 51), candidate(2, 21)], store().anchor);
      },
      index: 1,
      chosen: { defId: 2, ghostPortId: 21 },
    },
    {
      name: 'new candidates without the chosen one start over',
      act: () => {
        store().select(1);
        store().setCandidates([candidate(5, 51)], store().anchor);
      },
      index: 0,
      chosen: null,
    },
    { name: 'a new search starts over', act: () => (store().select(2), store().setQuery('x')), index: 0, chosen: null },
    { name: 'a preference starts over', act: () => (store().select(2), store().prefer(4)), index: 0, chosen: null },
  ])('$name', ({ act, index, chosen }) => {
    act();
    expect(store()).toMatchObject({ index, chosen });
  });

  it('a new anchor drops the list of the end before, the same anchor keeps it', () => {
    store().select(1);
    store().setAnchor({ track: 1, port: 2 });
    expect(store()).toMatchObject({ candidates: three, ready: true, index: 0, chosen: null });
    store().setAnchor({ track: 9, port: 1 }, 2);
    expect(store()).toMatchObject({ candidates: [], ready: false, index: 0, chosen: null });
  });

  it('ignores a list worked out for an end the anchor has left', () => {
    store().setAnchor({ track: 9, port: 1 }, 2);
    store().setCandidates(three, { track: 1, port: 2 });
    expect(store()).toMatchObject({ candidates: [], ready: false });
    store().setCandidates([candidate(5, 51)], { track: 9, port: 1 });
    expect(store()).toMatchObject({ candidates: [candidate(5, 51)], ready: true });
  });

  it.each([
    { name: 'no end to continue', state: { anchor: null, ready: false, placing: 0 }, settled: true },
    { name: "the end's list is there", state: { anchor: { track: 1, port: 2 }, ready: true, placing: 0 }, settled: true },
    { name: "the end's list is being worked out", state: { anchor: { track: 1, port: 2 }, ready: false, placing: 0 }, settled: false },
    { name: 'a piece is being laid', state: { anchor: { track: 1, port: 2 }, ready: true, placing: 1 }, settled: false },
  ])('the list is settled: $name', ({ state, settled }) => {
    expect(listSettled(state)).toBe(settled);
  });

  it('clear drops the suggestions but keeps the piece laid last and the search', () => {
    store().setPinned(true);
    store().setShapingTrackId(4);
    store().clear();
    expect(store()).toMatchObject({
      anchor: null,
      candidates: [],
      pinned: false,
      preferredDefId: null,
      shapingTrackId: null,
      lastDefId: 7,
      query: 'curve',
    });
  });
});
