// The relief's surface: one vertex per cell, two triangles per square inside the baseboard,
// coloured by height and slope.
import { BufferAttribute, BufferGeometry, Color } from 'three';

import { SCENE_PER_MM } from '../scene';
import { rewrittenCells, type CellRect } from './brush';
import type { TerrainGrid } from './terrainGrid';

const GRASS = new Color('#6f9a4a');
const HIGH = new Color('#93a35a');
const EARTH = new Color('#8a6a48');
const ROCK = new Color('#8c8780');
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

function gradient(grid: TerrainGrid, c: number, r: number): [number, number] {
  const h = (cc: number, rr: number) => grid.heights[rr * grid.cols + cc] as number;
  const c0 = Math.max(0, c - 1);
  const c1 = Math.min(grid.cols - 1, c + 1);
  const r0 = Math.max(0, r - 1);
  const r1 = Math.min(grid.rows - 1, r + 1);
  const dx = c1 > c0 ? (h(c1, r) - h(c0, r)) / ((c1 - c0) * grid.cell) : 0;
  const dy = r1 > r0 ? (h(c, r1) - h(c, r0)) / ((r1 - r0) * grid.cell) : 0;
  return [dx, dy];
}

/** Colour of a cell from its height (mm) and slope. */
export function cellColour(height: number, slope: number, target = new Color()): Color {
  target.copy(GRASS).lerp(HIGH, clamp(height / 400, 0, 0.6));
  if (slope > 0.45) target.lerp(EARTH, clamp((slope - 0.45) / 0.4, 0, 1));
  if (slope > 1.1) target.lerp(ROCK, clamp((slope - 1.1) / 0.6, 0, 1));
  return target;
}

const scratch = new Color();

/** Rewrites positions, normals and colours of the cells of a rectangle (the whole grid by default). */
export function writeCells(geometry: BufferGeometry, grid: TerrainGrid, rect?: CellRect | null) {
  const position = geometry.getAttribute('position') as BufferAttribute;
  const normal = geometry.getAttribute('normal') as BufferAttribute;
  const colour = geometry.getAttribute('color') as BufferAttribute;
  const { c0, r0, c1, r1 } = rewrittenCells(grid, rect);
  for (let r = r0; r <= r1; r += 1) {
    for (let c = c0; c <= c1; c += 1) {
      const i = r * grid.cols + c;
      const h = grid.heights[i] as number;
      position.setXYZ(i, (grid.x0 + c * grid.cell) * SCENE_PER_MM, (grid.y0 + r * grid.cell) * SCENE_PER_MM, h * SCENE_PER_MM);
      const [dx, dy] = gradient(grid, c, r);
      const length = Math.hypot(dx, dy, 1);
      normal.setXYZ(i, -dx / length, -dy / length, 1 / length);
      cellColour(h, Math.hypot(dx, dy), scratch);
      colour.setXYZ(i, scratch.r, scratch.g, scratch.b);
    }
  }
  position.needsUpdate = true;
  normal.needsUpdate = true;
  colour.needsUpdate = true;
}

export function surfaceGeometry(grid: TerrainGrid): BufferGeometry {
  const count = grid.cols * grid.rows;
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(new Float32Array(count * 3), 3));
  geometry.setAttribute('normal', new BufferAttribute(new Float32Array(count * 3), 3));
  geometry.setAttribute('color', new BufferAttribute(new Float32Array(count * 3), 3));
  const indices: number[] = [];
  const inside = grid.inside;
  for (let r = 0; r + 1 < grid.rows; r += 1) {
    for (let c = 0; c + 1 < grid.cols; c += 1) {
      const a = r * grid.cols + c;
      const b = a + 1;
      const d = a + grid.cols;
      const e = d + 1;
      if (inside && !(inside[a] || inside[b] || inside[d] || inside[e])) continue;
      indices.push(a, b, e, a, e, d);
    }
  }
  geometry.setIndex(count > 65535 ? new BufferAttribute(new Uint32Array(indices), 1) : indices);
  writeCells(geometry, grid);
  geometry.computeBoundingSphere();
  return geometry;
}
