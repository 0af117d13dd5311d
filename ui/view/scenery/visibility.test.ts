import { describe, expect, it } from 'vitest';

import { findPreset } from './presets';
import type { SceneryKind, SceneryObject } from './sceneryTypes';
import { sceneryVisible } from './visibility';

const levels = [
  { id: 1, name: 'Ground', altitude: 0 },
  { id: 2, name: 'Upper', altitude: 80 },
];
const house = (altitude: number, extra: Partial<SceneryObject> = {}): SceneryObject => ({
  id: 1,
  position: { x: 0, y: 0 },
  rotation: 0,
  altitude,
  kind: findPreset('house_small')!.make(87, 1),
  ...extra,
});
const road = (z: number[]): SceneryObject => ({ ...house(0), kind: { ...(findPreset('road_dirt')!.make(87, 1) as Extract<SceneryKind, { type: 'Road' }>), points: z.map((h, i) => ({ x: i * 10, y: 0, z: h })) } });

describe('which scenery the view shows', () => {
  it.each([
    ['a house at the ground with nothing hidden', house(0), false, [], true],
    ['a house at the ground under a lowered ground', house(0), true, [], false],
    ['a house 0.4 mm down under a lowered ground', house(-0.4), true, [], false],
    ['a house in a hollow 20 mm down under a lowered ground', house(-20), true, [], true],
    ['a house on the relief under a lowered ground', house(30, { on_terrain: true }), true, [], false],
    ['a house on a hidden level', house(80), false, [2], false],
    ['a house near a hidden level', house(80.4), false, [2], false],
    ['a house off every level', house(40), false, [2], true],
    ['a road climbing from a shown level to a hidden one', road([0, 80]), false, [2], true],
    ['a road on the hidden level only', road([80, 80]), false, [2], false],
  ])('%s: %s', (_case, object, groundLowered, hidden, shown) => {
    expect(sceneryVisible(object, { groundLowered, levels, hidden })).toBe(shown);
  });
});
