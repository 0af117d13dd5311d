import { describe, expect, it } from 'vitest';

import { findPreset } from '../../view/scenery/presets';
import { KIND_FIELDS, withField } from './sceneryFields';

describe('scenery inspector fields', () => {
  const house = findPreset('house_small')!.make(87, 1);
  const field = (key: string) => KIND_FIELDS.House.find((f) => f.key === key)!;

  it.each([
    ['width', 123.456, 123.5],
    ['floors', 2.6, 3],
    ['roof', 'Flat', 'Flat'],
  ])('keeps %s typed as %s as %s', (key, typed, kept) => {
    expect((withField(house, field(key), typed) as unknown as Record<string, unknown>)[key]).toEqual(kept);
  });

  it('edits a member every kind stores', () => {
    for (const preset of ['house_small', 'tree_conifer', 'forest', 'road_asphalt', 'fence_wood', 'river', 'lake']) {
      const kind = findPreset(preset)!.make(87, 1) as unknown as Record<string, unknown>;
      for (const f of KIND_FIELDS[kind.type as keyof typeof KIND_FIELDS]) expect(kind, `${preset}.${f.key}`).toHaveProperty(f.key);
    }
  });
});
