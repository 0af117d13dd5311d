import { beforeEach, describe, expect, it } from 'vitest';

import { useSuggestionStore } from './suggestions';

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
