import { describe, expect, it } from 'vitest';

import { archShape, frameAt, frames, supportPlaces } from './structureMeshes';

describe('bridge shapes', () => {
  it.each([
    [100, 161, []],
    [161, 161, []],
    [300, 161, [150]],
    [400, 100, [100, 200, 300]],
  ])('a deck of %i mm with supports every %i mm has them at %j', (length, spacing, places) => {
    expect(supportPlaces(length, spacing)).toEqual(places);
  });

  it.each([
    ['a span narrower than its two piers', 30, 17.25, 0, 100, null],
    ['a span lower than the deck is thick', 160, 17.25, 90, 100, null],
    ['a span that fits an arch', 160, 17.25, 0, 100, 'arch'],
  ])('%s', (_name, width, pierHalf, ground, top, out) => {
    expect(archShape(width, pierHalf, ground, top, 13.8) ? 'arch' : null).toBe(out);
  });

  it('interpolates the line between samples, heights and ground included', () => {
    const line = frames([
      { x: 0, y: 0, z: 10, ground: 0 },
      { x: 100, y: 0, z: 20, ground: 4 },
    ]);
    expect(frameAt(line, 25)).toEqual({ x: 25, y: 0, z: 12.5, ground: 1, dx: 1, dy: 0 });
  });
});
