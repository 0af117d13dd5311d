import { describe, expect, it } from 'vitest';

import type { SceneryKind, SceneryObject } from '../scenery/sceneryTypes';
import { drapedObject } from './onRelief';

// Ground rising 0.1 mm per mm along x.
const slope = (x: number) => x / 10;
const object = (kind: SceneryKind, extra: Partial<SceneryObject> = {}): SceneryObject => ({ id: 1, position: { x: 100, y: 0 }, rotation: 0, altitude: 0, on_terrain: true, kind, ...extra });

describe('objects set on the relief', () => {
  it('stand on the lowest ground under a house and the ground under a tree', () => {
    const house = drapedObject(object({ type: 'House', width: 40, depth: 20, floors: 1, floor_height: 30, roof: 'Flat', roof_pitch: 0, wall_color: '', roof_color: '' }), slope, slope);
    const tree = drapedObject(object({ type: 'Tree', variant: 'Bush', height: 10, color: '', seed: 1 }), slope, slope);
    expect([house.altitude, house.on_terrain, tree.altitude]).toEqual([8, false, 10]);
  });

  it('turn with the object: a house turned a quarter has its width across the slope', () => {
    const house = drapedObject(object({ type: 'House', width: 40, depth: 20, floors: 1, floor_height: 30, roof: 'Flat', roof_pitch: 0, wall_color: '', roof_color: '' }, { rotation: 90 }), slope, slope);
    expect(house.altitude).toBeCloseTo(9, 9);
  });

  it('put a lake just under its lowest shore on the dry ground', () => {
    const outline = [{ x: 0, y: 0 }, { x: 50, y: 0 }, { x: 50, y: 50 }];
    const lake = drapedObject(object({ type: 'Lake', outline, depth: 10, color: '', smooth: false }), () => 99, slope);
    expect(lake.altitude).toBeCloseTo(10 - 1.5, 9);
  });

  it('lay a river in a bed that never climbs, resampled every 10 mm', () => {
    const river = drapedObject(object({ type: 'River', points: [{ x: 0, y: 0 }, { x: 100, y: 0 }], width: 10, depth: 2, color: '', smooth: false }), slope, (x) => 50 - Math.abs(x - 150) / 5);
    const kind = river.kind as Extract<SceneryKind, { type: 'River' }>;
    expect(kind.points).toHaveLength(11);
    const z = kind.points.map((p) => p.z ?? 0);
    for (let i = 1; i < z.length; i += 1) expect(z[i]!).toBeLessThanOrEqual(z[i - 1]!);
  });

  it('give a road across a slope the ground of five lanes from its left edge to its right, its centre its height', () => {
    // The road runs along y at x = 100: its left edge (x 90) lies lower than its right (x 110).
    const road = drapedObject(
      object({ type: 'Road', points: [{ x: 0, y: 0 }, { x: 0, y: 40 }], width: 20, color: '', smooth: false, center_line: 'None', edge_lines: false }),
      slope,
      slope,
    );
    const kind = road.kind as Extract<SceneryKind, { type: 'Road' }>;
    expect(kind.points).toHaveLength(5);
    for (const p of kind.points) {
      expect(p.across!.map((h) => Math.round(h * 10) / 10)).toEqual([9, 9.5, 10, 10.5, 11]);
      expect(p.z).toBeCloseTo(10, 9);
    }
  });

  it('leave objects that are not on the relief as stored', () => {
    const tree = object({ type: 'Tree', variant: 'Bush', height: 10, color: '', seed: 1 }, { on_terrain: false, altitude: 7 });
    expect(drapedObject(tree, slope, slope)).toBe(tree);
  });
});
