import { describe, expect, it } from 'vitest';

import { rowOffsets, rowsInWindow } from './virtualRange';

describe('the rows of a long list', () => {
  it('stacks measured rows and estimates the others, with the gap between rows', () => {
    expect([...rowOffsets(['a', 'b', 'c'], new Map([['b', 50]]), 20, 4)]).toEqual([0, 24, 78, 102]);
  });

  // Rows 0..9 of 10 px with no gap: row i spans [10 i, 10 i + 10).
  const tens = rowOffsets(Array.from({ length: 10 }, (_, i) => i), new Map(), 10, 0);
  it.each<[string, number, number, [number, number]]>([
    ['the window at the top', 0, 25, [0, 3]],
    ['a window starting on a row boundary', 30, 50, [3, 5]],
    ['a window inside one row', 42, 44, [4, 5]],
    ['a window above the list keeps its first row', -100, -50, [0, 1]],
    ['a window below the list keeps its last row', 500, 900, [9, 10]],
    ['a window larger than the list', -10, 1000, [0, 10]],
  ])('%s', (_, top, bottom, [start, end]) => {
    expect(rowsInWindow(tens, top, bottom)).toEqual({ start, end });
  });

  it('draws nothing of an empty list', () => {
    expect(rowsInWindow(rowOffsets([], new Map(), 10, 0), 0, 100)).toEqual({ start: 0, end: 0 });
  });
});
