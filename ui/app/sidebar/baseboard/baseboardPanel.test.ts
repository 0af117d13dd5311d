import { describe, expect, it } from 'vitest';

import { formatMetres, lengthText, parseLength, reliefGrid } from './baseboardPanel';

describe('relief grid', () => {
  it.each<[string, { minX: number; minY: number; maxX: number; maxY: number }, number, number, number]>([
    ['a 2 m × 1 m board keeps 10 mm cells', { minX: 0, minY: 0, maxX: 2000, maxY: 1000 }, 10, 201, 101],
    ['10 m × 8 m needs 15 mm cells', { minX: 0, minY: 0, maxX: 10000, maxY: 8000 }, 15, 668, 535],
    ['a huge board stops at 100 mm', { minX: 0, minY: 0, maxX: 200000, maxY: 100000 }, 100, 2001, 1001],
  ])('%s', (_, bounds, cell, cols, rows) => {
    expect(reliefGrid(bounds)).toMatchObject({ cellSize: cell, cols, rows });
  });

  it('floors the origin to the cell', () => {
    expect(reliefGrid({ minX: -35, minY: 17, maxX: 500, maxY: 400 }).origin).toEqual({ x: -40, y: 10 });
  });
});

describe('length fields', () => {
  it.each<[string, 'mm' | 'in', number | null]>([
    ['12,5', 'mm', 12.5],
    [' 40 ', 'mm', 40],
    ['2', 'in', 50.8],
    ['abc', 'mm', null],
    ['', 'mm', null],
  ])('"%s" in %s reads %s mm', (text, unit, mm) => {
    const value = parseLength(text, unit);
    if (mm === null) expect(value).toBeNull();
    else expect(value).toBeCloseTo(mm, 9);
  });

  it('shows one decimal in mm and two in inches', () => {
    expect(lengthText(12.345, 'mm')).toBe('12.3');
    expect(lengthText(50.8, 'in')).toBe('2');
    expect(lengthText(null, 'mm')).toBe('');
  });
});

describe('metres', () => {
  it.each([['en', '2.50'], ['fr', '2,50'], ['C', new Intl.NumberFormat(undefined, { minimumFractionDigits: 2 }).format(2.5)]])('in %s', (language, shown) => {
    expect(formatMetres(2.5, language)).toBe(shown);
  });
});
