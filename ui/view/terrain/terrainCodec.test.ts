import { describe, expect, it } from 'vitest';

import { decodeFreeBits, decodeHeights, encodeFreeBits, encodeHeights, encodePatch, heightToTenths } from './terrainCodec';

describe('heights', () => {
  it.each([
    [0.05, 1],
    [-0.05, -1],
    [0.04, 0],
    [-0.04, 0],
    [12.34, 123],
    [4000, 32767],
    [-4000, -32768],
  ])('%f mm is %i tenths', (mm, tenths) => {
    expect(heightToTenths(mm)).toBe(tenths);
  });

  it('round-trips and reads a missing tail as 0', () => {
    const text = encodeHeights([1.5, -2.3, 0]);
    expect([...decodeHeights(text, 3)].map((h) => Math.round(h * 10) / 10)).toEqual([1.5, -2.3, 0]);
    expect([...decodeHeights(encodeHeights([7]), 3)]).toEqual([7, 0, 0]);
  });
});

describe('free flags', () => {
  it('are packed least significant bit first, eight to a byte', () => {
    expect([...decodeFreeBits('/w==', 10)]).toEqual([1, 1, 1, 1, 1, 1, 1, 1, 0, 0]);
    expect(encodeFreeBits([1, 0, 0, 0, 0, 0, 0, 0, 0, 1])).toBe(btoa(String.fromCharCode(1, 2)));
    expect([...decodeFreeBits(encodeFreeBits([0, 1, 0, 1, 1]), 5)]).toEqual([0, 1, 0, 1, 1]);
  });
});

describe('patch', () => {
  it('cuts a 3 × 2 rectangle row by row, one free byte per cell', () => {
    // A 4 × 3 grid whose cell i holds height i.
    const grid = { cols: 4, heights: Float32Array.from({ length: 12 }, (_, i) => i), free: Uint8Array.from({ length: 12 }, (_, i) => (i === 6 ? 1 : 0)) };
    const patch = encodePatch(grid, 1, 1, 3, 2);
    expect(patch).toMatchObject({ col: 1, row: 1, cols: 3, rows: 2 });
    expect([...decodeHeights(patch.heights, 6)]).toEqual([5, 6, 7, 9, 10, 11]);
    expect([...atob(patch.free)].map((c) => c.charCodeAt(0))).toEqual([0, 1, 0, 0, 0, 0]);
  });
});
