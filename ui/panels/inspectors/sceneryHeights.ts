// Heights in the scenery inspectors: what a height choice shows for one object, for the points of
// a drawn object and for several objects, and the heights each choice writes.
import type { Level } from '../../state/levelHelpers';
import { ROAD_COLORS } from '../../view/scenery/presets';
import { kindPoints, type SceneryKind, type SceneryObject, type SceneryPoint, type TreeVariant } from '../../view/scenery/sceneryTypes';

/** Heights this close count as the same level or the same common height. */
const LEVEL_TOLERANCE = 0.5;
/** A point this close to the even slope still reads as part of it. */
const SLOPE_TOLERANCE = 0.11;

const tenth = (v: number) => Math.round(v * 10) / 10;

export type HeightChoice = { mode: 'relief' } | { mode: 'level'; level: Level } | { mode: 'free' };
export type PointsChoice = HeightChoice | { mode: 'slope' } | { mode: 'perPoint' };

/** The level at a height, within half a millimetre. */
export function levelNear(height: number, levels: readonly Level[]): Level | null {
  return levels.find((l) => Math.abs((l.altitude ?? 0) - height) <= LEVEL_TOLERANCE) ?? null;
}

/** The entry a one-height choice shows. */
export function heightChoice(onTerrain: boolean, height: number, levels: readonly Level[]): HeightChoice {
  if (onTerrain) return { mode: 'relief' };
  const level = levelNear(height, levels);
  return level ? { mode: 'level', level } : { mode: 'free' };
}

/** Whether the object's kind takes its heights from its points rather than from its altitude. */
export function hasPointHeights(kind: SceneryKind): boolean {
  return kind.type === 'Road' || kind.type === 'Fence' || kind.type === 'River' || kind.type === 'Forest';
}

/** Distances along the line from its first point, one per point. */
function cumulative(points: readonly SceneryPoint[]): number[] {
  const out = [0];
  for (let i = 1; i < points.length; i++) out.push(out[i - 1]! + Math.hypot(points[i]!.x - points[i - 1]!.x, points[i]!.y - points[i - 1]!.y));
  return out;
}

/** Heights spread evenly over the line's length from `start` to `end`, each to 0.1 mm. */
export function slopeHeights(points: readonly SceneryPoint[], start: number, end: number): number[] {
  const along = cumulative(points);
  const total = along[along.length - 1] ?? 0;
  return along.map((d, i) => {
    if (i === 0) return tenth(start);
    if (i === along.length - 1) return tenth(end);
    return tenth(total > 0 ? start + ((end - start) * d) / total : start);
  });
}

/** The entry a points-height choice shows. */
export function pointsChoice(onTerrain: boolean, points: readonly SceneryPoint[], levels: readonly Level[]): PointsChoice {
  if (onTerrain) return { mode: 'relief' };
  const z = points.map((p) => p.z ?? 0);
  const first = z[0] ?? 0;
  if (z.every((v) => Math.abs(v - first) <= LEVEL_TOLERANCE)) return heightChoice(false, first, levels);
  const slope = slopeHeights(points, first, z[z.length - 1]!);
  if (z.every((v, i) => Math.abs(v - slope[i]!) <= SLOPE_TOLERANCE)) return { mode: 'slope' };
  return { mode: 'perPoint' };
}

/** The kind with its points at the given heights. */
export function withPointHeights(kind: SceneryKind, heights: readonly number[]): SceneryKind {
  const points = kindPoints(kind).map((p, i) => ({ ...p, z: tenth(heights[i] ?? p.z ?? 0) }));
  if (kind.type === 'Forest' || kind.type === 'Lake') return { ...kind, outline: points };
  if (kind.type === 'Road' || kind.type === 'Fence' || kind.type === 'River') return { ...kind, points };
  return kind;
}

/** The heights the selection inspector compares: the points' for drawn kinds, else the altitude. */
export function objectHeights(object: SceneryObject): number[] {
  if (hasPointHeights(object.kind)) return kindPoints(object.kind).map((p) => p.z ?? 0);
  return [object.altitude ?? 0];
}

/** The height all the objects share, none when one lies on the relief or they differ. */
export function commonHeight(objects: readonly SceneryObject[]): number | null {
  if (objects.length === 0 || objects.some((o) => o.on_terrain)) return null;
  const heights = objects.flatMap(objectHeights);
  const first = heights[0] ?? 0;
  return heights.every((h) => Math.abs(h - first) <= LEVEL_TOLERANCE) ? first : null;
}

export type RoadSurface = keyof typeof ROAD_COLORS;

/** The named surface of a road's colour, whatever its letter case; none when it matches none. */
export function roadSurface(color: string): RoadSurface | null {
  const lower = (color || '').toLowerCase();
  const found = (Object.keys(ROAD_COLORS) as RoadSurface[]).find((name) => ROAD_COLORS[name].toLowerCase() === lower);
  return found ?? null;
}

/** The forest's variants with one switched; the last one left cannot be switched off. */
export function toggledVariant(variants: readonly TreeVariant[], variant: TreeVariant): TreeVariant[] {
  if (variants.includes(variant)) return variants.length > 1 ? variants.filter((v) => v !== variant) : [...variants];
  return [...variants, variant];
}

/** A forest's new seed: a whole number from 0 to 2147483646. */
export function regeneratedSeed(random: () => number = Math.random): number {
  return Math.min(2147483646, Math.floor(random() * 2147483647));
}
