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

/**
 * A click on the ground: a picked track is selected (toggled with Shift); nothing picked and no
 * Shift clears the selection unless a piece is being laid or a flexible track edited.
 */
export function clickOutcome(
  picked: number | null,
  shift: boolean,
  selected: readonly number[],
  { placing, flexEditing }: { placing: boolean; flexEditing: boolean },
): ClickOutcome {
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
