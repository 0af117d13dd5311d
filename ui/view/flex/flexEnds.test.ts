import { describe, expect, it } from 'vitest';

import type { PlacedTrack } from '../geometry';
import type { Connection } from '../placement/snapping';
import { fixedEnd, reversedNodes, sameNodes } from './flexEnds';

const catalogue = {
  definitions: { '1': { id: 1, ports: [11, 12], paths: [1] }, '9': { id: 9, ports: [91, 92], paths: [1] } },
  paths: { '9_1': { id: 1, from_port: 91, to_port: 92, length: 100 } },
  ports: { '91': { position: { x: 0, y: 0 }, rotation: 180 }, '92': { position: { x: 100, y: 0 }, rotation: 0 } },
};
const flex: PlacedTrack = {
  id: 1,
  definition: 1,
  position: { x: 0, y: 0 },
  rotation: 0,
  flexible_data: {
    length: 300,
    path: [
      { position: { x: 0, y: 0 }, right_handle: { x: 0, y: 50 } },
      { position: { x: 300, y: 0 }, left_handle: { x: 250, y: 0 } },
    ],
  },
};
// A straight whose far end meets the flexible track's first node, heading along +x.
const before: PlacedTrack = { id: 2, definition: 9, position: { x: -100, y: 0 }, rotation: 0 };

describe('fixedEnd', () => {
  const joinFirst: Connection = [{ track: 2, port: 92 }, { track: 1, port: 11 }];
  const joinSecond: Connection = [{ track: 1, port: 12 }, { track: 2, port: 92 }];
  it.each([
    { name: 'first port joined: the first node, heading out of the mate', links: [joinFirst], anchor: 12, reversed: false, heading: 0 },
    { name: 'only the second joined: the last node', links: [joinSecond], anchor: 11, reversed: true, heading: 0 },
    { name: 'nothing joined, anchor elsewhere: the first node towards its handle', links: [], anchor: 12, reversed: false, heading: Math.PI / 2 },
    { name: 'nothing joined, the anchor at the first port: the last node', links: [], anchor: 11, reversed: true, heading: Math.PI },
  ])('$name', ({ links, anchor, reversed, heading }) => {
    const end = fixedEnd(flex, [11, 12], links, [flex, before], catalogue, anchor);
    expect(end?.reversed).toBe(reversed);
    expect(end?.heading).toBeCloseTo(heading, 9);
    expect(end?.bothEndsFixed).toBe(false);
  });

  it('knows when both ends are held', () => {
    expect(fixedEnd(flex, [11, 12], [joinFirst, joinSecond], [flex, before], catalogue, null)?.bothEndsFixed).toBe(true);
  });
});

it('turns nodes round with their handles and compares shapes within 0.01 mm', () => {
  const nodes = flex.flexible_data?.path ?? [];
  const back = reversedNodes(nodes);
  expect(back[0]).toEqual({ position: { x: 300, y: 0 }, left_handle: null, right_handle: { x: 250, y: 0 } });
  expect(sameNodes(reversedNodes(back), nodes.map((n) => ({ ...n, left_handle: n.left_handle ?? null, right_handle: n.right_handle ?? null })))).toBe(true);
  expect(sameNodes(nodes, [{ position: { x: 0, y: 0.02 }, right_handle: { x: 0, y: 50 } }, nodes[1]!])).toBe(false);
});
