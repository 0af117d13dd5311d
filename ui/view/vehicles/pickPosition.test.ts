import { Ray, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';

import { nearestPosition, travelHighlight, travelSide, travelTargetAt } from './pickPosition';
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

});

// A block over tracks 1, 2 and 3, from port 10 of track 1 to port 31 of track 3; and a block on
// track 5 alone, from its port 50 to its port 51.
const LONG = { from: { track: 1, port: 10 }, to: { track: 3, port: 31 } };
const SHORT = { from: { track: 5, port: 50 }, to: { track: 5, port: 51 } };
const blockOf = (name: 'long' | 'short') => (name === 'long' ? LONG : SHORT);

describe('the side of a block a travel is sent to', () => {
  it.each([
    // track, path from → to, fraction along the path, block, side
    [5, [50, 51], 0.2, 'short', 'Start'],
    [5, [50, 51], 0.5, 'short', 'Any'],
    [5, [50, 51], 0.8, 'short', 'End'],
    [5, [51, 50], 0.2, 'short', 'End'],
    [5, [51, 50], 0.9, 'short', 'Start'],
    [1, [10, 11], 0.4, 'long', 'Start'],
    [1, [10, 11], 0.6, 'long', 'Any'],
    [1, [11, 10], 0.6, 'long', 'Start'],
    [1, [11, 10], 0.1, 'long', 'Any'],
    [3, [30, 31], 0.9, 'long', 'End'],
    [3, [30, 31], 0.1, 'long', 'Any'],
    [3, [31, 30], 0.1, 'long', 'End'],
    [2, [20, 21], 0.05, 'long', 'Any'],
    [2, [20, 21], 0.95, 'long', 'Any'],
  ] as const)('track %s, path %j, at %s of the %s block: %s', (track, [from_port, to_port], fraction, block, side) => {
    expect(travelSide(track, { from_port, to_port }, fraction, blockOf(block))).toBe(side);
  });

  it.each([
    ['hovered', false, 'Start'],
    ['clicked', true, 'Any'],
  ] as const)('on the first track, a path that misses the block start %s near its far end asks for: %s', (_name, click, side) => {
    // A turnout's diverging path from port 12 to port 13: port 10 is not one of its ends.
    expect(travelSide(1, { from_port: 12, to_port: 13 }, 0.9, LONG, click)).toBe(side);
  });

  it('makes a target only on a block track, from the position along its path', () => {
    const trackToBlock = { 1: 7, 5: [8] };
    const blocks = { 7: LONG, 8: SHORT };
    expect(travelTargetAt({ track_id: 5, path_id: 0, abscissa: 20 }, 100, { from_port: 50, to_port: 51 }, trackToBlock, blocks)).toEqual({ block_id: 8, side: 'Start' });
    expect(travelTargetAt({ track_id: 5, path_id: 0, abscissa: 50 }, 100, { from_port: 50, to_port: 51 }, trackToBlock, blocks)).toEqual({ block_id: 8, side: 'Any' });
    expect(travelTargetAt({ track_id: 9, path_id: 0, abscissa: 10 }, 100, { from_port: 90, to_port: 91 }, trackToBlock, blocks)).toBeNull();
  });

  it.each([
    // track, path from → to, block, side, the stretch highlighted
    [5, [50, 51], 'short', 'Start', [0, 1 / 3]],
    [5, [51, 50], 'short', 'Start', [2 / 3, 1]],
    [5, [50, 51], 'short', 'End', [2 / 3, 1]],
    [5, [50, 51], 'short', 'Any', [1 / 3, 2 / 3]],
    [1, [10, 11], 'long', 'Start', [0, 0.5]],
    [1, [11, 10], 'long', 'Start', [0.5, 1]],
    [1, [10, 11], 'long', 'Any', [0.5, 1]],
    [1, [10, 11], 'long', 'End', null],
    [3, [30, 31], 'long', 'End', [0.5, 1]],
    [3, [30, 31], 'long', 'Any', [0, 0.5]],
    [3, [30, 31], 'long', 'Start', null],
    [2, [20, 21], 'long', 'Any', [0, 1]],
    [2, [20, 21], 'long', 'Start', null],
  ] as const)('track %s, path %j of the %s block shows %s over %j', (track, [from_port, to_port], block, side, stretch) => {
    const shown = travelHighlight(track, { from_port, to_port }, blockOf(block), side);
    if (stretch === null) expect(shown).toBeNull();
    else expect(shown?.map((u) => Number(u.toFixed(6)))).toEqual(stretch.map((u) => Number(u.toFixed(6))));
  });
});
