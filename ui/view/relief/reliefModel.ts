// The relief as the view shows it: the working heights (which the brushes edit) kept within the
// corridor of the tracks and under the water's cap. Built in two passes: the dry ground first,
// on which the water lies, then the corridor again with the cells under water left alone.
import type { CellRect } from '../terrain/brush';
import { heightAt, type TerrainGrid } from '../terrain/terrainGrid';
import type { SceneryObject } from '../scenery/sceneryTypes';
import { corridor, effectiveHeight, type Corridor, type Mouth, type TrackLine } from './corridor';
import type { ReliefOptions } from './reliefOptions';
import { waterBodies, waterModel, type WaterModel } from './water';

const CHANGE_MM = 1e-4;
const MOUTH_MM = 0.5;

function writeEffective(target: Float32Array, working: TerrainGrid, c: Corridor, capped: WaterModel | null, rect: CellRect | null): CellRect | null {
  const cols = working.cols;
  const c0 = rect ? Math.max(0, rect.col) : 0;
  const r0 = rect ? Math.max(0, rect.row) : 0;
  const c1 = rect ? Math.min(cols - 1, rect.col + rect.cols - 1) : cols - 1;
  const r1 = rect ? Math.min(working.rows - 1, rect.row + rect.rows - 1) : working.rows - 1;
  let minC = Infinity;
  let minR = Infinity;
  let maxC = -1;
  let maxR = -1;
  const { inside, heights } = working;
  const { low, high, lowSlack, highSlack, rounding, firstCol, lastCol } = c;
  const cap = capped ? capped.high : null;
  for (let r = r0; r <= r1; r += 1) {
    // Only the columns the corridor reached have bounds to read; elsewhere the ground is the working one.
    const shapedFrom = Math.max(c0, firstCol[r] as number);
    const shapedTo = Math.min(c1, lastCol[r] as number);
    const rowStart = r * cols;
    for (let col = c0; col <= c1; col += 1) {
      const i = rowStart + col;
      const h = heights[i] as number;
      let e = h;
      if (col >= shapedFrom && col <= shapedTo && (inside === null || inside[i])) {
        const lo = low[i] as number;
        const hi = high[i] as number;
        if (!(lo === -Infinity && hi === Infinity)) e = effectiveHeight(h, lo, hi, lowSlack[i] as number, highSlack[i] as number, rounding);
      }
      if (cap !== null && (cap[i] as number) < e) e = cap[i] as number;
      if (!(Math.abs(e - (target[i] as number)) <= CHANGE_MM)) {
        target[i] = e;
        if (col < minC) minC = col;
        if (col > maxC) maxC = col;
        if (r < minR) minR = r;
        if (r > maxR) maxR = r;
      }
    }
  }
  return maxC < 0 ? null : { col: minC, row: minR, cols: maxC - minC + 1, rows: maxR - minR + 1 };
}

const sameStatuses = (a: readonly Uint8Array[], b: readonly Uint8Array[]) =>
  a.length === b.length && a.every((line, l) => line.length === b[l]?.length && line.every((s, k) => s === b[l]?.[k]));

const sameMouths = (a: readonly Mouth[], b: readonly Mouth[]) =>
  a.length === b.length &&
  a.every((m, i) => {
    const n = b[i] as Mouth;
    return Math.abs(m.x - n.x) <= MOUTH_MM && Math.abs(m.y - n.y) <= MOUTH_MM && Math.abs(m.z - n.z) <= MOUTH_MM && Math.abs(m.top - n.top) <= MOUTH_MM;
  });

export class ReliefModel {
  readonly working: TerrainGrid;
  /** The shown ground, a grid of the same shape. */
  readonly effective: TerrainGrid;
  /** The ground without the water's beds, on which rivers and lakes lie. */
  readonly dry: TerrainGrid;
  corridor!: Corridor;
  dryCorridor!: Corridor;
  water: WaterModel | null = null;
  version = 0;
  private readonly changeListeners = new Set<(rect: CellRect) => void>();
  private readonly versionListeners = new Set<(version: number) => void>();

  constructor(
    working: TerrainGrid,
    private trackLines: readonly TrackLine[],
    readonly options: ReliefOptions,
    readonly objects: readonly SceneryObject[] = [],
  ) {
    this.working = working;
    this.effective = { ...working, heights: new Float32Array(working.heights.length).fill(Number.NaN) };
    this.dry = { ...working, heights: new Float32Array(working.heights.length).fill(Number.NaN) };
    this.compute();
  }

  get lines(): readonly TrackLine[] {
    return this.trackLines;
  }

  /** Recomputes the corridors from the working heights; returns the rectangle that changed. */
  private compute(): CellRect | null {
    // The corridors of the last compute lend their arrays: a large relief's four bounds are
    // cleared where the tracks reached instead of allocated and filled whole each time.
    const lastDry = this.dryCorridor ?? null;
    const lastWet = this.corridor && this.corridor !== this.dryCorridor ? this.corridor : null;
    this.dryCorridor = corridor(this.working, this.lines, this.options, null, lastDry);
    const wetObjects = this.objects.filter((o) => o.kind.type === 'River' || o.kind.type === 'Lake');
    if (wetObjects.length === 0) {
      // Without water the dry ground is the shown one: one pass.
      this.water = null;
      this.corridor = this.dryCorridor;
      const changed = writeEffective(this.effective.heights, this.working, this.corridor, null, null);
      this.dry.heights.set(this.effective.heights);
      return changed;
    }
    writeEffective(this.dry.heights, this.working, this.dryCorridor, null, null);
    const ground = (x: number, y: number) => heightAt(this.dry, x, y) ?? 0;
    this.water = waterModel(this.working, waterBodies(wetObjects, ground), this.options);
    this.corridor = this.water ? corridor(this.working, this.lines, this.options, this.water.under, lastWet) : this.dryCorridor;
    return writeEffective(this.effective.heights, this.working, this.corridor, this.water, null);
  }

  /** After a brush stroke's frame: the shown heights of a rectangle with the corridor as it is. */
  updateRect(rect: CellRect): CellRect | null {
    writeEffective(this.dry.heights, this.working, this.dryCorridor, null, rect);
    const changed = writeEffective(this.effective.heights, this.working, this.corridor, this.water, rect);
    if (changed) this.changeListeners.forEach((f) => f(changed));
    return changed;
  }

  /** The corridor again from the working heights; announces what changed. */
  refresh(): CellRect | null {
    const { changed, moved } = this.recompute();
    if (moved) this.versionListeners.forEach((f) => f(this.version));
    return changed;
  }

  /**
   * The relief under other track lines, on the same ground: the model stays, so that what is
   * drawn from it keeps its geometry and redraws only the rectangle returned. The version moves
   * as in a refresh, but its listeners are not called: the caller, which renders from the model,
   * reads it.
   */
  setLines(lines: readonly TrackLine[]): CellRect | null {
    if (lines === this.trackLines) return null;
    this.trackLines = lines;
    return this.recompute().changed;
  }

  private recompute(): { changed: CellRect | null; moved: boolean } {
    const before = { leftOut: this.corridor.leftOut, mouths: this.corridor.mouths };
    const changed = this.compute();
    if (changed) this.changeListeners.forEach((f) => f(changed));
    const moved = !sameStatuses(before.leftOut, this.corridor.leftOut) || !sameMouths(before.mouths, this.corridor.mouths);
    if (moved) this.version += 1;
    return { changed, moved };
  }

  onChange(listener: (rect: CellRect) => void): () => void {
    this.changeListeners.add(listener);
    return () => this.changeListeners.delete(listener);
  }

  onVersion(listener: (version: number) => void): () => void {
    this.versionListeners.add(listener);
    return () => this.versionListeners.delete(listener);
  }

  private cellAt(x: number, y: number): number {
    const c = Math.round((x - this.working.x0) / this.working.cell);
    const r = Math.round((y - this.working.y0) / this.working.cell);
    return c < 0 || r < 0 || c >= this.working.cols || r >= this.working.rows ? -1 : r * this.working.cols + c;
  }

  /** Whether the relief lies under a plan point (inside its grid and the baseboard). */
  covers(x: number, y: number): boolean {
    const i = this.cellAt(x, y);
    return i >= 0 && (!this.working.inside || this.working.inside[i] === 1) && heightAt(this.working, x, y) !== null;
  }

  sample(x: number, y: number): number {
    return heightAt(this.effective, x, y) ?? 0;
  }

  sampleDry(x: number, y: number): number {
    return heightAt(this.dry, x, y) ?? 0;
  }

  /** The sculpted height under the water's cap, as the user made it. */
  sampleRelief(x: number, y: number): number {
    const h = heightAt(this.working, x, y) ?? 0;
    const i = this.cellAt(x, y);
    return this.water && i >= 0 ? Math.min(h, this.water.high[i] as number) : h;
  }

  wet(i: number): boolean {
    return Boolean(this.water?.wet[i]);
  }

  waterSurface(i: number): number | null {
    const s = this.water?.surface[i];
    return s === undefined || Number.isNaN(s) ? null : s;
  }

  /** The highest water surface within max(r, half a cell) of a plan point, none when dry. */
  waterAt(x: number, y: number, r: number): number | null {
    if (!this.water) return null;
    const g = this.working;
    const reach = Math.max(r, g.cell / 2);
    let best: number | null = null;
    for (let row = Math.max(0, Math.ceil((y - reach - g.y0) / g.cell)); row <= Math.min(g.rows - 1, Math.floor((y + reach - g.y0) / g.cell)); row += 1) {
      for (let col = Math.max(0, Math.ceil((x - reach - g.x0) / g.cell)); col <= Math.min(g.cols - 1, Math.floor((x + reach - g.x0) / g.cell)); col += 1) {
        if (Math.hypot(g.x0 + col * g.cell - x, g.y0 + row * g.cell - y) > reach) continue;
        const s = this.waterSurface(row * g.cols + col);
        if (s !== null && (best === null || s > best)) best = s;
      }
    }
    return best;
  }
}
