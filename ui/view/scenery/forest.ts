// The trees of a forest: a jittered grid over its outline, drawn from its seed so the same forest
// grows the same trees every time it is drawn.
import { ShapeUtils, Vector2 } from 'three';

import { bounds, isInside, signedArea } from './shapes';
import type { SceneryPoint, TreeVariant } from './sceneryTypes';

export interface ForestTree {
  x: number;
  y: number;
  z: number;
  variant: TreeVariant;
  height: number;
  yaw: number;
  shade: number;
}

export const MAX_FOREST_TREES = 20000;

export function mulberry32(seed: number): () => number {
  let a = seed | 0;
  return () => {
    a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export interface ForestShape {
  outline: SceneryPoint[];
  density: number;
  variants: TreeVariant[];
  min_height: number;
  max_height: number;
  seed: number;
}

export function forestTrees(forest: ForestShape): ForestTree[] {
  const { outline, variants } = forest;
  if (outline.length < 3 || !(forest.density > 0) || variants.length === 0) return [];
  const areaMm2 = Math.abs(signedArea(outline));
  if (!(areaMm2 > 0)) return [];
  // The cap keeps a large forest within what the view can draw at a steady frame rate.
  const density = Math.min(forest.density, MAX_FOREST_TREES / (areaMm2 / 1e6));
  const step = 1000 / Math.sqrt(density);
  const box = bounds(outline);
  const heightAt = outlineHeight(outline);
  const random = mulberry32(forest.seed);
  const trees: ForestTree[] = [];
  for (let y = box.minY + step / 2; y <= box.maxY; y += step) {
    for (let x = box.minX + step / 2; x <= box.maxX; x += step) {
      const jx = (random() - 0.5) * 0.8 * step;
      const jy = (random() - 0.5) * 0.8 * step;
      const variant = variants[Math.min(variants.length - 1, Math.floor(random() * variants.length))]!;
      let height = forest.min_height + (forest.max_height - forest.min_height) * random();
      if (variant === 'Bush') height *= 0.2;
      const yaw = random() * 2 * Math.PI;
      const shade = random();
      const p = { x: x + jx, y: y + jy };
      if (!isInside(p, outline) || trees.length >= MAX_FOREST_TREES) continue;
      trees.push({ ...p, z: heightAt(p), variant, height, yaw, shade });
    }
  }
  return trees;
}

/** Height over the outline's triangulation; the nearest outline point outside every triangle. */
function outlineHeight(outline: SceneryPoint[]): (p: { x: number; y: number }) => number {
  const z0 = outline[0]!.z ?? 0;
  if (outline.every((p) => (p.z ?? 0) === z0)) return () => z0;
  const triangles = ShapeUtils.triangulateShape(outline.map((p) => new Vector2(p.x, p.y)), []);
  return (p) => {
    for (const [i, j, k] of triangles) {
      const a = outline[i!]!;
      const b = outline[j!]!;
      const c = outline[k!]!;
      const d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
      if (d === 0) continue;
      const u = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
      const v = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
      const w = 1 - u - v;
      if (u >= -1e-9 && v >= -1e-9 && w >= -1e-9) return u * (a.z ?? 0) + v * (b.z ?? 0) + w * (c.z ?? 0);
    }
    let nearest = outline[0]!;
    for (const q of outline) if (Math.hypot(q.x - p.x, q.y - p.y) < Math.hypot(nearest.x - p.x, nearest.y - p.y)) nearest = q;
    return nearest.z ?? 0;
  };
}
