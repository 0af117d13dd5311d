// Levels, the altitudes of placed tracks and their grades, as every part of the interface
// reads them from the mirror.

export const LEVEL_TOLERANCE_MM = 0.5;

export interface Level {
  id: number;
  name?: string;
  altitude?: number;
}

export interface LevelTable {
  next_id?: number;
  entities?: Record<string, Level>;
}

export interface PlacedTrack {
  id: number;
  definition: number;
  port_altitudes?: Record<string, number> | null;
  port_offsets?: Record<string, number> | null;
  flexible_data?: { length?: number } | null;
  real_length?: number | null;
}

export interface Piece {
  id: number;
  ports?: number[];
  paths?: number[];
}

export interface PiecePath {
  id: number;
  from_port: number;
  to_port: number;
  length: number;
}

export interface Catalogue {
  definitions?: Record<string, Piece>;
  paths?: Record<string, PiecePath>;
}

/** What the level filter hides. */
export interface LevelView {
  levels: Level[];
  hidden: readonly number[];
}

const altitudeOf = (level: Level) => level.altitude ?? 0;

export function sortedLevels(table: LevelTable | null | undefined): Level[] {
  return Object.values(table?.entities ?? {}).sort((a, b) => altitudeOf(a) - altitudeOf(b) || a.id - b.id);
}

export function sameAltitude(a: number, b: number): boolean {
  return Math.abs(a - b) <= LEVEL_TOLERANCE_MM;
}

export function isGroundLevel(level: Level): boolean {
  return sameAltitude(altitudeOf(level), 0);
}

function portAltitude(track: PlacedTrack, port: number): number {
  return track.port_altitudes?.[String(port)] ?? 0;
}

function portAltitudes(track: PlacedTrack, piece: Piece | undefined): number[] {
  return (piece?.ports ?? []).map((port) => portAltitude(track, port));
}

export function trackAltitudeRange(track: PlacedTrack, piece: Piece | undefined): [number, number] {
  const altitudes = portAltitudes(track, piece);
  if (altitudes.length === 0) return [0, 0];
  return [Math.min(...altitudes), Math.max(...altitudes)];
}

export function trackMeanAltitude(track: PlacedTrack, piece: Piece | undefined): number {
  const altitudes = portAltitudes(track, piece);
  if (altitudes.length === 0) return 0;
  return altitudes.reduce((sum, a) => sum + a, 0) / altitudes.length;
}

export function trackOnLevel(track: PlacedTrack, piece: Piece | undefined, level: Level): boolean {
  const [min, max] = trackAltitudeRange(track, piece);
  const altitude = altitudeOf(level);
  return min - LEVEL_TOLERANCE_MM <= altitude && altitude <= max + LEVEL_TOLERANCE_MM;
}

export function trackVisible(track: PlacedTrack, piece: Piece | undefined, view: LevelView): boolean {
  if (view.hidden.length === 0) return true;
  const touched = view.levels.filter((level) => trackOnLevel(track, piece, level));
  return touched.length === 0 || touched.some((level) => !view.hidden.includes(level.id));
}

/** The ids of the visible tracks, or null when nothing is hidden (all are). */
export function visibleTrackIds(tracks: PlacedTrack[], catalogue: Catalogue, view: LevelView): Set<number> | null {
  if (view.hidden.length === 0) return null;
  const visible = new Set<number>();
  for (const track of tracks) {
    if (trackVisible(track, catalogue.definitions?.[String(track.definition)], view)) visible.add(track.id);
  }
  return visible;
}

/** Whether something lies partly under the ground (see through it), or wholly (and how deep). */
export function belowGround(
  altitudes: readonly number[],
  more: readonly number[] = [],
): { seeThrough: boolean; under: number | null } {
  const all = [...altitudes, ...more];
  const below = all.filter((a) => a < -LEVEL_TOLERANCE_MM);
  const everyBelow = all.length > 0 && below.length === all.length;
  return { seeThrough: below.length > 0 && !everyBelow, under: everyBelow ? Math.min(...all) : null };
}

function portOffset(track: PlacedTrack, port: number): number {
  return track.port_offsets?.[String(port)] ?? 0;
}

export function pathLength(track: PlacedTrack, path: PiecePath): number {
  const length = track.flexible_data ? (track.flexible_data.length ?? 0) : path.length;
  return length - portOffset(track, path.from_port) - portOffset(track, path.to_port);
}

export function measuredLength(track: PlacedTrack, path: PiecePath): number {
  const real = track.real_length ?? 0;
  return real > 0 ? real : pathLength(track, path);
}

export function pathGrade(track: PlacedTrack, path: PiecePath): number {
  const length = measuredLength(track, path);
  if (!(length > 1e-9)) return 0;
  return (portAltitude(track, path.to_port) - portAltitude(track, path.from_port)) / length;
}

export function maxTrackGrade(track: PlacedTrack, catalogue: Catalogue): number {
  const piece = catalogue.definitions?.[String(track.definition)];
  let steepest = 0;
  for (const pathId of piece?.paths ?? []) {
    const path = catalogue.paths?.[`${track.definition}_${pathId}`];
    if (path) steepest = Math.max(steepest, Math.abs(pathGrade(track, path)));
  }
  return steepest;
}

export function formatGrade(grade: number): string {
  return `${(grade * 100).toFixed(1)} %`;
}

export function gradeLimits(metadata: { max_grade?: number | null; max_grade_change?: number | null } | null | undefined): {
  maxGrade: number;
  maxGradeChange: number;
} {
  return { maxGrade: (metadata?.max_grade ?? 3) / 100, maxGradeChange: (metadata?.max_grade_change ?? 1.5) / 100 };
}
