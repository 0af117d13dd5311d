import { describe, expect, it, vi } from 'vitest';

import { assignmentSide, assignmentTarget, assignOnClick, type AssignmentTarget } from './assignment';

// A block over tracks 1, 2 and 3, from port 10 of track 1 to port 31 of track 3; and a block on
// track 5 alone, from its port 50 to its port 51.
const LONG = { from: { track: 1, port: 10 }, to: { track: 3, port: 31 } };
const SHORT = { from: { track: 5, port: 50 }, to: { track: 5, port: 51 } };

describe('the half of a block the pointer is in', () => {
  it.each([
    // track, path from → to, fraction along the path, block, side
    [1, [10, 11], 0.2, 'long', 'Start'],
    [1, [10, 11], 0.7, 'long', 'End'],
    [1, [11, 10], 0.2, 'long', 'End'],
    [3, [30, 31], 0.2, 'long', 'Start'],
    [3, [30, 31], 0.8, 'long', 'End'],
    [3, [31, 30], 0.2, 'long', 'End'],
    [2, [20, 21], 0.3, 'long', 'Start'],
    [2, [21, 20], 0.6, 'long', 'End'],
    [5, [50, 51], 0.1, 'short', 'Start'],
    [5, [51, 50], 0.1, 'short', 'End'],
    [5, [51, 50], 0.6, 'short', 'Start'],
  ] as const)('track %s, path %j, at %s of the %s block: %s', (track, [from_port, to_port], fraction, block, side) => {
    expect(assignmentSide(track, { from_port, to_port }, fraction, block === 'long' ? LONG : SHORT)).toBe(side);
  });

  it('makes a target only on a block track', () => {
    const trackToBlock = { 1: 7, 5: [8] };
    const blocks = { 7: LONG, 8: SHORT };
    const path = { from_port: 10, to_port: 11 };
    expect(assignmentTarget({ track_id: 1, path_id: 0, abscissa: 75 }, 100, path, trackToBlock, blocks)).toEqual({
      block_id: 7,
      side: 'End',
      position: { track_id: 1, path_id: 0, abscissa: 75 },
    });
    expect(assignmentTarget({ track_id: 5, path_id: 0, abscissa: 10 }, 100, { from_port: 50, to_port: 51 }, trackToBlock, blocks)?.block_id).toBe(8);
    expect(assignmentTarget({ track_id: 9, path_id: 0, abscissa: 10 }, 100, path, trackToBlock, blocks)).toBeNull();
  });
});

describe('a click while a locomotive is being assigned', () => {
  const target: AssignmentTarget = { block_id: 7, side: 'Start', position: { track_id: 1, path_id: 2, abscissa: 40 } };
  it.each([
    // target, the command's answer, result, the assignment ended
    ['off every block', null, 'ok', 'ignored', false],
    ['on a block, placed', target, 'ok', 'assigned', true],
    ['on a block, refused', target, 'refused', 'failed', true],
  ] as const)('%s', async (_case, at, answer, result, ended) => {
    const invoke = vi.fn(() => (answer === 'ok' ? Promise.resolve(null) : Promise.reject(new Error('Track occupied'))));
    const end = vi.fn();
    const onFailure = vi.fn();
    vi.spyOn(console, 'info').mockImplementation(() => {});
    expect(await assignOnClick(at, { locoId: 4, forward: false, invoke, end, onFailure })).toBe(result);
    expect(end).toHaveBeenCalledTimes(ended ? 1 : 0);
    if (at) expect(invoke).toHaveBeenCalledWith('assign_locomotive', { locoId: 4, pos: target.position, forward: false });
    else expect(invoke).not.toHaveBeenCalled();
    expect(onFailure).toHaveBeenCalledTimes(result === 'failed' ? 1 : 0);
  });
});
