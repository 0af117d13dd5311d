// When the pointer may pick or box-select tracks, and what a finished box or a click does to the
// selection. Pure, so that the view component only reads the state and calls the store.

export interface PickState {
  appMode: string;
  sceneryTool: string | null;
  creationMode: string | null;
  selectedTrackDef: unknown;
  pathEditingTrackId: number | null;
  /** A group move or gizmo drag runs. */
  dragging: boolean;
}

export function trackPickingAllowed(s: PickState): boolean {
  return (
    s.appMode === 'Edit' &&
    s.sceneryTool === null &&
    s.creationMode === null &&
    s.selectedTrackDef === null &&
    s.pathEditingTrackId === null &&
    !s.dragging
  );
}

export function boxSelectionAllowed(s: PickState): boolean {
  return s.appMode === 'Edit' && s.selectedTrackDef === null && s.sceneryTool === null && !s.dragging;
}

/** The selection after a box: what it enclosed is added to what was selected. */
export function unionSelection(selected: readonly number[], boxed: readonly number[]): number[] {
  return [...new Set([...selected, ...boxed])].sort((a, b) => a - b);
}

export type ClickOutcome = { kind: 'select'; ids: number[] } | { kind: 'clear' } | { kind: 'none' };

export interface ClickFlags {
  placing: boolean;
  flexEditing: boolean;
  /**
   * A block's ends or a sensor's stretch are being picked: a click that misses the tracks (or is
   * pressed just before the view moves under it) leaves the guide up for the next try.
   */
  pickingEnds?: boolean;
}

/**
 * A click on the ground: a picked track is selected (toggled with Shift); nothing picked and no
 * Shift clears the selection unless a piece is being laid, a flexible track edited or ends picked.
 */
export function clickOutcome(
  picked: number | null,
  shift: boolean,
  selected: readonly number[],
  { placing, flexEditing, pickingEnds = false }: ClickFlags,
): ClickOutcome {
  if (pickingEnds) return { kind: 'none' };
  if (picked !== null) {
    if (!shift) return { kind: 'select', ids: [picked] };
    return { kind: 'select', ids: selected.includes(picked) ? selected.filter((id) => id !== picked) : [...selected, picked] };
  }
  if (!shift && !placing && !flexEditing) return { kind: 'clear' };
  return { kind: 'none' };
}

/** Where the count badge goes: 14 px right of and below the pointer, turned back inside the canvas. */
export function badgePosition(
  pointer: { x: number; y: number },
  canvas: { width: number; height: number },
  badge = { width: 220, height: 36 },
): { x: number; y: number } {
  const x = pointer.x + 14 + badge.width > canvas.width ? pointer.x - 14 - badge.width : pointer.x + 14;
  const y = pointer.y + 14 + badge.height > canvas.height ? pointer.y - 14 - badge.height : pointer.y + 14;
  return { x: Math.max(0, x), y: Math.max(0, y) };
}

export type BoxKind = 'track' | 'scenery';

export interface BoxList {
  kind: BoxKind;
  ids: number[];
}

/**
 * Which of the box's two lists it selects, and what its badge says: the main list (scenery when
 * scenery is in hand, else tracks) unless it is empty and the other one, when there is one, has
 * some.
 */
export function boxResult(main: BoxList, fallback: BoxList | null): { chosen: BoxList; badge: { key: string; count: number } } {
  const countKey = (kind: BoxKind) => (kind === 'track' ? 'track.box_selection_count' : 'scenery.box_selection_count');
  if (main.ids.length === 0 && fallback) {
    if (fallback.ids.length > 0) return { chosen: fallback, badge: { key: countKey(fallback.kind), count: fallback.ids.length } };
    return { chosen: main, badge: { key: 'scenery.box_selection_empty', count: 0 } };
  }
  return { chosen: main, badge: { key: countKey(main.kind), count: main.ids.length } };
}

// Structures share the scenery pick under negative ids, −1, −2, ... in the order they are shown,
// so that one smallest-area rule settles between an object and a bridge over it.
export const structurePickId = (index: number) => -(index + 1);
export const isStructurePick = (id: number) => id < 0;

/** The shown structure a scenery pick names, if it is one. */
export function pickedStructure<T>(id: number, shown: readonly T[]): T | undefined {
  return isStructurePick(id) ? shown[-id - 1] : undefined;
}

/** The pick ids of the selected structures still shown. */
export function structurePickIds(selected: readonly { key: string }[], shown: readonly { key: string }[]): number[] {
  const keys = new Set(selected.map((s) => s.key));
  return shown.flatMap((s, i) => (keys.has(s.key) ? [structurePickId(i)] : []));
}

export interface GroundPicks {
  track: number | null;
  /** An object's id, or a structure's negative id. */
  scenery: number | null;
}

export type GroundClick<T> =
  | { kind: 'tracks'; ids: number[] }
  | { kind: 'structure'; item: T; toggle: boolean }
  | { kind: 'objects'; ids: number[] }
  | { kind: 'clear' }
  | { kind: 'none' };

/**
 * A click on the ground: a picked track first, then a picked structure, then a picked object,
 * each toggled with Shift; the objects' list is worked out here, a structure is toggled by the
 * store by its key.
 */
export function groundClick<T>(
  picks: GroundPicks,
  shift: boolean,
  selected: { tracks: readonly number[]; objects: readonly number[] },
  shown: readonly T[],
  flags: ClickFlags,
): GroundClick<T> {
  if (picks.track === null && picks.scenery !== null) {
    const id = picks.scenery;
    const structure = pickedStructure(id, shown);
    if (structure !== undefined) return { kind: 'structure', item: structure, toggle: shift };
    if (!isStructurePick(id)) {
      const ids = !shift ? [id] : selected.objects.includes(id) ? selected.objects.filter((x) => x !== id) : [...selected.objects, id];
      return { kind: 'objects', ids };
    }
  }
  const outcome = clickOutcome(picks.track, shift, selected.tracks, flags);
  return outcome.kind === 'select' ? { kind: 'tracks', ids: outcome.ids } : outcome;
}

/**
 * What a box over scenery selects: the selection holds objects or structures, never both, so
 * the structures it encloses when structures are in hand or it encloses no object, else its
 * objects.
 */
export function oneSceneryKind(ids: readonly number[], structuresInHand: boolean): number[] {
  const objects = ids.filter((id) => !isStructurePick(id));
  const structures = ids.filter(isStructurePick);
  return structures.length > 0 && (structuresInHand || objects.length === 0) ? structures : objects;
}

/** The structure selection after a box: the boxed ones added to those selected, once each by key. */
export function unionStructures<T extends { key: string }>(selected: readonly T[], boxed: readonly number[], shown: readonly T[]): T[] {
  const out = [...selected];
  for (const id of boxed) {
    const item = pickedStructure(id, shown);
    if (item && !out.some((x) => x.key === item.key)) out.push(item);
  }
  return out;
}
