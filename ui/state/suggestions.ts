// Where the next piece continues the layout: the free port left by the piece laid last, that
// piece's definition, the ranked continuations offered and the one the user is on. The placement
// sets the anchor; the suggestion controller fills the candidates; the suggestion bar and the
// track library read them. The search text lives here too, so that the library and the
// suggestions filter by the same words.
import { create } from 'zustand';

import type { FlexNode } from '../view/geometry';
import type { Suggestion } from '../view/suggestions/suggestContinuations';

export interface AnchorPort {
  track: number;
  port: number;
}

export interface ChosenSuggestion {
  defId: number;
  ghostPortId: number;
}

export interface SuggestionStore {
  anchor: AnchorPort | null;
  lastDefId: number | null;
  /** Worked out for `anchor` and for no other end: a list of the end before is never kept. */
  candidates: Suggestion[];
  /**
   * The candidates are those of the current anchor. False while the anchor's track is not in the
   * mirror yet: keys wait for the list then rather than act on one the bar does not show.
   */
  ready: boolean;
  /** Pieces being laid: until the back end answers, the next list is that of the last one's free end. */
  placing: number;
  index: number;
  chosen: ChosenSuggestion | null;
  /** The placement ghost shows the current suggestion. */
  pinned: boolean;
  query: string;
  preferredDefId: number | null;
  preferredPortId: number | null;
  /** Lays the current candidate; set by the suggestion controller. */
  place: (() => void) | null;
  /** The flexible track at the anchor, being shaped before the next piece. */
  shapingTrackId: number | null;
  /** The next piece is laid once the back end has given the track this shape. */
  layWhenShaped: { track: number; path: FlexNode[] } | null;
  /**
   * A new anchor. With the piece just laid as `lastDefId`, the search and the preferences start
   * afresh; without it they are kept, the preferred port only for the same anchor.
   */
  setAnchor(anchor: AnchorPort | null, lastDefId?: number | null): void;
  /**
   * The candidates worked out for `forAnchor`, ignored once the anchor has moved on; the one chosen
   * stays current when it is still offered.
   */
  setCandidates(list: Suggestion[], forAnchor: AnchorPort | null): void;
  /** One more piece being laid (1), or one answered (-1). */
  countPlacing(delta: 1 | -1): void;
  setPinned(pinned: boolean): void;
  setQuery(query: string): void;
  /** The piece (and port) the user asked for, ranked first. */
  prefer(defId: number, portId?: number | null): void;
  /** Ignored outside the list. */
  select(index: number): void;
  /** One forward or back, round the list. */
  step(delta: number): void;
  setPlace(place: (() => void) | null): void;
  setShapingTrackId(id: number | null): void;
  setLayWhenShaped(value: { track: number; path: FlexNode[] } | null): void;
  /** Drops the suggestions; the piece laid last and the search stay. */
  clear(): void;
}

/** The bar's list is that of the end the user sees: keys and clicks act on it. */
export const listSettled = (s: Pick<SuggestionStore, 'anchor' | 'ready' | 'placing'>) => s.anchor === null || (s.ready && s.placing === 0);

const sameAnchor = (a: AnchorPort | null, b: AnchorPort | null) => a?.track === b?.track && a?.port === b?.port;
const chosenOf = (s: Suggestion | undefined): ChosenSuggestion | null => (s ? { defId: s.defId, ghostPortId: s.ghostPortId } : null);

export const useSuggestionStore = create<SuggestionStore>()((set, get) => ({
  anchor: null,
  lastDefId: null,
  candidates: [],
  ready: false,
  placing: 0,
  index: 0,
  chosen: null,
  pinned: false,
  query: '',
  preferredDefId: null,
  preferredPortId: null,
  place: null,
  shapingTrackId: null,
  layWhenShaped: null,
  setAnchor: (anchor, lastDefId) =>
    set((s) => {
      const same = sameAnchor(anchor, s.anchor);
      const kept = same ? { index: 0, chosen: null } : { candidates: [], ready: false, index: 0, chosen: null };
      return lastDefId === undefined
        ? { ...kept, anchor, preferredPortId: same ? s.preferredPortId : null }
        : { ...kept, anchor, lastDefId, query: '', preferredDefId: null, preferredPortId: null };
    }),
  setCandidates: (candidates, forAnchor) =>
    set((s) => {
      if (!sameAnchor(forAnchor, s.anchor)) return {};
      const at = s.chosen ? candidates.findIndex((c) => c.defId === s.chosen?.defId && c.ghostPortId === s.chosen.ghostPortId) : -1;
      return at >= 0 ? { candidates, ready: true, index: at } : { candidates, ready: true, index: 0, chosen: null };
    }),
  countPlacing: (delta) => set((s) => ({ placing: Math.max(0, s.placing + delta) })),
  setPinned: (pinned) => set({ pinned }),
  setQuery: (query) => set({ query, index: 0, chosen: null, preferredDefId: null, preferredPortId: null }),
  prefer: (defId, portId = null) => set({ preferredDefId: defId, preferredPortId: portId, index: 0, chosen: null }),
  select: (index) => {
    const { candidates } = get();
    if (!Number.isInteger(index) || index < 0 || index >= candidates.length) return;
    set({ index, chosen: chosenOf(candidates[index]) });
  },
  step: (delta) => {
    const { candidates, index } = get();
    if (candidates.length === 0) return;
    const next = (((index + delta) % candidates.length) + candidates.length) % candidates.length;
    set({ index: next, chosen: chosenOf(candidates[next]) });
  },
  setPlace: (place) => set({ place }),
  setShapingTrackId: (id) => {
    if (get().shapingTrackId !== id) set({ shapingTrackId: id });
  },
  setLayWhenShaped: (layWhenShaped) => set({ layWhenShaped }),
  clear: () =>
    set({
      anchor: null,
      candidates: [],
      ready: false,
      index: 0,
      chosen: null,
      pinned: false,
      preferredDefId: null,
      preferredPortId: null,
      shapingTrackId: null,
      layWhenShaped: null,
    }),
}));
