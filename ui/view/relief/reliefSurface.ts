// How the relief's surface follows the relief model: the shown heights instead of the sculpted
// ones, tinted by the water, and the corridor refreshed on a time budget while a stroke lasts.
import type { BufferGeometry } from 'three';

import type { CellRect } from '../terrain/brush';
import { writeCells } from '../terrain/surfaceMesh';
import type { TerrainGrid } from '../terrain/terrainGrid';
import { tintWater } from './reliefColours';
import type { ReliefModel } from './reliefModel';

/** The model of this working grid, if the view's relief model is built on it. */
export function modelOf(model: ReliefModel | null | undefined, grid: TerrainGrid): ReliefModel | null {
  return model && model.working === grid ? model : null;
}

/** Rewrites the surface of a rectangle (all by default) from the shown heights. */
export function redrawSurface(geometry: BufferGeometry, grid: TerrainGrid, model: ReliefModel | null, rect: CellRect | null = null) {
  writeCells(geometry, model ? model.effective : grid, rect);
  if (model) tintWater(geometry, model, rect);
}

const LEAST_MS = 50;

/** The corridor again at most once per max(50 ms, 5 × the time the last refresh took). */
export class RefreshBudget {
  private last = -Infinity;
  private took = 0;

  constructor(private readonly now: () => number = () => performance.now()) {}

  /** Refreshes when due (or when `force`); returns the rectangle that changed. */
  run(model: ReliefModel, force = false): CellRect | null {
    const start = this.now();
    if (!force && start - this.last < Math.max(LEAST_MS, 5 * this.took)) return null;
    const changed = model.refresh();
    this.last = this.now();
    this.took = this.last - start;
    return changed;
  }
}

/** Refreshes the corridor when due and redraws only what it changed. */
export function refreshSurface(geometry: BufferGeometry, grid: TerrainGrid, model: ReliefModel, budget: RefreshBudget, force = false) {
  const changed = budget.run(model, force);
  if (changed) redrawSurface(geometry, grid, model, changed);
}
