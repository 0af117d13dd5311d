// Where the next piece continues the layout: the free port left by the piece laid last, and that
// piece's definition. The placement sets it; the next-rail suggestions read it.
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
  setAnchor(anchor: AnchorPort | null, lastDefId: number | null): void;
  setPinned(pinned: boolean): void;
}

export const useSuggestionStore = create<SuggestionAnchorState>()((set) => ({
  anchor: null,
  lastDefId: null,
  pinned: false,
  setAnchor: (anchor, lastDefId) => set({ anchor, lastDefId }),
  setPinned: (pinned) => set({ pinned }),
}));
