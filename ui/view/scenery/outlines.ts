// The outlines of a scenery object: what the pointer picks, what a box encloses and what the
// selection draws. Tall objects get a loop at their foot and one up where they are seen, so a
// house is outlined at its eaves and a tree round its crown, not only on the ground.
import { Vector3 } from 'three';

import type { WorldOutline } from '../selection/picking';
import { Colors, SCENE_PER_MM } from '../scene';
import { crownRadius } from './house';
import { offsetLine, shownLine } from './shapes';
import type { SceneryObject, SceneryPoint } from './sceneryTypes';

export interface OutlinePoint {
  x: number;
  y: number;
  z: number;
}

export interface OutlineLoop {
  /** Model mm, local to the object's position and rotation, heights over its base. */
  points: OutlinePoint[];
  /** Drawn back to its first point. */
  closed: boolean;
  /** A pointer inside it is on the object. */
  area: boolean;
}

const circle = (radius: number, count: number, z: number): OutlinePoint[] =>
  Array.from({ length: count }, (_, i) => ({ x: radius * Math.cos((2 * Math.PI * i) / count), y: radius * Math.sin((2 * Math.PI * i) / count), z }));

const lifted = (points: readonly SceneryPoint[], by: number): OutlinePoint[] => points.map((p) => ({ x: p.x, y: p.y, z: (p.z ?? 0) + by }));

/** The object's outlines in its own frame, by kind. */
export function objectOutlines(object: SceneryObject): OutlineLoop[] {
  const kind = object.kind;
  switch (kind.type) {
    case 'House': {
      const w = kind.width / 2;
      const d = kind.depth / 2;
      const rect = (z: number) => [{ x: -w, y: -d, z }, { x: w, y: -d, z }, { x: w, y: d, z }, { x: -w, y: d, z }];
      return [
        { points: rect(0), closed: true, area: true },
        { points: rect(kind.floors * kind.floor_height), closed: true, area: true },
      ];
    }
    case 'Tree': {
      const r = crownRadius(kind.variant, kind.height);
      return [
        { points: circle(r, 16, kind.height / 2), closed: true, area: true },
        { points: circle(0.4 * r, 8, 0), closed: true, area: true },
      ];
    }
    case 'Forest':
      if (kind.outline.length === 0) return [];
      return [
        { points: lifted(kind.outline, 0), closed: true, area: true },
        { points: lifted(kind.outline, (kind.min_height + kind.max_height) / 2), closed: true, area: false },
      ];
    case 'Road':
    case 'River': {
      // One edge out and the other back: the ribbon's closed border.
      const { left, right } = offsetLine(shownLine(kind.points, kind.smooth, false), kind.width);
      if (left.length === 0) return [];
      return [{ points: lifted([...left, ...right.reverse()], 0), closed: true, area: true }];
    }
    case 'Fence':
      if (kind.points.length === 0) return [];
      return [
        { points: lifted(kind.points, 0), closed: false, area: false },
        { points: lifted(kind.points, kind.height), closed: false, area: false },
      ];
    case 'Lake': {
      const shore = shownLine(kind.outline, kind.smooth, true);
      return shore.length === 0 ? [] : [{ points: lifted(shore, 0), closed: true, area: true }];
    }
    default:
      return [];
  }
}

/** Houses, trees and lakes stand at the object's altitude; the other kinds carry heights in their points. */
export function hasPointHeights(object: SceneryObject): boolean {
  const type = object.kind.type;
  return type !== 'House' && type !== 'Tree' && type !== 'Lake';
}

export type GroundAt = (x: number, y: number) => number;

/**
 * The outlines in the scene (scene units), turned and moved into place, each point at the base
 * plus its own height. The base is the ground under the object (or under each point, for kinds
 * with point heights) when it follows the terrain and a ground is given, plus the altitude for
 * kinds without point heights. A loop that closes without bounding an area ends on its first
 * point, so that an outline read as open still has its last edge.
 */
export function worldOutlines(object: SceneryObject, ground?: GroundAt): WorldOutline[] {
  const turn = ((object.rotation || 0) * Math.PI) / 180;
  const cos = Math.cos(turn);
  const sin = Math.sin(turn);
  const follows = Boolean(object.on_terrain && ground);
  const pointHeights = hasPointHeights(object);
  const altitude = pointHeights ? 0 : (object.altitude ?? 0);
  const at = follows && !pointHeights ? ground!(object.position.x, object.position.y) : 0;
  return objectOutlines(object).map((loop) => {
    const points = loop.points.map((p) => {
      const x = object.position.x + p.x * cos - p.y * sin;
      const y = object.position.y + p.x * sin + p.y * cos;
      const base = follows && pointHeights ? ground!(x, y) : at;
      return new Vector3(x * SCENE_PER_MM, y * SCENE_PER_MM, (base + altitude + p.z) * SCENE_PER_MM);
    });
    if (loop.closed && !loop.area && points.length > 1) points.push(points[0]!.clone());
    return { id: object.id, points, closed: loop.area };
  });
}

export interface OutlineStyle {
  color: string;
  width: number;
  opacity: number;
}

/** The selection's lines in the theme's selection colour; a hovered object's thinner and fainter. */
export function outlineStyle(state: 'selected' | 'hovered', light: boolean): OutlineStyle {
  const color = light ? Colors.TRACK_SELECTION_LIGHT : Colors.TRACK_SELECTION_DARK;
  return state === 'selected' ? { color, width: 2.5, opacity: 1 } : { color, width: 1.5, opacity: 0.6 };
}
