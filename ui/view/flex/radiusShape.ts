// A flexible track bent to a radius from its fixed end: an arc of circular Bezier segments (at
// most 30° each), then the rest of the track straight on. Lengths in mm, angles in radians, in the
// track's own frame.
import type { FlexNode, PlanPoint } from '../geometry';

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
  /** The track's catalogue length. */
  length: number;
}

const MAX_STEP = Math.PI / 6;
/** More than two full turns would wind the track onto itself. */
const MAX_SWEEP = 4 * Math.PI;
const LENGTH_SLACK = 1e-4;

const at = (p: PlanPoint, angle: number, distance: number): PlanPoint => ({
  x: p.x + Math.cos(angle) * distance,
  y: p.y + Math.sin(angle) * distance,
});

/** The nodes of an arc of `sweep` (signed: positive turns left) from `start` heading `heading`. */
export function arcNodes(start: PlanPoint, heading: number, radius: number, sweep: number): FlexNode[] {
  const segments = Math.max(1, Math.ceil(Math.abs(sweep) / MAX_STEP - 1e-9));
  const step = sweep / segments;
  const handle = (4 / 3) * Math.tan(Math.abs(step) / 4) * radius;
  const turn = Math.sign(sweep) || 1;
  const centre = at(start, heading + (turn * Math.PI) / 2, radius);
  const nodes: FlexNode[] = [];
  for (let i = 0; i <= segments; i += 1) {
    const direction = heading + step * i;
    const position = at(centre, direction - (turn * Math.PI) / 2, radius);
    nodes.push({
      position,
      left_handle: i > 0 ? at(position, direction + Math.PI, handle) : null,
      right_handle: i < segments ? at(position, direction, handle) : null,
    });
  }
  return nodes;
}

/** The shape asked for, or why it cannot be made (the track is then left as it is). */
export function shapeToRadius(request: RadiusRequest): { nodes: FlexNode[] } | { problem: ShapeProblem } {
  const { start, heading, radius, side, extent, length } = request;
  const sweep = extent ?? length / radius;
  if (sweep > MAX_SWEEP) return { problem: 'too_small' };
  const arcLength = radius * sweep;
  if (arcLength > length * (1 + LENGTH_SLACK)) return { problem: 'too_long' };
  const signed = side === 'left' ? sweep : -sweep;
  const nodes = arcNodes(start, heading, radius, signed);
  const rest = length - arcLength;
  if (rest >= 1) {
    const last = nodes[nodes.length - 1] as FlexNode;
    const direction = heading + signed;
    last.right_handle = at(last.position, direction, rest / 3);
    const end = at(last.position, direction, rest);
    nodes.push({ position: end, left_handle: at(end, direction + Math.PI, rest / 3), right_handle: null });
  }
  return { nodes };
}
