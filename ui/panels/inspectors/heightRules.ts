// The heights of several tracks at once and of levels: the grade of a ramp, the level a height
// field shows, the level a deleted level's tracks go to, and the summed lengths of a selection.
import type { Level } from '../../state/levelHelpers';
import { drawnLength, type RequiringPath } from './trackRules';
import type { PlacedTrack } from '../../state/levelHelpers';

const FIELD_LEVEL_TOLERANCE = 0.000001;

/** The level a height field shows: one whose altitude is the height (to a millionth of a mm). */
export function levelAtHeight(height: number, levels: readonly Level[]): Level | null {
  return levels.find((l) => Math.abs((l.altitude ?? 0) - height) <= FIELD_LEVEL_TOLERANCE) ?? null;
}

export interface RampGrade {
  grade: number;
  steep: boolean;
}

/** The even grade from start to end over the plan's length (0 for no length). */
export function rampGrade(start: number, end: number, length: number, maxGradePercent: number | null | undefined): RampGrade {
  const grade = length === 0 ? 0 : (end - start) / length;
  return { grade, steep: Math.abs(grade) > (maxGradePercent ?? 3) / 100 + 1e-9 };
}

/** The other level nearest in altitude; the first of equals in the ordered list. */
export function nearestOtherLevel(level: Level, levels: readonly Level[]): Level | null {
  let best: Level | null = null;
  for (const other of levels) {
    if (other.id === level.id) continue;
    const distance = Math.abs((other.altitude ?? 0) - (level.altitude ?? 0));
    if (!best || distance < Math.abs((best.altitude ?? 0) - (level.altitude ?? 0))) best = other;
  }
  return best;
}

export interface SelectionLengths {
  drawn: number;
  current: number;
  anyReal: boolean;
}

/**
 * The summed lengths of a selection whose every track is a one-path piece other than a
 * turnout; null when the length section does not apply.
 */
export function selectionLengths(
  tracks: readonly (PlacedTrack | undefined)[],
  pieceOf: (track: PlacedTrack) => { turnout: boolean; paths: RequiringPath[] } | null,
): SelectionLengths | null {
  let drawn = 0;
  let current = 0;
  let anyReal = false;
  for (const track of tracks) {
    if (!track) return null;
    const piece = pieceOf(track);
    const path = piece?.paths.length === 1 ? piece.paths[0] : undefined;
    if (!piece || piece.turnout || !path) return null;
    const length = drawnLength(track, path);
    const real = track.real_length ?? null;
    drawn += length;
    current += real !== null && real > 0 ? real : length;
    if (real !== null && real > 0) anyReal = true;
  }
  return { drawn, current, anyReal };
}
