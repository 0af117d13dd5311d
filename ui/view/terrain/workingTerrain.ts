// The grid the brushes change while a stroke lasts: a copy of the mirrored relief, renewed each
// time the mirror brings a new one, so that a refused patch can go back to it.
import { useMemo } from 'react';

import { useMirror } from '../../state/mirror';
import type { Baseboard, Point2 } from '../baseboard/baseboardGeometry';
import { cachedTerrain, heightAt, type MirroredTerrain, type TerrainGrid } from './terrainGrid';

export function copyGrid(grid: TerrainGrid): TerrainGrid {
  return { ...grid, heights: grid.heights.slice(), free: grid.free.slice(), inside: grid.inside };
}

export function useMirroredTerrain(): { terrain: MirroredTerrain | null; baseboard: Baseboard | null } {
  const terrain = useMirror((m) => m.scenery.terrain) as unknown as MirroredTerrain | null | undefined;
  const baseboard = useMirror((m) => m.baseboard) as unknown as Baseboard | null | undefined;
  return { terrain: terrain && typeof terrain === 'object' && terrain.cols > 0 ? terrain : null, baseboard: baseboard ?? null };
}

/** The working grid of the relief shown, or null without one. */
export function useWorkingTerrain(): TerrainGrid | null {
  const { terrain, baseboard } = useMirroredTerrain();
  return useMemo(() => (terrain ? copyGrid(cachedTerrain(terrain, baseboard)) : null), [terrain, baseboard]);
}

/** The ground height under a plan point (0 off the relief), for what lies on the ground. */
export function groundHeight(grid: TerrainGrid | null): (p: Point2) => number {
  if (!grid) return () => 0;
  return (p) => heightAt(grid, p.x, p.y) ?? 0;
}
