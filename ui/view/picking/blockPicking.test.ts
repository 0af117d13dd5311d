import { describe, expect, it } from 'vitest';

import { blockPreviewTracks, firstBlockEnd, newBlockName, secondBlockEnd, type BlockPickContext, type PathSteps, type PortReference } from './blockPicking';

// A line of four straight tracks, 1 to 4; track t has ports 10t (west) and 10t + 1 (east). As
// the back end's search does, a path names the port by which it leaves its last track: going
// east from a track, only the east port of a track further east can be reached.
function line(trackToBlock: Record<string, unknown> = {}, editingBlockId: number | null = null): BlockPickContext {
  return {
    trackToBlock,
    editingBlockId,
    portsOf: (id) => [10 * id, 10 * id + 1],
    findPath: async (from: PortReference, to: PortReference): Promise<PathSteps> => {
      if (to.track <= from.track || to.port !== 10 * to.track + 1) throw new Error('no path');
      const steps: PathSteps = [];
      for (let t = from.track; t <= to.track; t += 1) steps.push([t, 1]);
      return steps;
    },
  };
}

describe('picking a block in the view', () => {
  it('ends the block at the far port of a track three pieces further', async () => {
    const first = { track: 1, port: 10 };
    await expect(secondBlockEnd(first, { track: 4, port: 41 }, line())).resolves.toEqual({ from: first, to: { track: 4, port: 41 } });
    // Clicking the near port of that track still ends the block at its far port.
    await expect(secondBlockEnd(first, { track: 4, port: 40 }, line())).resolves.toEqual({ from: first, to: { track: 4, port: 41 } });
  });

  it.each<[string, PortReference, PortReference, Record<string, unknown>, number | null, unknown]>([
    ['on one track, the other port', { track: 2, port: 20 }, { track: 2, port: 21 }, {}, null, { from: { track: 2, port: 20 }, to: { track: 2, port: 21 } }],
    ['on one track, the same port', { track: 2, port: 20 }, { track: 2, port: 20 }, {}, null, null],
    ['through a track of another block', { track: 1, port: 10 }, { track: 4, port: 41 }, { 2: 9 }, null, null],
    ['through the block being redefined', { track: 1, port: 10 }, { track: 3, port: 31 }, { 2: 9 }, 9, { from: { track: 1, port: 10 }, to: { track: 3, port: 31 } }],
    ['where no path leads', { track: 3, port: 30 }, { track: 1, port: 10 }, {}, null, null],
  ])('second click %s', async (_name, first, clicked, blocks, editing, expected) => {
    await expect(secondBlockEnd(first, clicked, line(blocks, editing))).resolves.toEqual(expected);
  });

  it.each([
    ['a free track', {}, null, true],
    ['a track of another block', { 1: 5 }, null, false],
    ['a track of the block being redefined', { 1: 5 }, 5, true],
  ])('first click on %s', (_name, blocks, editing, taken) => {
    const clicked = { track: 1, port: 10 };
    expect(firstBlockEnd(clicked, line(blocks, editing))).toEqual(taken ? clicked : null);
  });

  it.each<[string, Parameters<typeof blockPreviewTracks>[0], number[]]>([
    ['before the first click, the hovered track', { first: null, boundaries: null, hovered: 3, hoveredIsTurnout: false }, [3]],
    ['before the first click, not a turnout', { first: null, boundaries: null, hovered: 3, hoveredIsTurnout: true }, []],
    ['after it, the tracks up to the hovered one', { first: { track: 1, port: 10 }, boundaries: null, hovered: 3, hoveredIsTurnout: false }, [1, 2, 3]],
    ['after it, the first track while it is hovered', { first: { track: 2, port: 20 }, boundaries: null, hovered: 2, hoveredIsTurnout: false }, [2]],
    ['after it, the first track where no path leads', { first: { track: 3, port: 30 }, boundaries: null, hovered: 1, hoveredIsTurnout: false }, [3]],
    [
      'with both ends, the tracks between them',
      { first: null, boundaries: { from: { track: 1, port: 10 }, to: { track: 4, port: 41 } }, hovered: null, hoveredIsTurnout: false },
      [1, 2, 3, 4],
    ],
    [
      'with both ends and no path, the two end tracks',
      { first: null, boundaries: { from: { track: 4, port: 40 }, to: { track: 1, port: 11 } }, hovered: null, hoveredIsTurnout: false },
      [4, 1],
    ],
  ])('preview %s', async (_name, state, expected) => {
    await expect(blockPreviewTracks(state, line())).resolves.toEqual(expected);
  });

  it('names a new block with the last four digits of the time', () => {
    expect(newBlockName('Block', 1735689612345)).toBe('Block 2345');
  });
});
