// What the baseboard editor shares between the sidebar panel and the view: the outline shown while
// a corner is dragged, the edge and corner the panel points at, and whether the outline is being
// edited or drawn.
import { create } from 'zustand';

import type { Baseboard } from './baseboardGeometry';

export interface BaseboardEditStore {
  preview: Baseboard | null;
  hoveredEdge: number | null;
  hoveredCorner: number | null;
  editing: boolean;
  drawing: boolean;
  error: string | null;
  setPreview(preview: Baseboard | null): void;
  setHoveredEdge(edge: number | null): void;
  setHoveredCorner(corner: number | null): void;
  setEditing(editing: boolean): void;
  setDrawing(drawing: boolean): void;
  setError(error: string | null): void;
  stopEditing(): void;
}

export const useBaseboardEditStore = create<BaseboardEditStore>()((set) => ({
  preview: null,
  hoveredEdge: null,
  hoveredCorner: null,
  editing: false,
  drawing: false,
  error: null,
  setPreview: (preview) => set({ preview }),
  setHoveredEdge: (hoveredEdge) => set({ hoveredEdge }),
  setHoveredCorner: (hoveredCorner) => set({ hoveredCorner }),
  setEditing: (editing) => set(editing ? { editing, drawing: false } : { editing }),
  setDrawing: (drawing) => set(drawing ? { drawing, editing: false } : { drawing }),
  setError: (error) => set({ error }),
  stopEditing: () => set({ editing: false, drawing: false }),
}));
