// Where the next piece continues the layout: the free port left by the piece laid last, and that
// piece's definition. The placement sets it; the next-rail suggestions read it. The search text
// lives here too, so that the track library and the suggestions filter by the same words.
import { create } from 'zustand';

export interface AnchorPort {
  track: number;
  port: number;
}

export interface SuggestionAnchorState {
  anchor: AnchorPort | null;
  lastDefId: number | null;
  /** The placement ghost shows the current suggestion. */
  pinned: boolean;
  query: string;
  preferredDefId: number | null;
  preferredPortId: number | null;
  /**
   * A new anchor. With the piece just laid as `lastDefId`, the search and the preferences start
   * afresh; without it they are kept, the preferred port only for the same anchor.
   */
  setAnchor(anchor: AnchorPort | null, lastDefId?: number | null): void;
  setPinned(pinned: boolean): void;
  setQuery(query: string): void;
  /**
   * The piece (and port) the user asked for. Only remembered for now: nothing ranks pieces by it
   * until the suggestions that use it are there.
   */
  prefer(defId: number, portId?: number | null): void;
}

const sameAnchor = (a: AnchorPort | null, b: AnchorPort | null) => a?.track === b?.track && a?.port === b?.port;

export const useSuggestionStore = create<SuggestionAnchorState>()((set) => ({
  anchor: null,
  lastDefId: null,
  pinned: false,
  query: '',
  preferredDefId: null,
  preferredPortId: null,
  setAnchor: (anchor, lastDefId) =>
    set((s) =>
      lastDefId === undefined
        ? { anchor, preferredPortId: sameAnchor(anchor, s.anchor) ? s.preferredPortId : null }
        : { anchor, lastDefId, query: '', preferredDefId: null, preferredPortId: null },
    ),
  setPinned: (pinned) => set({ pinned }),
  setQuery: (query) => set({ query, preferredDefId: null, preferredPortId: null }),
  prefer: (defId, portId = null) => set({ preferredDefId: defId, preferredPortId: portId }),
}));
