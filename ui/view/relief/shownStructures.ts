// The structures the view shows, published by the layer that draws them so that the view's
// pointer can pick and box-select them by their outlines like scenery objects.
import { create } from 'zustand';

import type { StructureItem } from '../../state/edit/editState';

export interface ShownStructure {
  item: StructureItem;
  /** World outlines in mm, each closed (its last point repeats its first). */
  outlines: [number, number, number][][];
}

interface ShownStructures {
  shown: ShownStructure[];
  publish(shown: ShownStructure[]): void;
}

export const useShownStructures = create<ShownStructures>()((set) => ({
  shown: [],
  publish: (shown) => set({ shown }),
}));
