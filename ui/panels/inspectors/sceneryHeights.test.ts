import { describe, expect, it } from 'vitest';

import { findPreset } from '../../view/scenery/presets';
import type { SceneryObject } from '../../view/scenery/sceneryTypes';
import { commonHeight, heightChoice, pointsChoice, regeneratedSeed, roadSurface, slopeHeights, toggledVariant, withPointHeights } from './sceneryHeights';

const levels = [
  { id: 1, name: 'Ground', altitude: 0 },
  { id: 2, name: 'Upper', altitude: 80 },
];
const line = (...z: number[]) => z.map((h, i) => ({ x: i * 100, y: 0, z: h }));

describe('the height a choice shows', () => {
  it.each([
    ['on the relief', true, 80, 'relief'],
    ['a level within half a millimetre', false, 80.4, 'level'],
    ['free beyond it', false, 80.6, 'free'],
  ])('%s', (_case, onTerrain, height, mode) => {
    expect(heightChoice(onTerrain, height, levels).mode).toBe(mode);
  });

  it.each([
    ['a fence at 0, 5 and 10 mm over equal distances reads as a slope', line(0, 5, 10), 'slope'],
    ['its middle point moved to 6 mm, as heights per point', line(0, 6, 10), 'perPoint'],
    ['within 0.11 mm of the slope, still a slope', line(0, 5.1, 10), 'slope'],
    ['every point at a level', line(80, 80, 80.3), 'level'],
    ['every point at one height off the levels', line(30, 30, 30), 'free'],
  ])('%s', (_case, points, mode) => {
    expect(pointsChoice(false, points, levels).mode).toBe(mode);
  });

  it('spreads a slope over the length, not over the point count, to 0.1 mm', () => {
    const uneven = [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 40, y: 0 }];
    expect(slopeHeights(uneven, 0, 10)).toEqual([0, 2.5, 10]);
    expect(slopeHeights(line(0, 0, 0), 1, 2)).toEqual([1, 1.5, 2]);
  });

  it('writes the heights into the kind\'s own points', () => {
    const fence = { ...findPreset('fence_wood')!.make(87, 1), points: line(0, 0, 0) };
    const raised = withPointHeights(fence, [1, 2.04, 3]);
    expect(raised.type === 'Fence' && raised.points.map((p) => p.z)).toEqual([1, 2, 3]);
    const lake = { ...findPreset('lake')!.make(87, 1), outline: line(0, 0, 0) };
    const flooded = withPointHeights(lake, [5, 5, 5]);
    expect(flooded.type === 'Lake' && flooded.outline.map((p) => p.z)).toEqual([5, 5, 5]);
  });
});

describe('the height several objects share', () => {
  const object = (id: number, altitude: number, extra: Partial<SceneryObject> = {}): SceneryObject => ({
    id,
    position: { x: 0, y: 0 },
    rotation: 0,
    altitude,
    kind: findPreset('house_small')!.make(87, 1),
    ...extra,
  });
  const road = (z: number[]) => object(9, 0, { kind: { ...findPreset('road_dirt')!.make(87, 1), points: line(...z) } });
  it.each([
    ['houses at one height', [object(1, 40), object(2, 40.3)], 40],
    ['houses at two heights', [object(1, 40), object(2, 41)], null],
    ['a house and a road at its height', [object(1, 40), road([40, 40])], 40],
    ['a road that climbs', [road([0, 10])], null],
    ['one on the relief', [object(1, 0), object(2, 0, { on_terrain: true })], null],
  ])('%s', (_case, objects, height) => {
    expect(commonHeight(objects)).toBe(height);
  });
});

describe('kind details', () => {
  it.each([
    ['#4b4f55', 'Asphalt'],
    ['#4B4F55', 'Asphalt'],
    ['#7D7468', 'Cobble'],
    ['#123456', null],
    ['', null],
  ])('a road coloured %j shows the surface %s', (color, surface) => {
    expect(roadSurface(color)).toBe(surface);
  });

  it.each([
    ['switches a variant off', ['Conifer', 'Bush'], 'Bush', ['Conifer']],
    ['switches one on', ['Conifer'], 'Poplar', ['Conifer', 'Poplar']],
    ['cannot switch the only Bush off', ['Bush'], 'Bush', ['Bush']],
  ] as const)('%s', (_case, variants, variant, result) => {
    expect(toggledVariant([...variants], variant)).toEqual(result);
  });

  it('draws a new seed from 0 to 2147483646', () => {
    expect(regeneratedSeed(() => 0)).toBe(0);
    expect(regeneratedSeed(() => 0.9999999999999)).toBe(2147483646);
  });
});
