// The lines of the hint badge at the foot of the view: the keys of whatever the user is doing,
// chosen by the first state that matches.

export interface HintState {
  locoPositioning: boolean;
  editMode: boolean;
  creationMode: string | null;
  /** The kind of the chosen scenery preset, or a terrain brush. */
  sceneryTool: 'place' | 'outline' | 'polyline' | 'brush' | null;
  structuresSelected: boolean;
  sceneryCount: number;
  editingSceneryPoints: boolean;
  pieceChosen: boolean;
  shaping: boolean;
  typingRadius: boolean;
  candidates: number;
  query: string;
  pinned: boolean;
  hasAnchor: boolean;
  flexEditing: boolean;
  trackCount: number;
  sceneryShown: boolean;
  hasTerrainOrScenery: boolean;
}

export interface HintText {
  key: string;
  values?: Record<string, unknown>;
}

/** One line of the badge: its texts joined by " · ". */
export interface HintLine {
  parts: HintText[];
  /** Laid out invisibly, so that the badge keeps its size when the other pair shows. */
  hidden?: boolean;
}

const text = (key: string, values?: Record<string, unknown>): HintText => (values ? { key, values } : { key });
const line = (key: string, values?: Record<string, unknown>): HintLine => ({ parts: [text(key, values)] });

/** The platform's names of the Alt and command keys, for the hint texts. */
export function keyNames(platform: string): { alt: string; mod: string } {
  return /Mac/.test(platform) ? { alt: '⌥', mod: '⌘' } : { alt: 'Alt', mod: 'Ctrl' };
}

export function hintLines(s: HintState): HintLine[] {
  if (s.locoPositioning) return [line('locomotive.place_locomotive_hint')];
  if (s.editMode && s.sceneryTool === 'brush') return [line('terrain.hint.brush')];
  if (s.editMode && s.sceneryTool) return [line(`scenery.hint.${s.sceneryTool}`)];
  if (s.editMode && s.creationMode === null && s.structuresSelected) return [line('structure.hint_selected')];
  if (s.editMode && s.creationMode === null && s.editingSceneryPoints) return [line('scenery.hint.points')];
  if (s.editMode && s.creationMode === null && s.sceneryCount > 0) {
    return [{ parts: [text('scenery.selected_count', { count: s.sceneryCount }), text('scenery.hint.selected')] }];
  }
  if (s.editMode && s.pieceChosen && s.shaping) {
    const lines = [line('track.suggest.flexible_shape_tip')];
    if (s.candidates === 0 && s.query === '') return [...lines, line('track.suggest.flexible_shape_done_tip')];
    const typing = [line('track.suggest.flexible_radius_keys_tip'), line('track.suggest.flexible_radius_undo_tip')];
    const shaping = [line('track.suggest.flexible_shape_keys_tip'), line('track.suggest.flexible_radius_tip')];
    const [shown, other] = s.typingRadius ? [typing, shaping] : [shaping, typing];
    return [...lines, ...shown, ...other.map((l) => ({ ...l, hidden: true }))];
  }
  const suggestionsShown = s.hasAnchor && (s.query !== '' || (s.pinned && s.candidates > 0));
  if (s.pieceChosen && suggestionsShown) {
    return [line('track.suggest.keys_tip'), line('track.suggest.tab_tip'), line('track.suggest.release_tip')];
  }
  if (s.pieceChosen) return [line('track.snapping_bypass_tip'), line('track.placement_change_end_tip')];
  if (s.flexEditing) return [line('track.snapping_bypass_tip')];
  if (s.trackCount > 0) {
    return [{ parts: [text('track.selected_count', { count: s.trackCount }), text('track.selection_add_hint')] }, line('track.snapping_bypass_tip')];
  }
  if (s.editMode && s.creationMode === null) {
    return [line(s.sceneryShown && s.hasTerrainOrScenery ? 'track.selection_hint_scenery' : 'track.selection_hint')];
  }
  return [];
}
