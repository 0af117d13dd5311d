// The relief's skirt: a wall of earth from below the lowest ground up to the surface, round the
// baseboard's outline (round the grid's border cells without a baseboard), so that the relief
// reads as a solid block rather than a sheet.
import { BufferAttribute, BufferGeometry } from 'three';

import type { Point2 } from '../baseboard/baseboardGeometry';
import { SCENE_PER_MM } from '../scene';
import { heightAt, type TerrainGrid } from './terrainGrid';

export const SKIRT_COLOUR = '#5d4a36';
/** How far the skirt reaches under the lowest ground (mm). */
const SKIRT_DEPTH = 10;

export interface SkirtProfile {
  /** Round the closed loop, mm; `top` is the surface there. */
  points: { x: number; y: number; top: number }[];
  bottom: number;
}

function borderCells(grid: TerrainGrid): { x: number; y: number; top: number }[] {
  const { cols, rows } = grid;
  const cell = (c: number, r: number) => ({
    x: grid.x0 + c * grid.cell,
    y: grid.y0 + r * grid.cell,
    top: grid.heights[r * cols + c] as number,
  });
  if (cols < 2 || rows < 2) return [];
  const loop = [];
  for (let c = 0; c < cols - 1; c += 1) loop.push(cell(c, 0));
  for (let r = 0; r < rows - 1; r += 1) loop.push(cell(cols - 1, r));
  for (let c = cols - 1; c > 0; c -= 1) loop.push(cell(c, rows - 1));
  for (let r = rows - 1; r > 0; r -= 1) loop.push(cell(0, r));
  return loop;
}

function alongOutline(grid: TerrainGrid, outline: readonly Point2[]): { x: number; y: number; top: number }[] {
  const step = grid.cell / 2;
  const loop = [];
  for (let i = 0; i < outline.length; i += 1) {
    const a = outline[i] as Point2;
    const b = outline[(i + 1) % outline.length] as Point2;
    const n = Math.max(1, Math.ceil(Math.hypot(b.x - a.x, b.y - a.y) / step));
    for (let k = 0; k < n; k += 1) {
      const x = a.x + ((b.x - a.x) * k) / n;
      const y = a.y + ((b.y - a.y) * k) / n;
      loop.push({ x, y, top: heightAt(grid, x, y) ?? 0 });
    }
  }
  return loop;
}

export function skirtProfile(grid: TerrainGrid, outline: readonly Point2[] | null): SkirtProfile {
  let lowest = 0;
  for (const h of grid.heights) lowest = Math.min(lowest, h);
  const points = outline && outline.length >= 3 ? alongOutline(grid, outline) : borderCells(grid);
  return { points, bottom: lowest - SKIRT_DEPTH };
}

/** The wall in scene units: a top and a bottom vertex per point, two triangles per step, closed. */
export function skirtGeometry({ points, bottom }: SkirtProfile): BufferGeometry {
  const n = points.length;
  const position = new Float32Array(n * 2 * 3);
  for (const [i, p] of points.entries()) {
    position.set([p.x * SCENE_PER_MM, p.y * SCENE_PER_MM, p.top * SCENE_PER_MM], i * 6);
    position.set([p.x * SCENE_PER_MM, p.y * SCENE_PER_MM, bottom * SCENE_PER_MM], i * 6 + 3);
  }
  const index: number[] = [];
  for (let i = 0; i < n && n >= 2; i += 1) {
    const j = (i + 1) % n;
    index.push(2 * i, 2 * i + 1, 2 * j, 2 * j, 2 * i + 1, 2 * j + 1);
  }
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(position, 3));
  geometry.setIndex(index);
  geometry.computeVertexNormals();
  geometry.computeBoundingSphere();
  return geometry;
}
