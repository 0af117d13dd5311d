// Which rows of a long list are in sight: the rows' tops from their measured heights (an estimate
// for the rows not drawn yet), and the rows that cross a window of the list.

export type RowKey = string | number;

/** The top of each row and, last, the end of the list: `gap` pixels between two rows. */
export function rowOffsets(keys: readonly RowKey[], heights: ReadonlyMap<RowKey, number>, estimate: number, gap: number): Float64Array {
  const offsets = new Float64Array(keys.length + 1);
  for (let i = 0; i < keys.length; i += 1) {
    offsets[i + 1] = (offsets[i] as number) + (heights.get(keys[i] as RowKey) ?? estimate) + gap;
  }
  return offsets;
}

export interface RowRange {
  /** The first row drawn. */
  start: number;
  /** One past the last row drawn. */
  end: number;
}

/** The first row whose bottom lies below `y`. */
function firstEndingBelow(offsets: Float64Array, y: number): number {
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if ((offsets[middle + 1] as number) <= y) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The rows that cross the window [top, bottom) of the list; never empty while the list is not. */
export function rowsInWindow(offsets: Float64Array, top: number, bottom: number): RowRange {
  const count = offsets.length - 1;
  if (count <= 0) return { start: 0, end: 0 };
  const start = Math.min(count - 1, firstEndingBelow(offsets, top));
  let end = start + 1;
  while (end < count && (offsets[end] as number) < bottom) end += 1;
  return { start, end };
}

export const sameRange = (a: RowRange | null, b: RowRange | null) => a?.start === b?.start && a?.end === b?.end;
