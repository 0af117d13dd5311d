import { describe, expect, it } from 'vitest';

import { formatLocale } from './formatLocale';

describe('the formatting language', () => {
  it.each([
    ['fr-FR', 'fr-FR'],
    ['en', 'en'],
    ['C', 'en'],
    ['', 'en'],
    [undefined, 'en'],
  ])('%j formats as %j', (tag, expected) => {
    expect(formatLocale(tag)).toBe(expected);
    expect(() => new Intl.NumberFormat(formatLocale(tag)).format(1)).not.toThrow();
  });
});
