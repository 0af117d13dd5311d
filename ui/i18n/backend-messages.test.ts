// @vitest-environment jsdom
// The back end's messages arrive as keys with text parameters; each must read as words in
// both languages, with every parameter it is sent with in place.
import { describe, expect, it } from 'vitest';

import { createI18n } from './index';
import fixture from './backend-messages.fixture.json';

function engine(lng: string) {
  const i18n = createI18n();
  void i18n.changeLanguage(lng);
  return i18n;
}

describe("the back end's messages", () => {
  for (const lng of ['en', 'fr']) {
    it(`read without a raw key or placeholder in ${lng}`, () => {
      const i18n = engine(lng);
      const faulty: string[] = [];
      for (const { key, params } of fixture) {
        const values = Object.fromEntries(params.map((name) => [name, `<${name}>`]));
        if (params.includes('state')) values.state = key.includes('block') ? 'block.state.free' : 'sensor.state.active';
        const text = i18n.t(key, values);
        const unfilled = text.includes('{{') || text.includes('$t(');
        const lost = params.filter((name) => name !== 'state' && !text.includes(`<${name}>`));
        if (text === key || unfilled || lost.length) faulty.push(`${key}: ${text}`);
      }
      expect(faulty).toEqual([]);
    });
  }

  it.each([
    ['en', 'Block 4 (Gare) is now OCCUPIED'],
    ['fr', 'Canton 4 (Gare) : OCCUPÉ'],
  ])('resolve the state key a text nests (%s)', (lng, expected) => {
    const i18n = engine(lng);
    expect(i18n.t('log.infrastructure.block_occupancy', { id: '4', name: 'Gare', state: 'block.state.occupied' })).toBe(
      expected,
    );
  });

  it.each([
    ['en', 'Target is occupied by another train. Reachable blocks: A, B.'],
    ['fr', 'Le canton cible est occupé par un autre train. Cantons accessibles : A, B.'],
  ])('resolve a nested key that a parameter brings in (%s)', (lng, expected) => {
    const i18n = engine(lng);
    const text = i18n.t('travel.error.target_occupied', {
      loco: '$t(travel.error.another_train)',
      reachable_blocks: 'A, B',
    });
    expect(text).toBe(expected);
  });

  it('show a key the table does not know as the key itself', () => {
    expect(engine('fr').t('log.z21.newer_message', { port: '1' })).toBe('log.z21.newer_message');
  });
});
