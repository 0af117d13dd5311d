// The rules of the scenery creation tools, kept apart from the pointer handling.
import { heightAt, type TerrainGrid } from '../terrain/terrainGrid';
import type { SceneryKind, SceneryPoint } from './sceneryTypes';

export const tenth = (v: number) => Math.round(v * 10) / 10;

/** The ghost's turn after "r": 15° steps, 5° with Alt, the other way with Shift. */
export function turnedBy(rotation: number, keys: { shift: boolean; alt: boolean }): number {
  const step = (keys.alt ? 5 : 15) * (keys.shift ? -1 : 1);
  return (((rotation + step) % 360) + 360) % 360;
}

const SNAP_STEP = Math.PI / 12;

/** The points after a click at `at`: a point too close to the last adds nothing; Shift snaps the direction to 15°. */
export function withPoint(points: SceneryPoint[], at: { x: number; y: number }, snap: boolean): SceneryPoint[] {
  const last = points[points.length - 1];
  let p = { x: tenth(at.x), y: tenth(at.y) };
  if (last && snap) {
    const length = Math.hypot(p.x - last.x, p.y - last.y);
    const angle = Math.round(Math.atan2(p.y - last.y, p.x - last.x) / SNAP_STEP) * SNAP_STEP;
    p = { x: tenth(last.x + length * Math.cos(angle)), y: tenth(last.y + length * Math.sin(angle)) };
  }
  if (last && Math.hypot(p.x - last.x, p.y - last.y) <= 0.5) return points;
  return [...points, p];
}

/** The kind of a finished line or outline, its points relative to the first. */
export function drawnKind(template: SceneryKind, points: SceneryPoint[], z: number): SceneryKind {
  const first = points[0]!;
  const relative = points.map((p) => ({ x: tenth(p.x - first.x), y: tenth(p.y - first.y), z }));
  if (template.type === 'Forest' || template.type === 'Lake') return { ...template, outline: relative };
  if (template.type === 'Road' || template.type === 'Fence' || template.type === 'River') return { ...template, points: relative };
  return template;
}

/** Arguments of `create_scenery_object` for an object made by a tool. */
export function createArgs(kind: SceneryKind, position: { x: number; y: number }, rotation: number, altitude: number, onTerrain: boolean) {
  return { kind, position: { x: tenth(position.x), y: tenth(position.y) }, rotation, altitude: onTerrain ? 0 : altitude, onTerrain };
}

export type GroundAt = (x: number, y: number) => number;

/** The ground the tools work on: the shown relief, else the working terrain; none while the terrain is hidden. */
export function toolGround(
  relief: { effective: TerrainGrid; sample: GroundAt; sampleDry: GroundAt } | null,
  working: TerrainGrid | null,
  shown: boolean,
): { grid: TerrainGrid; height: GroundAt; dry: GroundAt } | null {
  if (!shown) return null;
  if (relief) return { grid: relief.effective, height: (x, y) => relief.sample(x, y), dry: (x, y) => relief.sampleDry(x, y) };
  if (!working) return null;
  const height: GroundAt = (x, y) => heightAt(working, x, y) ?? 0;
  return { grid: working, height, dry: height };
}

/** A draped line's points lie this far apart at most, so that it follows the ground between the clicks. */
export const DRAPE_STEP_MM = 10;

/**
 * The line the drawing tools show through the points (closed back to the first for an outline):
 * on the ground every 10 mm when there is one, else flat at `z`.
 */
export function drawingLine(points: readonly { x: number; y: number }[], closed: boolean, ground: GroundAt | null, z: number): { x: number; y: number; z: number }[] {
  const ring = closed && points.length >= 3 ? [...points, points[0]!] : points;
  if (!ground) return ring.map((p) => ({ x: p.x, y: p.y, z }));
  const on = (x: number, y: number) => ({ x, y, z: ground(x, y) });
  const out = ring.length > 0 ? [on(ring[0]!.x, ring[0]!.y)] : [];
  for (let i = 1; i < ring.length; i++) {
    const a = ring[i - 1]!;
    const b = ring[i]!;
    const n = Math.max(1, Math.ceil(Math.hypot(b.x - a.x, b.y - a.y) / DRAPE_STEP_MM));
    for (let k = 1; k <= n; k++) out.push(on(a.x + ((b.x - a.x) * k) / n, a.y + ((b.y - a.y) * k) / n));
  }
  return out;
}
