// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';

import { createI18n } from '../i18n';
import { errorText, resolveMessageParams } from './errors';

function translator(lng: string) {
  const i18n = createI18n();
  void i18n.changeLanguage(lng);
  return i18n.t;
}

describe('errorText', () => {
  const noPath = {
    key: 'travel.error.no_path',
    params: { from_block: 'Gare', from_side: 'Start', reachable_blocks: 'Dépôt' },
  };
  const occupied = {
    key: 'travel.error.target_occupied',
    params: { loco: '$t(travel.error.another_train)', reachable_blocks: 'Dépôt' },
  };

  it.each([
    ['a message object', 'en', noPath, 'No path found from "Gare" (Start). Reachable blocks: Dépôt.'],
    ['a message object', 'fr', noPath, 'Aucun trajet depuis « Gare » (Start). Blocs accessibles : Dépôt.'],
    ['a nested key in a param', 'en', occupied, 'Target is occupied by another train. Reachable blocks: Dépôt.'],
    ['a nested key in a param', 'fr', occupied, 'Le canton cible est occupé par un autre train. Cantons accessibles : Dépôt.'],
    ['a key as the whole text', 'fr', 'travel.error.auto_mode_required', "Le trajet automatique n'est possible qu'en mode Auto"],
    ['an English text', 'en', 'Block not found', 'Block not found'],
    ['an English text', 'fr', 'Block not found', 'Block not found'],
    ['a text with separators', 'fr', 'Not a CSV file: /tmp/a.txt', 'Not a CSV file: /tmp/a.txt'],
    ['a marker', 'fr', 'PATH_REQUIRED', 'PATH_REQUIRED'],
    ['an unknown key', 'en', { key: 'travel.error.newer', params: {} }, 'travel.error.newer'],
    ['a message without params', 'en', { key: 'train.error.no_locomotive' }, 'A train needs at least one locomotive.'],
    ['a transport error', 'en', new Error('the back end is not reachable from this page'), 'the back end is not reachable from this page'],
  ])('shows %s (%s)', (_case, lng, failure, expected) => {
    expect(errorText(failure, translator(lng))).toBe(expected);
  });
});

describe('resolveMessageParams', () => {
  const t = translator('en');

  it('replaces only whole nested keys and keeps the rest', () => {
    expect(
      resolveMessageParams({ a: '$t(travel.error.another_train)', b: 'plain', c: 'see $t(x) here' }, t),
    ).toEqual({ a: 'another train', b: 'plain', c: 'see $t(x) here' });
  });

  it('gives absent params for absent params', () => {
    expect(resolveMessageParams(undefined, t)).toBeUndefined();
  });
});
