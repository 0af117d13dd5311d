import { describe, expect, it } from 'vitest';

import type { FlexNode, PlanPoint } from '../geometry';
import {
  bezierLength,
  createDragSession,
  createUpdateQueue,
  dragHandle,
  fitsNominal,
  initialNodes,
  moveNode,
  nearestTarget,
  removeNode,
  snapEnd,
  splitSegment,
  turningSide,
  type DragUpdate,
} from './flexPath';

const node = (x: number, y: number, left: PlanPoint | null = null, right: PlanPoint | null = null): FlexNode => ({
  position: { x, y },
  left_handle: left,
  right_handle: right,
});
/** A quarter-ish bend of two nodes, and a three-node S. */
const bend = [node(0, 0, null, { x: 100, y: 0 }), node(200, 100, { x: 200, y: 0 }, null)];
const s3 = [node(0, 0, null, { x: 50, y: 0 }), node(100, 0, { x: 80, y: -30 }, { x: 120, y: 30 }), node(200, 0, { x: 150, y: 0 }, null)];

function pointAt(nodes: FlexNode[], segment: number, t: number): PlanPoint {
  const a = nodes[segment]!;
  const b = nodes[segment + 1]!;
  const p = [a.position, a.right_handle ?? a.position, b.left_handle ?? b.position, b.position];
  const u = 1 - t;
  const w = [u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t];
  return { x: p.reduce((s, q, i) => s + q.x * w[i]!, 0), y: p.reduce((s, q, i) => s + q.y * w[i]!, 0) };
}

describe('splitting and removing nodes', () => {
  it.each([
    ['a bend', bend, 0],
    ['the second segment of an S', s3, 1],
  ])('splitting %s keeps the curve exactly', (_name, nodes, segment) => {
    const split = splitSegment(nodes, segment)!;
    expect(split).toHaveLength(nodes.length + 1);
    for (const t of [0.1, 0.25, 0.4]) {
      const before = pointAt(nodes, segment, t);
      const after = pointAt(split, segment, t * 2);
      expect(after.x).toBeCloseTo(before.x, 9);
      expect(after.y).toBeCloseTo(before.y, 9);
    }
    expect(bezierLength(split)).toBeCloseTo(bezierLength(nodes), 3);
    expect(nodes).toHaveLength(nodes === bend ? 2 : 3);
  });

  it.each([
    { nodes: s3, index: 1, left: 2 },
    { nodes: s3, index: 0, left: null },
    { nodes: s3, index: 2, left: null },
    { nodes: bend, index: 1, left: null },
  ])('removing node $index of $nodes.length leaves $left', ({ nodes, index, left }) => {
    expect(removeNode(nodes, index)?.length ?? null).toBe(left);
  });

  it('refuses a segment that does not exist', () => {
    expect(splitSegment(bend, 1)).toBeNull();
    expect(splitSegment(bend, -1)).toBeNull();
  });
});

describe('dragging', () => {
  it('carries the handles with a moved node', () => {
    const moved = moveNode(s3, 1, { x: 110, y: 10 });
    expect(moved[1]).toEqual(node(110, 10, { x: 90, y: -20 }, { x: 130, y: 40 }));
    expect(moved[0]).toBe(s3[0]);
  });

  it('keeps an inner node smooth: the other handle turns opposite with its own length', () => {
    const dragged = dragHandle(s3, 1, 'right', { x: 100, y: 60 }, null)[1]!;
    expect(dragged.right_handle).toEqual({ x: 100, y: 60 });
    const keep = Math.hypot(20, 30);
    expect(dragged.left_handle!.x).toBeCloseTo(100, 9);
    expect(dragged.left_handle!.y).toBeCloseTo(-keep, 9);
  });

  it('leaves the other handle when the dragged one sits on its node', () => {
    expect(dragHandle(s3, 1, 'right', { x: 100.0005, y: 0 }, null)[1]!.left_handle).toEqual({ x: 80, y: -30 });
  });

  it("keeps a joined end's handle on the mating port's line", () => {
    const dragged = dragHandle(bend, 0, 'right', { x: 60, y: 40 }, { origin: { x: 0, y: 0 }, heading: 0 })[0]!;
    expect(dragged.right_handle).toEqual({ x: 60, y: 0 });
  });
});

describe('end snap', () => {
  const targets = [
    { ref: 'far', position: { x: 229, y: 100 }, heading: Math.PI / 2 },
    { ref: 'near', position: { x: 210, y: 110 }, heading: Math.PI },
  ];

  it.each([
    { pointer: { x: 205, y: 105 }, found: 'near', why: 'the nearest of two in reach' },
    { pointer: { x: 229, y: 70 }, found: 'far', why: 'exactly 30 mm away' },
    { pointer: { x: 229, y: 69 }, found: null, why: 'beyond 30 mm' },
  ])('$why', ({ pointer, found }) => {
    expect(nearestTarget(pointer, targets)?.ref ?? null).toBe(found);
  });

  it('puts the end on the port with its inner handle 50 mm along the way out', () => {
    const snapped = snapEnd(bend, 1, targets[1]!);
    expect(snapped[1]!.position).toEqual({ x: 210, y: 110 });
    expect(snapped[1]!.left_handle!.x).toBeCloseTo(160, 9);
    expect(snapped[1]!.left_handle!.y).toBeCloseTo(110, 9);
    const first = snapEnd(bend, 0, { ref: 'x', position: { x: 0, y: 10 }, heading: Math.PI / 2 })[0]!;
    expect(first.right_handle!.y).toBeCloseTo(60, 9);
  });
});

describe('shape rules', () => {
  it('refuses a shape longer than the piece (with a hair of slack)', () => {
    const straight = (length: number) => [node(0, 0), node(length, 0)];
    expect(fitsNominal(straight(914), 914)).toBe(true);
    expect(fitsNominal(straight(914.09), 914)).toBe(true);
    expect(fitsNominal(straight(914.1), 914)).toBe(false);
  });

  it('starts a new track with two nodes at its ports, a missing one at 100 mm', () => {
    expect(initialNodes([{ x: 0, y: 0 }])).toEqual([node(0, 0, null, { x: 20, y: 0 }), node(100, 0, { x: 80, y: 0 }, null)]);
  });

  it.each([
    [bend, 'left'],
    [bend.map((n): FlexNode => ({ position: { x: n.position.x, y: -n.position.y }, left_handle: n.left_handle ? { x: n.left_handle.x, y: -n.left_handle.y } : null, right_handle: n.right_handle ? { x: n.right_handle.x, y: -n.right_handle.y } : null })), 'right'],
    [[node(0, 0), node(300, 0)], null],
  ])('tells the way a track turns', (nodes, side) => {
    expect(turningSide(nodes)).toBe(side);
  });
});

describe('one drag, one undo step', () => {
  const shape = [node(0, 0), node(10, 0)];

  it('commits the first update only, unlinks with it and links on the drop', () => {
    const session = createDragSession({ track: 5, port: 1 });
    const sent = [session.update(shape), session.update(shape), session.update(shape), session.drop([{ track: 2, port: 7 }, { track: 5, port: 1 }])];
    expect(sent.map((u) => u?.commit)).toEqual([true, false, false, false]);
    expect(sent.map((u) => u?.unlink ?? null)).toEqual([[{ track: 5, port: 1 }], null, null, null]);
    expect(sent[3]?.link).toEqual([[{ track: 2, port: 7 }, { track: 5, port: 1 }]]);
  });

  it('sends nothing more on a drop without a port, or after no move at all', () => {
    const moved = createDragSession<{ track: number; port: number }>(null);
    moved.update(shape);
    expect(moved.drop(null)).toBeNull();
    expect(createDragSession<{ track: number; port: number }>(null).drop([{ track: 1, port: 1 }, { track: 2, port: 2 }])).toBeNull();
  });

  it('sends in order, replacing only plain shapes waiting behind one on its way', async () => {
    const sent: DragUpdate<number>[] = [];
    let release: () => void = () => {};
    const queue = createUpdateQueue<number>(
      (u) => {
        sent.push(u);
        return new Promise<void>((resolve) => (release = resolve));
      },
      () => {},
    );
    const path = (x: number) => [node(0, 0), node(x, 0)];
    void queue.push({ path: path(1), commit: true, unlink: [1] });
    void queue.push({ path: path(2), commit: false });
    void queue.push({ path: path(3), commit: false });
    const done = queue.push({ path: path(4), commit: false, link: [[2, 1]] });
    for (let i = 0; i < 3; i += 1) {
      release();
      await Promise.resolve();
      await Promise.resolve();
    }
    release();
    await done;
    expect(sent.map((u) => u.path[1]!.position.x)).toEqual([1, 3, 4]);
  });

  it('goes on after a failed update', async () => {
    const failures: unknown[] = [];
    const sent: number[] = [];
    const queue = createUpdateQueue<number>(
      async (u) => {
        sent.push(u.path.length);
        if (u.commit) throw new Error('refused');
      },
      (f) => failures.push(f),
    );
    void queue.push({ path: [node(0, 0)], commit: true });
    await queue.push({ path: [node(0, 0), node(1, 0)], commit: false, link: [[1, 2]] });
    expect(sent).toEqual([1, 2]);
    expect(failures).toHaveLength(1);
  });
});
