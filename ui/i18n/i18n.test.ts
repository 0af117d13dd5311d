// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';

import { createI18n } from './index';

function setNavigator(languages: string[]) {
  Object.defineProperty(window.navigator, 'languages', { value: languages, configurable: true });
  Object.defineProperty(window.navigator, 'language', { value: languages[0], configurable: true });
}

beforeEach(() => {
  localStorage.clear();
  window.history.replaceState({}, '', '/');
});

describe('language at start', () => {
  it.each([
    { case: 'a French navigator', navigator: ['fr-FR', 'en'], stored: null, query: '', language: 'fr-FR', text: 'Fermer' },
    { case: 'a German navigator', navigator: ['de-DE'], stored: null, query: '', language: 'de-DE', text: 'Close' },
    { case: 'a stored choice over the navigator', navigator: ['de-DE'], stored: 'fr', query: '', language: 'fr', text: 'Fermer' },
    { case: 'the address over a stored choice', navigator: ['fr-FR'], stored: 'fr', query: '?lng=en', language: 'en', text: 'Close' },
  ])('follows $case', ({ navigator, stored, query, language, text }) => {
    setNavigator(navigator);
    if (stored) localStorage.setItem('i18nextLng', stored);
    window.history.replaceState({}, '', `/${query}`);
    const i18n = createI18n();
    expect(i18n.language).toBe(language);
    expect(i18n.t('common.close')).toBe(text);
    expect(localStorage.getItem('i18nextLng')).toBe(language);
  });

  it('remembers a change of language', async () => {
    setNavigator(['en-US']);
    const i18n = createI18n();
    await i18n.changeLanguage('fr');
    expect(localStorage.getItem('i18nextLng')).toBe('fr');
    expect(i18n.t('common.close')).toBe('Fermer');
  });
});

describe('lookups', () => {
  const engine = (lng: string) => {
    const i18n = createI18n();
    void i18n.changeLanguage(lng);
    return i18n;
  };

  it.each([
    ['en', 0, '0 tracks'],
    ['en', 1, '1 track'],
    ['en', 2, '2 tracks'],
    ['fr', 0, '0 voie'],
    ['fr', 1, '1 voie'],
    ['fr', 2, '2 voies'],
  ])('pluralise by the language (%s, %i)', (lng, count, expected) => {
    expect(engine(lng).t('tracks_selection.count', { count })).toBe(expected);
  });

  it.each(['en', 'fr'])('prefer a zero variant for 0 in %s', (lng) => {
    const t = engine(lng).t;
    expect(t('track.box_selection_count', { count: 0 })).toBe(
      lng === 'en' ? 'No track entirely inside' : 'Aucune voie entièrement dedans',
    );
    expect(t('track.box_selection_count', { count: 1 })).toMatch(/^1 /);
  });

  it('fall back to the base key when the variant is missing', () => {
    const t = engine('en').t;
    expect(t('print.summary', { count: 1, scale: '1:4' })).toBe('1 sheet · scale 1:4');
    expect(t('print.summary', { count: 4, cols: 2, rows: 2, scale: '1:8' })).toBe('4 sheets (2 × 2) · scale 1:8');
  });

  it.each([
    ['en', 'Sensor 3 (WIO 1/4) state → ACTIVE'],
    ['fr', 'Détecteur 3 (WIO 1/4) : état → ACTIF'],
  ])('resolve a key carried by a parameter (%s)', (lng, expected) => {
    const text = engine(lng).t('log.infrastructure.sensor_state', {
      id: '3',
      address: 'WIO 1/4',
      state: 'sensor.state.active',
    });
    expect(text).toBe(expected);
  });

  it('insert values without escaping them', () => {
    expect(engine('en').t('block.reserved_for', { name: 'A&B <1>' })).toBe('Reserved for A&B <1>');
  });

  it('show an unknown key as itself and keep a missing placeholder', () => {
    const t = engine('fr').t;
    expect(t('no.such.key')).toBe('no.such.key');
    expect(t('block.reserved_for')).toBe('Réservé pour {{name}}');
  });
});

describe('French for "fr" and every "fr-*" tag, as the back end decides', () => {
  it.each([
    ['fr', 'Fermer'],
    ['fr-FR', 'Fermer'],
    ['fr-CA', 'Fermer'],
    ['fr-BE', 'Fermer'],
    ['frr', 'Close'],
    ['en-GB', 'Close'],
    ['de', 'Close'],
  ])('%s shows %s', async (tag, text) => {
    const i18n = createI18n();
    await i18n.changeLanguage(tag);
    expect(i18n.t('common.close')).toBe(text);
  });
});
