// Every tree the view draws in one batch: the single trees and the trees of every forest.
import { Color } from 'three';

import { forestTrees } from './forest';
import type { SceneryObject, TreeVariant } from './sceneryTypes';

export interface TreeInstance {
  x: number;
  y: number;
  z: number;
  height: number;
  yaw: number;
  variant: TreeVariant;
  color: Color;
}

const BASE_COLORS: Record<TreeVariant, string> = { Conifer: '#2f5a32', Deciduous: '#4a7a36', Poplar: '#56803a', Bush: '#4f7d3a' };
const DEFAULT_TREE_COLOR = '#3f6f35';
const DEG = Math.PI / 180;

/** A colour varied by a shade in [0, 1): slightly other hue, lighter or darker. */
export function shadedColor(hex: string, shade: number): Color {
  const color = new Color(hex || DEFAULT_TREE_COLOR);
  const hsl = { h: 0, s: 0, l: 0 };
  color.getHSL(hsl);
  return color.setHSL((hsl.h + (shade - 0.5) * 0.03 + 1) % 1, hsl.s, Math.min(1, hsl.l * (0.85 + 0.3 * shade)));
}

/** Trees in model mm (x, y, z) with their world yaw in radians. */
export function treeInstances(objects: SceneryObject[]): TreeInstance[] {
  const out: TreeInstance[] = [];
  for (const object of objects) {
    const kind = object.kind;
    const turn = (object.rotation || 0) * DEG;
    const base = object.on_terrain ? 0 : (object.altitude ?? 0);
    if (kind.type === 'Tree') {
      const shade = (Math.abs(kind.seed) % 1000) / 1000;
      const yaw = (Math.abs(kind.seed) % 360) * DEG + turn;
      out.push({ x: object.position.x, y: object.position.y, z: base, height: kind.height, yaw, variant: kind.variant, color: shadedColor(kind.color, shade) });
    } else if (kind.type === 'Forest') {
      const cos = Math.cos(turn);
      const sin = Math.sin(turn);
      for (const t of forestTrees(kind)) {
        out.push({
          x: object.position.x + t.x * cos - t.y * sin,
          y: object.position.y + t.x * sin + t.y * cos,
          z: t.z,
          height: t.height,
          yaw: t.yaw + turn,
          variant: t.variant,
          color: shadedColor(BASE_COLORS[t.variant] ?? DEFAULT_TREE_COLOR, t.shade),
        });
      }
    }
  }
  return out;
}
