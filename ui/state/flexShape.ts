// The radius a flexible track is being bent to, shared by the view's flexible-track editor (which
// does the bending) and the radius fields of the suggestion bar and the track inspector (which ask
// for it). The extent unit outlives the window.
import { create } from 'zustand';

import type { FlexNode } from '../view/geometry';
import { readText, writeText } from './storage';

export type FlexSide = 'left' | 'right';
export type ExtentUnit = 'deg' | 'length';
export type FlexProblem = 'too_small' | 'too_long';

export interface RadiusPreset {
  radius: number;
  name: string | null;
}

export interface FlexShapeContext {
  bothEndsFixed: boolean;
  currentRadius: number | null;
  /** The longest the track can be (its catalogue length), mm. */
  maxLength: number;
  /** The project's minimum radius at the piece's scale, mm. */
  limit: number;
  scale: string;
  suggestions: RadiusPreset[];
}

export interface FlexShapeEditor {
  /** Bends the track to the store's radius, extent and side; false when refused. */
  shape(commit: boolean): boolean;
  path(): FlexNode[];
  restore(nodes: FlexNode[]): void;
}

export interface RadiusValues {
  radius: number | null;
  extent: number | null;
  side?: FlexSide;
}

export interface FlexShapeStore {
  trackId: number | null;
  radius: number | null;
  extent: number | null;
  extentUnit: ExtentUnit;
  side: FlexSide;
  problem: FlexProblem | null;
  context: FlexShapeContext | null;
  editor: FlexShapeEditor | null;
  typing: boolean;
  epoch: number;
  request(values: RadiusValues, commit: boolean): boolean;
  restoreValues(values: RadiusValues): void;
  /** A drag of the free end set the arc: its extent and side. */
  setDragged(extent: number | null, side: FlexSide): void;
  setExtentUnit(unit: ExtentUnit): void;
  setSide(side: FlexSide): void;
  setProblem(problem: FlexProblem | null): void;
  setTyping(typing: boolean): void;
  /** Back to a free shape. */
  unlock(): void;
  /** As unlock, and the fields drop what they were typing (after an undo). */
  forget(): void;
  reset(trackId: number | null, side?: FlexSide): void;
  setContext(context: FlexShapeContext | null): void;
  setEditor(editor: FlexShapeEditor | null): void;
}

export const EXTENT_UNIT_KEY = 'velmora-flex-extent-unit';

function storedExtentUnit(): ExtentUnit {
  return readText(EXTENT_UNIT_KEY) === 'length' ? 'length' : 'deg';
}

/** An extent turned into the other unit with the radius (mm); none without both. */
export function convertedExtent(extent: number | null, radius: number | null, to: ExtentUnit): number | null {
  if (extent === null || radius === null || !(radius > 0)) return null;
  return to === 'length' ? (radius * extent * Math.PI) / 180 : (extent / radius) * (180 / Math.PI);
}

export const useFlexShapeStore = create<FlexShapeStore>()((set, get) => ({
  trackId: null,
  radius: null,
  extent: null,
  extentUnit: storedExtentUnit(),
  side: 'left',
  problem: null,
  context: null,
  editor: null,
  typing: false,
  epoch: 0,
  request({ radius, extent, side }, commit) {
    set({ radius, extent, ...(side ? { side } : {}) });
    return get().editor?.shape(commit) ?? false;
  },
  restoreValues({ radius, extent, side }) {
    set({ radius, extent, ...(side ? { side } : {}) });
  },
  setDragged: (extent, side) => set({ extent, side, problem: null }),
  setExtentUnit(unit) {
    writeText(EXTENT_UNIT_KEY, unit);
    const { extentUnit, extent, radius } = get();
    if (unit === extentUnit) return;
    set({ extentUnit: unit, extent: convertedExtent(extent, radius, unit) });
  },
  setSide: (side) => set({ side }),
  setProblem(problem) {
    if (get().problem !== problem) set({ problem });
  },
  setTyping(typing) {
    if (get().typing !== typing) set({ typing });
  },
  unlock() {
    const { radius, extent, problem } = get();
    if (radius !== null || extent !== null || problem !== null) set({ radius: null, extent: null, problem: null });
  },
  forget: () => set((s) => ({ radius: null, extent: null, problem: null, epoch: s.epoch + 1 })),
  reset: (trackId, side = 'left') => set({ trackId, side, radius: null, extent: null, problem: null }),
  setContext: (context) => set({ context }),
  setEditor: (editor) => set({ editor }),
}));
