// The rules of editing a flexible track's nodes by hand: its length, the two nodes a new track
// starts with, a segment split in two, a node removed, moved or its handle dragged, an end snapped
// onto a free port, and which way the track turns. Everything in mm and radians in the track's
// own frame; pure, so that the view only draws and sends.
import { bezier } from '../flexRadius';
import type { FlexNode, PlanPoint } from '../geometry';

export const SNAP_REACH_MM = 30;
/** The snapped end's inner handle: the track leaves the port straight for this long. */
export const SNAP_HANDLE_MM = 50;
const NEW_HANDLE_MM = 20;
const LENGTH_SAMPLES = 256;
const NOMINAL_FALLBACK_MM = 1000;
const LENGTH_SLACK = 1e-4;

type Controls = [PlanPoint, PlanPoint, PlanPoint, PlanPoint];

function controlsOf(nodes: readonly FlexNode[], i: number): Controls {
  const a = nodes[i] as FlexNode;
  const b = nodes[i + 1] as FlexNode;
  return [a.position, a.right_handle ?? a.position, b.left_handle ?? b.position, b.position];
}

const bezierPoint = ([p0, p1, p2, p3]: Controls, t: number): PlanPoint => bezier(p0, p1, p2, p3, t);

/** The length along the nodes, 256 samples per segment. */
export function bezierLength(nodes: readonly FlexNode[]): number {
  let total = 0;
  for (let i = 0; i + 1 < nodes.length; i += 1) {
    const controls = controlsOf(nodes, i);
    let previous = controls[0];
    for (let k = 1; k <= LENGTH_SAMPLES; k += 1) {
      const point = bezierPoint(controls, k / LENGTH_SAMPLES);
      total += Math.hypot(point.x - previous.x, point.y - previous.y);
      previous = point;
    }
  }
  return total;
}

/** The catalogue length of the piece; 1000 mm when the catalogue does not give it. */
export function nominalLength(pathLength: number | null | undefined): number {
  return typeof pathLength === 'number' && pathLength > 0 ? pathLength : NOMINAL_FALLBACK_MM;
}

/** A shape the track can take: no longer than its catalogue length allows. */
export function fitsNominal(nodes: readonly FlexNode[], nominal: number): boolean {
  return bezierLength(nodes) <= nominal * (1 + LENGTH_SLACK);
}

/** The two nodes of a new flexible track: at its first two ports (a missing one at 100 mm × index). */
export function initialNodes(ports: readonly (PlanPoint | undefined)[]): FlexNode[] {
  const a = ports[0] ?? { x: 0, y: 0 };
  const b = ports[1] ?? { x: 100, y: 0 };
  return [
    { position: { ...a }, left_handle: null, right_handle: { x: a.x + NEW_HANDLE_MM, y: a.y } },
    { position: { ...b }, left_handle: { x: b.x - NEW_HANDLE_MM, y: b.y }, right_handle: null },
  ];
}

const mid = (a: PlanPoint, b: PlanPoint): PlanPoint => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });

/** The segment after node `i` split at its middle: the curve keeps its shape exactly. */
export function splitSegment(nodes: readonly FlexNode[], i: number): FlexNode[] | null {
  if (!Number.isInteger(i) || i < 0 || i + 1 >= nodes.length) return null;
  const [p0, p1, p2, p3] = controlsOf(nodes, i);
  const q0 = mid(p0, p1);
  const q1 = mid(p1, p2);
  const q2 = mid(p2, p3);
  const r0 = mid(q0, q1);
  const r1 = mid(q1, q2);
  const inserted: FlexNode = { position: mid(r0, r1), left_handle: r0, right_handle: r1 };
  const out = nodes.map((n) => ({ ...n }));
  (out[i] as FlexNode).right_handle = q0;
  (out[i + 1] as FlexNode).left_handle = q2;
  out.splice(i + 1, 0, inserted);
  return out;
}

/** Where the "+" of each segment sits: the middle of its curve. */
export function segmentMiddles(nodes: readonly FlexNode[]): PlanPoint[] {
  const out: PlanPoint[] = [];
  for (let i = 0; i + 1 < nodes.length; i += 1) out.push(bezierPoint(controlsOf(nodes, i), 0.5));
  return out;
}

/** Without an interior node; the two ends stay, so the track keeps at least two nodes. */
export function removeNode(nodes: readonly FlexNode[], i: number): FlexNode[] | null {
  if (!Number.isInteger(i) || i <= 0 || i >= nodes.length - 1) return null;
  return nodes.filter((_, k) => k !== i);
}

const shifted = (p: PlanPoint | null | undefined, dx: number, dy: number) => (p ? { x: p.x + dx, y: p.y + dy } : null);

/** Node `i` moved to `to`, its handles carried along. */
export function moveNode(nodes: readonly FlexNode[], i: number, to: PlanPoint): FlexNode[] {
  return nodes.map((n, k) => {
    if (k !== i) return n;
    const dx = to.x - n.position.x;
    const dy = to.y - n.position.y;
    return { position: { ...to }, left_handle: shifted(n.left_handle, dx, dy), right_handle: shifted(n.right_handle, dx, dy) };
  });
}

export type HandleSide = 'left' | 'right';

/** The handle that points into the track from an end node; none for an interior node. */
export function innerHandle(nodes: readonly FlexNode[], i: number): HandleSide | null {
  if (i === 0) return 'right';
  if (i === nodes.length - 1) return 'left';
  return null;
}

/** A line the handle of a connected end is kept on: the heading of the port it is joined to. */
export interface HeadingLine {
  origin: PlanPoint;
  heading: number;
}

function projected(p: PlanPoint, line: HeadingLine): PlanPoint {
  const ux = Math.cos(line.heading);
  const uy = Math.sin(line.heading);
  const along = (p.x - line.origin.x) * ux + (p.y - line.origin.y) * uy;
  return { x: line.origin.x + ux * along, y: line.origin.y + uy * along };
}

/**
 * The handle of node `i` dragged to `to`. On a connected end it stays on the mating port's line;
 * an interior node stays smooth: its other handle turns to the opposite side, keeping its length.
 */
export function dragHandle(nodes: readonly FlexNode[], i: number, side: HandleSide, to: PlanPoint, constraint: HeadingLine | null): FlexNode[] {
  const node = nodes[i];
  if (!node) return [...nodes];
  const handle = constraint ? projected(to, constraint) : { ...to };
  const next: FlexNode = { ...node, [side === 'left' ? 'left_handle' : 'right_handle']: handle };
  const interior = i > 0 && i < nodes.length - 1;
  const dx = handle.x - node.position.x;
  const dy = handle.y - node.position.y;
  const reach = Math.hypot(dx, dy);
  const otherSide = side === 'left' ? 'right_handle' : 'left_handle';
  const other = node[otherSide];
  if (interior && reach > 0.001 && other) {
    const keep = Math.hypot(other.x - node.position.x, other.y - node.position.y);
    next[otherSide] = { x: node.position.x - (dx / reach) * keep, y: node.position.y - (dy / reach) * keep };
  }
  return nodes.map((n, k) => (k === i ? next : n));
}

/** A free port of another track, in this track's frame: where it is and the way out of it. */
export interface SnapTarget<Ref> {
  ref: Ref;
  position: PlanPoint;
  heading: number;
}

/** The nearest target within 30 mm of the pointer, or none. */
export function nearestTarget<Ref>(pointer: PlanPoint, targets: readonly SnapTarget<Ref>[], reach = SNAP_REACH_MM): SnapTarget<Ref> | null {
  let best: SnapTarget<Ref> | null = null;
  let bestDistance = reach;
  for (const target of targets) {
    const distance = Math.hypot(target.position.x - pointer.x, target.position.y - pointer.y);
    if (distance <= bestDistance) {
      best = target;
      bestDistance = distance;
    }
  }
  return best;
}

/**
 * End node `i` put on the target: at the port, its inner handle 50 mm along the port's way out
 * so that the track leaves the port straight; its outer handle moves with it.
 */
export function snapEnd<Ref>(nodes: readonly FlexNode[], i: number, target: SnapTarget<Ref>): FlexNode[] {
  const moved = moveNode(nodes, i, target.position);
  const side = innerHandle(nodes, i);
  if (!side) return moved;
  const handle = {
    x: target.position.x + Math.cos(target.heading) * SNAP_HANDLE_MM,
    y: target.position.y + Math.sin(target.heading) * SNAP_HANDLE_MM,
  };
  return moved.map((n, k) => (k === i ? { ...n, [side === 'left' ? 'left_handle' : 'right_handle']: handle } : n));
}

/** The way the track turns overall, from its first node to its last; none when it is straight. */
export function turningSide(nodes: readonly FlexNode[]): 'left' | 'right' | null {
  let turn = 0;
  let previous: PlanPoint | null = null;
  let heading: number | null = null;
  for (let i = 0; i + 1 < nodes.length; i += 1) {
    const controls = controlsOf(nodes, i);
    for (let k = 0; k <= 32; k += 1) {
      const point = bezierPoint(controls, k / 32);
      if (previous && Math.hypot(point.x - previous.x, point.y - previous.y) > 1e-9) {
        const direction = Math.atan2(point.y - previous.y, point.x - previous.x);
        if (heading !== null) turn += Math.atan2(Math.sin(direction - heading), Math.cos(direction - heading));
        heading = direction;
      }
      previous = point;
    }
  }
  if (Math.abs(turn) < 1e-4) return null;
  return turn > 0 ? 'left' : 'right';
}

/** What one drag gesture sends: the first update records the undo step, the rest change the shape only. */
export interface DragUpdate<Ref> {
  path: FlexNode[];
  commit: boolean;
  /** The dragged end's port, unlinked with the first update. */
  unlink?: Ref[];
  /** The end and the port it was dropped on, linked with the last update. */
  link?: [Ref, Ref][];
}

/**
 * One drag gesture, one undo step: the first update carries commit true (and unlinks the dragged
 * end when it was joined), the later ones commit false; the drop links the end it snapped.
 */
export function createDragSession<Ref>(unlinkAtStart: Ref | null) {
  let sent = 0;
  let last: FlexNode[] | null = null;
  return {
    update(path: FlexNode[]): DragUpdate<Ref> {
      const first = sent === 0;
      sent += 1;
      last = path;
      return { path, commit: first, ...(first && unlinkAtStart !== null ? { unlink: [unlinkAtStart] } : {}) };
    },
    /** The drop: a last update only when it links an end (the shape was already sent). */
    drop(link: [Ref, Ref] | null): DragUpdate<Ref> | null {
      if (!link || !last) return null;
      return { ...this.update(last), link: [link] };
    },
    get moved() {
      return sent > 0;
    },
  };
}

/**
 * Sends the updates one after the other, in order; while one is on its way, plain shape updates
 * waiting behind it are replaced by the newest, so a fast drag never queues up stale shapes. An
 * update that records the undo step or changes a link is never dropped.
 */
export function createUpdateQueue<Ref>(send: (update: DragUpdate<Ref>) => Promise<unknown>, onFailure: (failure: unknown) => void) {
  const waiting: DragUpdate<Ref>[] = [];
  let running: Promise<void> | null = null;
  const plain = (u: DragUpdate<Ref> | undefined) => !!u && !u.commit && !u.unlink && !u.link;
  const pump = async () => {
    for (let next = waiting.shift(); next; next = waiting.shift()) {
      try {
        await send(next);
      } catch (failure) {
        onFailure(failure);
      }
    }
    running = null;
  };
  return {
    push(update: DragUpdate<Ref>): Promise<void> {
      if (plain(update) && plain(waiting[waiting.length - 1])) waiting[waiting.length - 1] = update;
      else waiting.push(update);
      running ??= pump();
      return running;
    },
  };
}
