import { describe, expect, it } from 'vitest';

import { DEFINITIONS } from './catalogueFixture';
import { compatibilityOf, libraryOptions, listedPieces, NO_FILTERS, NO_SCALE, sortedCatalogue, type Compatibility, type LibraryFilters } from './libraryFilters';

const pieces = sortedCatalogue(DEFINITIONS);
const ids = (list: { id: number }[]) => list.map((p) => p.id);

describe('track library filters', () => {
  it('lists the catalogue by vendor, series (none first), reference as numbers, then id', () => {
    expect(ids(pieces)).toEqual([6, 9, 10, 2, 1, 3, 4, 5, 8, 7]);
  });

  it('offers the vendors, the chosen vendor\'s series, the types and the scales in ascending order', () => {
    expect(libraryOptions(pieces, null)).toEqual({
      vendors: ['Fleischmann', 'Generic', 'Maerklin', 'Peco'],
      series: ['C Track', 'K Track', 'Mini-Club', 'Profi', 'Streamline'],
      types: ['Fixed', 'Flexible', 'Turnout'],
      scales: ['HO', 'N', 'Z'],
    });
    expect(libraryOptions(pieces, 'Peco').series).toEqual(['Streamline']);
    expect(libraryOptions(pieces, 'Generic').series).toEqual([]);
  });

  const cases: [string, Partial<LibraryFilters>, string, Compatibility | null, number[]][] = [
    ['no filter', {}, '', null, ids(pieces)],
    ['a vendor and a scale it does not make', { vendor: 'Peco', scale: 'Z' }, '', null, []],
    ['a scale', { scale: 'Z' }, '', null, [5]],
    ['the pieces without a scale', { scale: NO_SCALE }, '', null, [9]],
    ['a type', { type: 'Turnout' }, '', null, [3, 7]],
    ['a series of the chosen vendor', { vendor: 'Maerklin', series: 'K Track' }, '', null, [4]],
    ['a series the chosen vendor does not have reads as all', { vendor: 'Peco', series: 'K Track' }, '', null, [8, 7]],
    ['the search with the filters', { vendor: 'Maerklin' }, 'straight', null, [10, 1, 4, 5]],
    ['a hyphenated word across a space', {}, 'c-track', null, [10, 2, 1, 3]],
    ['the reference begun with its hyphen', {}, 'SL-E39', null, [7]],
    ['the reference begun without its hyphen', {}, 'sle39', null, [7]],
    ['words in any order, in any case, without accents', {}, 'gauche DÉVIATION', null, [7]],
    ['a word that no piece holds', {}, 'straight viaduct', null, []],
    ['the last piece laid: same vendor and scale', {}, '', { vendor: 'Maerklin', scale: 'HO' }, [10, 2, 1, 3, 4]],
    ['the last piece laid, with the filters', { type: 'Turnout' }, '', { vendor: 'Maerklin', scale: 'HO' }, [3]],
    ['the last piece laid had no scale', {}, '', { vendor: 'Generic', scale: null }, [9]],
  ];
  it.each(cases)('lists for %s', (_name, filters, query, compatibility, expected) => {
    expect(ids(listedPieces(pieces, { ...NO_FILTERS, ...filters }, query, compatibility))).toEqual(expected);
  });

  it('narrows to the last piece only while anchored and while that piece is in the catalogue', () => {
    expect(compatibilityOf(true, 1, DEFINITIONS)).toEqual({ vendor: 'Maerklin', scale: 'HO' });
    expect(compatibilityOf(true, 9, DEFINITIONS)).toEqual({ vendor: 'Generic', scale: null });
    expect(compatibilityOf(false, 1, DEFINITIONS)).toBeNull();
    expect(compatibilityOf(true, null, DEFINITIONS)).toBeNull();
    expect(compatibilityOf(true, 99, DEFINITIONS)).toBeNull();
  });
});
