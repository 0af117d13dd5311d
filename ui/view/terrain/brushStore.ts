// The brush's size, strength and flatten target; size and strength are remembered on this machine.
import { create } from 'zustand';

import { readJson, writeJson } from '../../state/storage';

export type FlattenTarget = 'tracks' | number | null;

export const BRUSH_STORAGE_KEY = 'velmora-terrain-brush';

export interface TerrainBrushStore {
  radius: number;
  strength: number;
  flattenTarget: FlattenTarget;
  setRadius(radius: number): void;
  setStrength(strength: number): void;
  setFlattenTarget(target: unknown): void;
}

export const clampRadius = (radius: number) => Math.min(500, Math.max(5, Math.round(radius)));
export const clampStrength = (strength: number) => Math.min(1, Math.max(0.05, strength));

function stored(): { radius: number; strength: number } {
  const value = readJson<unknown>(BRUSH_STORAGE_KEY, null) as { radius?: unknown; strength?: unknown } | null;
  if (value && typeof value.radius === 'number' && Number.isFinite(value.radius) && typeof value.strength === 'number' && Number.isFinite(value.strength)) {
    return { radius: value.radius, strength: value.strength };
  }
  return { radius: 60, strength: 0.5 };
}

export function createBrushStore() {
  return create<TerrainBrushStore>()((set, get) => {
    const save = () => writeJson(BRUSH_STORAGE_KEY, { radius: get().radius, strength: get().strength });
    return {
      ...stored(),
      flattenTarget: null,
      setRadius(radius) {
        if (!Number.isFinite(radius)) return;
        set({ radius: clampRadius(radius) });
        save();
      },
      setStrength(strength) {
        if (!Number.isFinite(strength)) return;
        set({ strength: clampStrength(strength) });
        save();
      },
      setFlattenTarget(target) {
        if (target === 'tracks' || target === null || (typeof target === 'number' && Number.isFinite(target))) set({ flattenTarget: target });
      },
    };
  });
}

export const useTerrainBrushStore = createBrushStore();
