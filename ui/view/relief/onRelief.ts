// Objects set on the relief follow the shown ground: the copy drawn stands at the ground's
// height (houses on the lowest of nine points under them), its lines resampled on the ground,
// rivers in beds that never climb and lakes just under their lowest shore.
import type { SceneryObject, SceneryPoint } from '../scenery/sceneryTypes';
import { shownLine } from '../scenery/shapes';
import { bedHeights, resample } from './water';

export type Ground = (x: number, y: number) => number;

const RESAMPLE_MM = 10;

function placement(object: SceneryObject) {
  const a = ((object.rotation || 0) * Math.PI) / 180;
  const cos = Math.cos(a);
  const sin = Math.sin(a);
  return {
    world: (p: { x: number; y: number }) => ({ x: object.position.x + p.x * cos - p.y * sin, y: object.position.y + p.x * sin + p.y * cos }),
  };
}

/** The line resampled every `step` mm, each point at the ground under it. */
function onGround(object: SceneryObject, points: readonly SceneryPoint[], step: number, ground: Ground): SceneryPoint[] {
  const { world } = placement(object);
  return resample(points.map((p) => ({ x: p.x, y: p.y, z: 0 })), step).map((p) => {
    const w = world(p);
    return { x: p.x, y: p.y, z: ground(w.x, w.y) };
  });
}

const LANES = [0, 0.25, 0.5, 0.75, 1];

/** Each point of a road with the ground heights of five lanes across it, from its left edge to its right. */
export function withAcross(line: readonly SceneryPoint[], width: number, groundAt: (p: { x: number; y: number }) => number): SceneryPoint[] {
  return line.map((p, i) => {
    const a = line[Math.max(0, i - 1)]!;
    const b = line[Math.min(line.length - 1, i + 1)]!;
    const length = Math.hypot(b.x - a.x, b.y - a.y);
    if (length === 0) return p;
    const nx = -(b.y - a.y) / length;
    const ny = (b.x - a.x) / length;
    const across = LANES.map((f) => {
      const side = width / 2 - f * width;
      return groundAt({ x: p.x + nx * side, y: p.y + ny * side });
    });
    // The centre lane is the road's height.
    return { ...p, z: across[2] as number, across };
  });
}

const below = (depth: number) => Math.max(0.3, 0.15 * depth);

/** The copy of an object drawn on the relief; objects not on it are drawn as stored. */
export function drapedObject(object: SceneryObject, ground: Ground, dry: Ground): SceneryObject {
  if (!object.on_terrain) return object;
  const { world } = placement(object);
  const kind = object.kind;
  const lifted = { ...object, on_terrain: false };
  switch (kind.type) {
    case 'House': {
      const hx = kind.width / 2;
      const hy = kind.depth / 2;
      const places = [-1, 0, 1].flatMap((i) => [-1, 0, 1].map((j) => world({ x: i * hx, y: j * hy })));
      return { ...lifted, altitude: Math.min(...places.map((p) => ground(p.x, p.y))) };
    }
    case 'Tree':
      return { ...lifted, altitude: ground(object.position.x, object.position.y) };
    case 'Forest':
      return {
        ...lifted,
        altitude: 0,
        kind: { ...kind, outline: kind.outline.map((p) => ({ x: p.x, y: p.y, z: ground(world(p).x, world(p).y) })) },
      };
    case 'Road': {
      const centre = onGround(object, shownLine(kind.points, kind.smooth, false), RESAMPLE_MM, ground);
      return { ...lifted, altitude: 0, kind: { ...kind, smooth: false, points: withAcross(centre, kind.width, (p) => ground(world(p).x, world(p).y)) } };
    }
    case 'Fence': {
      const step = kind.style === 'Wall' || kind.style === 'Hedge' ? Math.min(RESAMPLE_MM, kind.post_spacing) : kind.post_spacing;
      return { ...lifted, altitude: 0, kind: { ...kind, points: onGround(object, kind.points, Math.max(1, step), ground) } };
    }
    case 'River': {
      const local = resample(shownLine(kind.points, kind.smooth, false).map((p) => ({ x: p.x, y: p.y, z: 0 })), RESAMPLE_MM);
      const heights = bedHeights(local.map((p) => world(p)), dry, kind.depth);
      return { ...lifted, altitude: 0, kind: { ...kind, smooth: false, points: local.map((p, i) => ({ x: p.x, y: p.y, z: heights[i] as number })) } };
    }
    case 'Lake': {
      const shore = shownLine(kind.outline, kind.smooth, true).map((p) => world(p));
      return { ...lifted, altitude: Math.min(...shore.map((p) => dry(p.x, p.y))) - below(kind.depth) };
    }
    default:
      return object;
  }
}
