// Moving and turning the selected scenery as one rigid group about a pivot.
import { tenth } from './drawRules';
import { crownRadius } from './house';
import { offsetLine, shownLine } from './shapes';
import { kindPoints, type SceneryObject } from './sceneryTypes';

const DEG = Math.PI / 180;

/** The object's footprint in the plane, in model mm, local to its position and rotation. */
export function localFootprint(object: SceneryObject): { x: number; y: number }[] {
  const kind = object.kind;
  if (kind.type === 'House') {
    const w = kind.width / 2;
    const d = kind.depth / 2;
    return [{ x: -w, y: -d }, { x: w, y: -d }, { x: w, y: d }, { x: -w, y: d }];
  }
  if (kind.type === 'Tree') {
    const r = crownRadius(kind.variant, kind.height);
    return Array.from({ length: 16 }, (_, i) => ({ x: r * Math.cos((i * Math.PI) / 8), y: r * Math.sin((i * Math.PI) / 8) }));
  }
  if (kind.type === 'Road' || kind.type === 'River') {
    // The road's or river's closed edge: one side out, the other back.
    const { left, right } = offsetLine(shownLine(kind.points, kind.smooth, false), kind.width);
    return [...left, ...right.reverse()];
  }
  if (kind.type === 'Lake') return shownLine(kind.outline, kind.smooth, true);
  return kindPoints(kind);
}

export function worldFootprint(object: SceneryObject): { x: number; y: number }[] {
  const turn = (object.rotation || 0) * DEG;
  const cos = Math.cos(turn);
  const sin = Math.sin(turn);
  return localFootprint(object).map((p) => ({ x: object.position.x + p.x * cos - p.y * sin, y: object.position.y + p.x * sin + p.y * cos }));
}

/** The middle of the selection's footprints, at the lowest base among them (mm). */
export function selectionPivot(objects: SceneryObject[]): { x: number; y: number; z: number } {
  const points = objects.flatMap((o) => [o.position, ...worldFootprint(o)]);
  if (points.length === 0) return { x: 0, y: 0, z: 0 };
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  const z = Math.min(...objects.map((o) => (o.on_terrain ? 0 : (o.altitude ?? 0))));
  return { x: (Math.min(...xs) + Math.max(...xs)) / 2, y: (Math.min(...ys) + Math.max(...ys)) / 2, z };
}

export interface SceneryTransform {
  dx: number;
  dy: number;
  /** Radians, counter-clockwise about the pivot. */
  angle: number;
}

export interface SceneryMove {
  id: number;
  position: { x: number; y: number };
  rotation: number;
}

/** Pose of one object after the group is turned about the pivot and moved. */
export function movedPose(object: SceneryObject, pivot: { x: number; y: number }, t: SceneryTransform): SceneryMove {
  const cos = Math.cos(t.angle);
  const sin = Math.sin(t.angle);
  const rx = object.position.x - pivot.x;
  const ry = object.position.y - pivot.y;
  const rotation = (object.rotation || 0) + t.angle / DEG;
  return {
    id: object.id,
    position: { x: pivot.x + rx * cos - ry * sin + t.dx, y: pivot.y + rx * sin + ry * cos + t.dy },
    rotation: ((rotation % 360) + 360) % 360,
  };
}

/** The moves to send at the end of a drag: only objects that really moved, positions to 0.1 mm. */
export function sceneryMoves(objects: SceneryObject[], pivot: { x: number; y: number }, t: SceneryTransform): SceneryMove[] {
  const moves: SceneryMove[] = [];
  for (const object of objects) {
    const pose = movedPose(object, pivot, t);
    const shift = Math.hypot(pose.position.x - object.position.x, pose.position.y - object.position.y);
    if (shift <= 1e-6 && Math.abs(t.angle) <= 1e-6) continue;
    moves.push({ id: object.id, position: { x: tenth(pose.position.x), y: tenth(pose.position.y) }, rotation: pose.rotation });
  }
  return moves;
}
