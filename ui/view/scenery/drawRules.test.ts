import { describe, expect, it } from 'vitest';

import type { TerrainGrid } from '../terrain/terrainGrid';
import { createArgs, drawingLine, drawnKind, toolGround, turnedBy, withPoint } from './drawRules';
import { findPreset } from './presets';

describe('the place tool', () => {
  it.each([
    [0, false, false, 15],
    [0, true, false, 345],
    [350, false, false, 5],
    [10, false, true, 15],
    [0, true, true, 355],
  ])('turns %s° by r (shift %s, alt %s) to %s°', (from, shift, alt, to) => {
    expect(turnedBy(from, { shift, alt })).toBe(to);
  });

  it('creates an object on the relief at altitude 0', () => {
    const kind = findPreset('tree_conifer')!.make(87, 5);
    expect(createArgs(kind, { x: 10.04, y: -3.06 }, 30, 42, true)).toEqual({ kind, position: { x: 10, y: -3.1 }, rotation: 30, altitude: 0, onTerrain: true });
    expect(createArgs(kind, { x: 0, y: 0 }, 0, 42, false)).toMatchObject({ altitude: 42, onTerrain: false });
  });
});

describe('the line and outline tools', () => {
  it('ignores a click within half a millimetre of the last point', () => {
    const one = withPoint([], { x: 10, y: 10 }, false);
    expect(withPoint(one, { x: 10.4, y: 10.2 }, false)).toBe(one);
    expect(withPoint(one, { x: 11, y: 10 }, false)).toHaveLength(2);
  });

  it('snaps the new segment to 15° steps with Shift', () => {
    const [, p] = withPoint([{ x: 0, y: 0 }], { x: 100, y: 3 }, true);
    expect(p).toEqual({ x: 100, y: 0 });
  });

  it('gives the points relative to the first, to a tenth of a millimetre', () => {
    const road = drawnKind(findPreset('road_dirt')!.make(87, 1), [{ x: 100, y: 50 }, { x: 200.04, y: 50 }], 0);
    expect(road).toMatchObject({ type: 'Road', points: [{ x: 0, y: 0, z: 0 }, { x: 100, y: 0, z: 0 }] });
    const lake = drawnKind(findPreset('lake')!.make(87, 1), [{ x: 1, y: 1 }, { x: 5, y: 1 }, { x: 5, y: 5 }], 12);
    expect(lake).toMatchObject({ type: 'Lake', outline: [{ x: 0, y: 0, z: 12 }, { x: 4, y: 0, z: 12 }, { x: 4, y: 4, z: 12 }] });
  });
});

describe('the drawing line', () => {
  const hill = (x: number, y: number) => x / 2 + y;
  const square = [{ x: 0, y: 0 }, { x: 25, y: 0 }, { x: 25, y: 10 }];

  it('lies on the ground every 10 mm at most, through every point', () => {
    const line = drawingLine(square.slice(0, 2), false, hill, 0);
    expect(line.map((p) => [p.x, p.z])).toEqual([[0, 0], [25 / 3, 25 / 6], [50 / 3, 25 / 3], [25, 12.5]]);
  });

  it('closes an outline back to its first point, draped on the way back too', () => {
    const line = drawingLine(square, true, hill, 0);
    expect(line[line.length - 1]).toEqual({ x: 0, y: 0, z: 0 });
    expect(line.every((p) => p.z === hill(p.x, p.y))).toBe(true);
    // 25 mm in three steps, 10 mm in one, the 26.9 mm way back in three.
    expect(line).toHaveLength(1 + 3 + 1 + 3);
  });

  it('stays flat at the level without a ground, open below three points', () => {
    expect(drawingLine(square, true, null, 40)).toEqual([...square, square[0]!].map((p) => ({ ...p, z: 40 })));
    expect(drawingLine(square.slice(0, 2), true, null, 0)).toHaveLength(2);
    expect(drawingLine([], false, hill, 0)).toEqual([]);
  });
});

describe('the ground the tools work on', () => {
  const grid = { x0: 0, y0: 0, cell: 10, cols: 2, rows: 2, heights: new Float32Array([5, 5, 5, 5]) } as unknown as TerrainGrid;
  const relief = { effective: grid, sample: () => 7, sampleDry: () => 3 };

  it.each([
    ['the shown relief', relief, grid, true, 7, 3],
    ['the working terrain without a relief', null, grid, true, 5, 5],
    ['no ground while the terrain is hidden', relief, grid, false, null, null],
    ['no ground without a terrain', null, null, true, null, null],
  ] as const)('%s', (_name, model, working, shown, height, dry) => {
    const ground = toolGround(model, working, shown);
    expect(ground ? [ground.height(5, 5), ground.dry(5, 5)] : [null, null]).toEqual([height, dry]);
  });
});
