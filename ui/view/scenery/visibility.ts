// Which scenery objects the view shows: none under a lowered ground, none wholly on hidden levels.
import type { EditState } from '../../state/edit/editState';
import type { Level } from '../../state/levelHelpers';
import { kindPoints, type SceneryObject } from './sceneryTypes';

const TOLERANCE = 0.5;

/** Lowest and highest height of an object: its points' for drawn kinds, else its altitude. */
export function heightRange(object: SceneryObject): [number, number] {
  const kind = object.kind;
  const perPoint = kind.type === 'Road' || kind.type === 'Fence' || kind.type === 'River' || kind.type === 'Forest';
  const heights = perPoint ? kindPoints(kind).map((p) => p.z ?? 0) : [object.on_terrain ? 0 : (object.altitude ?? 0)];
  if (heights.length === 0) return [0, 0];
  return [Math.min(...heights), Math.max(...heights)];
}

export interface SceneryView {
  /** The ground is lowered to show what lies under it. */
  groundLowered: boolean;
  levels: readonly Level[];
  hidden: readonly number[];
}

export function sceneryVisible(object: SceneryObject, view: SceneryView): boolean {
  const [low, high] = heightRange(object);
  if (view.groundLowered && low >= -TOLERANCE) return false;
  if (view.hidden.length === 0) return true;
  const touched = view.levels.filter((l) => {
    const a = l.altitude ?? 0;
    return a >= low - TOLERANCE && a <= high + TOLERANCE;
  });
  return touched.length === 0 || touched.some((l) => !view.hidden.includes(l.id));
}

/** A click in the view picks scenery or a structure only in Edit mode with no tool in hand. */
export function sceneryPickable(s: Pick<EditState, 'appMode' | 'sceneryTool' | 'creationMode' | 'selectedTrackDef'>): boolean {
  return s.appMode === 'Edit' && s.sceneryTool === null && s.creationMode === null && s.selectedTrackDef === null;
}
