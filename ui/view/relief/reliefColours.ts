// The relief's colours that come from the corridor and the water: wet ground browner, ground
// under water darker with depth.
import { BufferAttribute, Color, type BufferGeometry } from 'three';

import { rewrittenCells, type CellRect } from '../terrain/brush';
import type { ReliefModel } from './reliefModel';

const WET = new Color('#a8956d');
const DEEP = new Color('#1d3b3f');
const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/** A cell's colour mixed for wet ground and for the water's depth over it. */
export function waterTint(colour: Color, wet: boolean, depth: number): Color {
  if (wet) colour.lerp(WET, 0.8);
  if (depth > 0) colour.lerp(DEEP, clamp01(depth / 20) * 0.85);
  return colour;
}

const scratch = new Color();

/** Tints the colours just written for a rectangle (grown by one cell) by the water. */
export function tintWater(geometry: BufferGeometry, model: ReliefModel, rect: CellRect | null = null) {
  if (!model.water) return;
  const colour = geometry.getAttribute('color') as BufferAttribute;
  const g = model.effective;
  const { c0, r0, c1, r1 } = rewrittenCells(g, rect);
  for (let r = r0; r <= r1; r += 1) {
    for (let c = c0; c <= c1; c += 1) {
      const i = r * g.cols + c;
      const surface = model.waterSurface(i);
      const wet = model.wet(i);
      if (!wet && surface === null) continue;
      scratch.setRGB(colour.getX(i), colour.getY(i), colour.getZ(i));
      waterTint(scratch, wet, surface === null ? 0 : surface - (g.heights[i] as number));
      colour.setXYZ(i, scratch.r, scratch.g, scratch.b);
    }
  }
  colour.needsUpdate = true;
}
