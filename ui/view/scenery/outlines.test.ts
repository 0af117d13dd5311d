import { describe, expect, it } from 'vitest';

import { objectOutlines, outlineStyle, worldOutlines } from './outlines';
import type { SceneryKind, SceneryObject } from './sceneryTypes';

const object = (kind: SceneryKind, extra: Partial<SceneryObject> = {}): SceneryObject => ({ id: 7, position: { x: 0, y: 0 }, rotation: 0, kind, ...extra });

const house: SceneryKind = { type: 'House', width: 100, depth: 60, floors: 2, floor_height: 30, roof: 'Gable', roof_pitch: 40, wall_color: '', roof_color: '' };
const tree: SceneryKind = { type: 'Tree', variant: 'Conifer', height: 100, color: '', seed: 1 };
const forest: SceneryKind = {
  type: 'Forest',
  outline: [{ x: 0, y: 0, z: 5 }, { x: 200, y: 0, z: 5 }, { x: 200, y: 200, z: 15 }, { x: 0, y: 200, z: 15 }],
  density: 100,
  variants: ['Conifer'],
  min_height: 100,
  max_height: 200,
  seed: 1,
};
const road: SceneryKind = { type: 'Road', points: [{ x: 0, y: 0, z: 4 }, { x: 100, y: 0, z: 4 }], width: 20, color: '', smooth: false, center_line: 'None', edge_lines: false };
const fence: SceneryKind = { type: 'Fence', points: [{ x: 0, y: 0, z: 2 }, { x: 50, y: 0, z: 2 }, { x: 50, y: 50, z: 6 }], style: 'Wood', height: 12, post_spacing: 25 };
const river: SceneryKind = { type: 'River', points: [{ x: 0, y: 0 }, { x: 0, y: 100 }], width: 30, depth: 5, color: '', smooth: false };
const lake: SceneryKind = { type: 'Lake', outline: [{ x: 0, y: 0 }, { x: 100, y: 0 }, { x: 50, y: 80 }], depth: 5, color: '', smooth: false };

const heights = (points: { z: number }[]) => [...new Set(points.map((p) => p.z))];
const radius = (points: { x: number; y: number }[]) => Math.hypot(points[0]!.x, points[0]!.y);

describe('outlines per kind', () => {
  // kind, loops as [point count, heights, closed, area], and a check of the loops' plan shape.
  it.each([
    ['house: its rectangle on the ground and at the eaves', house, [[4, [0], true, true], [4, [60], true, true]]],
    ['tree: the crown at half height and the foot', tree, [[16, [50], true, true], [8, [0], true, true]]],
    ['forest: its outline on the ground and at the mean tree height', forest, [[4, [5, 15], true, true], [4, [155, 165], true, false]]],
    ['road: the closed border of its width', road, [[4, [4], true, true]]],
    ['fence: its line on the ground and at its height, open', fence, [[3, [2, 6], false, false], [3, [14, 18], false, false]]],
    ['river: the closed border of its width', river, [[4, [0], true, true]]],
    ['lake: its shore', lake, [[3, [0], true, true]]],
  ] as const)('%s', (_name, kind, expected) => {
    const loops = objectOutlines(object(kind));
    expect(loops.map((l) => [l.points.length, heights(l.points), l.closed, l.area])).toEqual(expected);
  });

  it('sizes the tree circles by the crown radius of the variant', () => {
    const [crown, foot] = objectOutlines(object(tree));
    expect(radius(crown!.points)).toBeCloseTo(24);
    expect(radius(foot!.points)).toBeCloseTo(0.4 * 24);
    const [bush] = objectOutlines(object({ ...tree, variant: 'Bush', height: 20 }));
    expect(radius(bush!.points)).toBeCloseTo(11);
  });

  it('widens roads and rivers by their width', () => {
    const [border] = objectOutlines(object(road));
    expect(border!.points.map((p) => [p.x, p.y])).toEqual([[0, 10], [100, 10], [100, -10], [0, -10]]);
  });

  it('follows the smoothed shore of a smooth lake', () => {
    const [shore] = objectOutlines(object({ ...lake, smooth: true }));
    expect(shore!.points.length).toBeGreaterThan(3);
  });

  it('has nothing to outline for a drawn kind without points', () => {
    expect(objectOutlines(object({ ...road, points: [] }))).toEqual([]);
    expect(objectOutlines(object({ ...fence, points: [] }))).toEqual([]);
  });
});

describe('world outlines', () => {
  const S = 0.01;
  const scene = (v: { x: number; y: number; z: number }) => [+(v.x / S).toFixed(6), +(v.y / S).toFixed(6), +(v.z / S).toFixed(6)];

  it('turns, moves and raises a house to its altitude', () => {
    const [foot, eaves] = worldOutlines(object(house, { position: { x: 1000, y: 500 }, rotation: 90, altitude: 40 }));
    expect(scene(foot!.points[0]!)).toEqual([1030, 450, 40]);
    expect(scene(eaves!.points[0]!)).toEqual([1030, 450, 100]);
    expect(foot).toMatchObject({ id: 7, closed: true });
  });

  it('stands an object on the terrain on the ground, under each point for kinds with point heights', () => {
    const slope = (x: number) => x / 10;
    const [, foot] = worldOutlines(object(tree, { position: { x: 300, y: 0 }, on_terrain: true, altitude: 0 }), slope);
    expect(foot!.points.every((p) => Math.abs(p.z / S - 30) < 1e-6)).toBe(true);
    const [line, top] = worldOutlines(object({ ...fence, points: fence.points.map((p) => ({ ...p, z: 0 })) }, { on_terrain: true }), slope);
    expect(line!.points.map((p) => +(p.z / S).toFixed(6))).toEqual([0, 5, 5]);
    expect(top!.points.map((p) => +(p.z / S).toFixed(6))).toEqual([12, 17, 17]);
  });

  it('ignores the altitude of kinds whose points carry their heights', () => {
    const [border] = worldOutlines(object(road, { altitude: 500 }));
    expect(border!.points.every((p) => Math.abs(p.z / S - 4) < 1e-6)).toBe(true);
  });

  it('closes the forest top by its first point, as it bounds no area', () => {
    const [ground, top] = worldOutlines(object(forest));
    expect(ground).toMatchObject({ closed: true });
    expect(ground!.points).toHaveLength(4);
    expect(top).toMatchObject({ closed: false });
    expect(top!.points).toHaveLength(5);
    expect(top!.points[4]!.equals(top!.points[0]!)).toBe(true);
  });
});

describe('outline style', () => {
  it.each([
    ['selected', true, { color: '#ea580c', width: 2.5, opacity: 1 }],
    ['selected', false, { color: '#fb923c', width: 2.5, opacity: 1 }],
    ['hovered', true, { color: '#ea580c', width: 1.5, opacity: 0.6 }],
    ['hovered', false, { color: '#fb923c', width: 1.5, opacity: 0.6 }],
  ] as const)('%s, light %s', (state, light, style) => {
    expect(outlineStyle(state, light)).toEqual(style);
  });
});
