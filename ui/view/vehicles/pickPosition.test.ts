import { Ray, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';

import { blockSideAt, nearestPosition } from './pickPosition';
import { straightCatalogue, straightLine } from './vehicleFixture';

const down = (x: number, y: number) => new Ray(new Vector3(x, y, 10), new Vector3(0, 0, -1));
const tracks = Object.values(straightLine(2));

describe('picking a place on the network', () => {
  it.each([
    ['on the first track', 0.5, 0, { track_id: 1, path_id: 1, abscissa: 50 }],
    ['on the second, a little aside', 3, 0.1, { track_id: 2, path_id: 1, abscissa: 100 }],
    ['far from every track', 1, 1, null],
  ])('%s', (_name, x, y, expected) => {
    expect(nearestPosition(down(x, y), tracks, straightCatalogue, null)).toEqual(expected);
  });

  it('skips hidden tracks', () => {
    expect(nearestPosition(down(0.5, 0), tracks, straightCatalogue, new Set([2]))).toBeNull();
  });

  // A block over both straights: from the start of the first to the end of the second.
  it.each([
    ['near its start', 0.3, 'Start'],
    ['in its middle', 2, null],
    ['near its end', 3.8, 'End'],
  ])('asks for the side of the block a click is %s', (_name, x, side) => {
    const block = { from: { track: 1, port: 11 }, to: { track: 2, port: 12 } };
    expect(blockSideAt(new Vector3(x, 0, 0), block, straightLine(2), straightCatalogue)).toBe(side);
  });
});
