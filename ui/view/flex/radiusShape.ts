// A flexible track bent to a radius from its fixed end: an arc of circular Bezier segments (at
// most 30° each), then the rest of the track straight on. Lengths in mm, angles in radians, in the
// track's own frame.
import type { FlexNode, PlanPoint } from '../geometry';
import { bezierLength } from './flexPath';
import { reversedNodes, type FixedEnd } from './flexEnds';

export type Side = 'left' | 'right';
export type ShapeProblem = 'too_small' | 'too_long';

export interface RadiusRequest {
  /** The fixed end and the heading the track leaves it by. */
  start: PlanPoint;
  heading: number;
  radius: number;
  side: Side;
  /** The arc's angle; null bends the whole track. */
  extent: number | null;
  /** The track's length now. */
  length: number;
  /** The track's catalogue length: nothing longer is made. Its length now when not given. */
  nominal?: number;
}

const MAX_STEP = Math.PI / 6;
/** More than two full turns would wind the track onto itself. */
export const MAX_SWEEP = 4 * Math.PI;
export const LENGTH_SLACK = 1e-4;
const MIN_TAIL = 0.01;

const at = (p: PlanPoint, angle: number, distance: number): PlanPoint => ({
  x: p.x + Math.cos(angle) * distance,
  y: p.y + Math.sin(angle) * distance,
});

/**
 * The nodes of an arc of `sweep` (≥ 0, towards `side`) from `start` heading `heading`, then
 * `tail` mm straight on. A track always keeps two nodes: without an arc the tail makes the second.
 */
export function radiusArc(start: PlanPoint, heading: number, radius: number, side: Side, sweep: number, tail: number): FlexNode[] {
  const turn = side === 'left' ? 1 : -1;
  const segments = sweep <= 1e-6 ? 0 : Math.ceil(sweep / MAX_STEP - 1e-9);
  const nodes: FlexNode[] = [];
  const pointAt = (a: number): PlanPoint => {
    const along = radius * Math.sin(a);
    const across = turn * radius * (1 - Math.cos(a));
    return {
      x: start.x + Math.cos(heading) * along - Math.sin(heading) * across,
      y: start.y + Math.sin(heading) * along + Math.cos(heading) * across,
    };
  };
  const step = segments > 0 ? sweep / segments : 0;
  const handle = (4 / 3) * Math.tan(step / 4) * radius;
  for (let i = 0; i <= segments; i += 1) {
    const direction = heading + turn * step * i;
    const position = pointAt(step * i);
    nodes.push({
      position,
      left_handle: i > 0 ? at(position, direction + Math.PI, handle) : null,
      right_handle: i < segments ? at(position, direction, handle) : null,
    });
  }
  if (tail > MIN_TAIL || nodes.length === 1) {
    const length = Math.max(MIN_TAIL, tail);
    const direction = heading + turn * sweep;
    const last = nodes[nodes.length - 1] as FlexNode;
    last.right_handle = at(last.position, direction, length / 3);
    const end = at(last.position, direction, length);
    nodes.push({ position: end, left_handle: at(end, direction + Math.PI, length / 3), right_handle: null });
  }
  return nodes;
}

/** The shape asked for, or why it cannot be made (the track is then left as it is). */
export function shapeToRadius(request: RadiusRequest): { nodes: FlexNode[] } | { problem: ShapeProblem } {
  const { start, heading, radius, side, extent } = request;
  const nominal = request.nominal ?? request.length;
  const length = Math.min(request.length, nominal);
  let sweep = extent ?? length / radius;
  if (sweep > MAX_SWEEP) return { problem: 'too_small' };
  let tail = Math.max(0, length - radius * sweep);
  const target = Math.max(length, radius * sweep);
  let nodes = radiusArc(start, heading, radius, side, sweep, tail);
  // The Bezier arcs are a hair off the circle: corrected once so that the track keeps its length.
  const difference = target - bezierLength(nodes);
  if (Math.abs(difference) > 1e-6) {
    if (tail > MIN_TAIL) tail += difference;
    else if (extent === null) sweep *= target / (target - difference);
    nodes = radiusArc(start, heading, radius, side, sweep, tail);
  }
  if (bezierLength(nodes) > nominal * (1 + LENGTH_SLACK)) return { problem: 'too_long' };
  return { nodes };
}

export interface ShapeValues {
  radius: number | null;
  extent: number | null;
  extentUnit: 'deg' | 'length';
  side: Side;
}

/**
 * The track's nodes bent to the values from its fixed end; null when it cannot be bent at all (no
 * radius, no fixed end, or both ends joined). The side is the way the track turns seen from its
 * first node, so a shape built from the last node turns the other way round.
 */
export function shapeFlexible(
  nodes: readonly FlexNode[],
  fixed: FixedEnd | null,
  values: ShapeValues,
  nominal: number,
): { nodes: FlexNode[] } | { problem: ShapeProblem } | null {
  const { radius, extent } = values;
  if (radius === null || !(radius > 0) || !fixed || fixed.bothEndsFixed) return null;
  const sweep = extent === null ? null : values.extentUnit === 'deg' ? (extent * Math.PI) / 180 : extent / radius;
  const side = fixed.reversed ? (values.side === 'left' ? 'right' : 'left') : values.side;
  const shaped = shapeToRadius({ start: fixed.start, heading: fixed.heading, radius, side, extent: sweep, length: bezierLength(nodes), nominal });
  if ('problem' in shaped) return shaped;
  return { nodes: fixed.reversed ? reversedNodes(shaped.nodes) : shaped.nodes };
}
