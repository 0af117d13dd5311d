import { describe, expect, it } from 'vitest';

import type { SceneryObject } from '../scenery/sceneryTypes';
import type { TerrainGrid } from '../terrain/terrainGrid';
import type { TrackLine } from './corridor';
import { ReliefModel } from './reliefModel';
import { reliefOptions } from './reliefOptions';

const options = reliefOptions(87, 27.5, 10);

/** 3 m × 1 m in 10 mm cells with a round hill 150 mm high at x = 1500. */
function hill(): TerrainGrid {
  const cols = 301;
  const rows = 101;
  const heights = new Float32Array(cols * rows);
  for (let r = 0; r < rows; r += 1) {
    for (let c = 0; c < cols; c += 1) heights[r * cols + c] = Math.max(0, 150 - Math.hypot(c * 10 - 1500, r * 10 - 500) * 0.6);
  }
  return { x0: 0, y0: 0, cell: 10, cols, rows, heights, free: new Uint8Array(cols * rows), inside: null };
}

/** A straight track along y from x0 to x1, at z, sampled every cell. */
function line(track: number, y: number, x0: number, x1: number, z: number | ((x: number) => number), choice: string | null = null): TrackLine {
  const points = [];
  for (let x = x0; x <= x1; x += 10) points.push({ x, y, z: typeof z === 'number' ? z : z(x) });
  return { track, choice, points };
}

const through = line(1, 500, 200, 2800, 20);
const beside = line(2, 250, 400, 1400, 60);
const ramp = line(3, 750, 1000, 2200, (x) => (x - 1000) / 10);
const start = [through, beside, ramp];

const lake: SceneryObject = {
  id: 9,
  position: { x: 300, y: 100 },
  rotation: 0,
  altitude: 0,
  on_terrain: true,
  kind: { type: 'Lake', outline: [{ x: 0, y: 0 }, { x: 400, y: 0 }, { x: 400, y: 300 }, { x: 0, y: 300 }], depth: 20, color: '', smooth: false },
};

/** What a model shows: its shown and dry heights, the statuses and the portals. */
function shown(model: ReliefModel) {
  return { effective: model.effective.heights, dry: model.dry.heights, leftOut: model.corridor.leftOut, mouths: model.corridor.mouths };
}

function expectSameHeights(a: Float32Array, b: Float32Array) {
  let worst = 0;
  for (let i = 0; i < a.length; i += 1) worst = Math.max(worst, Math.abs((a[i] as number) - (b[i] as number)));
  expect(worst).toBeLessThan(1e-3);
}

describe('tracks set on a kept relief model', () => {
  it.each<[string, TrackLine[]]>([
    ['a track added', [...start, line(4, 900, 300, 1200, 30)]],
    ['a track moved', [through, { ...beside, points: beside.points.map((p) => ({ ...p, y: p.y + 40 })) }, ramp]],
    ['a track deleted', [through, ramp]],
    ['a level changed', [{ ...through, points: through.points.map((p) => ({ ...p, z: p.z - 120 })) }, beside, ramp]],
    ['a structure chosen', [{ ...through, choice: 'Cutting' }, beside, ramp]],
    ['every track deleted', []],
  ])('%s: shows what a model built on the new tracks shows', (_, next) => {
    for (const objects of [[], [lake]]) {
      const original = shown(new ReliefModel(hill(), start, options, objects));
      const kept = new ReliefModel(hill(), start, options, objects);
      const versionBefore = kept.version;
      const changed = kept.setLines(next);
      const fresh = new ReliefModel(hill(), next, options, objects);
      const a = shown(kept);
      const b = shown(fresh);
      expectSameHeights(a.effective, b.effective);
      expectSameHeights(a.dry, b.dry);
      expect([a.leftOut, a.mouths]).toEqual([b.leftOut, b.mouths]);
      // The rectangle announced holds every cell whose shown height moved.
      for (let i = 0; i < original.effective.length; i += 1) {
        if (Math.abs((original.effective[i] as number) - (a.effective[i] as number)) <= 1e-3) continue;
        const col = i % 301;
        const row = Math.floor(i / 301);
        expect(changed).not.toBeNull();
        expect(col >= changed!.col && col < changed!.col + changed!.cols && row >= changed!.row && row < changed!.row + changed!.rows).toBe(true);
      }
      // The version moves with the statuses and the portals, as for a refresh.
      const statuses = (m: ReturnType<typeof shown>) => JSON.stringify([m.leftOut.map((line) => [...line]), m.mouths]);
      const moved = statuses(a) !== statuses(original);
      expect(kept.version).toBe(versionBefore + (moved ? 1 : 0));
    }
  });

  it('announces nothing and keeps its version when the same tracks are set again', () => {
    const kept = new ReliefModel(hill(), start, options);
    const heard: unknown[] = [];
    kept.onChange((rect) => heard.push(rect));
    kept.onVersion((v) => heard.push(v));
    expect([kept.setLines(start), kept.setLines([...start]), kept.version, heard]).toEqual([null, null, 0, []]);
  });
});
