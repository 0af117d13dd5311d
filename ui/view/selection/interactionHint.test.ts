import { describe, expect, it } from 'vitest';

import { hintLines, keyNames, type HintState } from './interactionHint';

const idle: HintState = {
  locoPositioning: false,
  editMode: true,
  creationMode: null,
  sceneryTool: null,
  structuresSelected: false,
  sceneryCount: 0,
  editingSceneryPoints: false,
  pieceChosen: false,
  shaping: false,
  typingRadius: false,
  candidates: 0,
  query: '',
  pinned: false,
  hasAnchor: false,
  flexEditing: false,
  trackCount: 0,
  sceneryShown: true,
  hasTerrainOrScenery: false,
};

const keysOf = (s: Partial<HintState>) => hintLines({ ...idle, ...s }).map((l) => `${l.hidden ? '(' : ''}${l.parts.map((p) => p.key).join(' · ')}${l.hidden ? ')' : ''}`);

describe('hintLines', () => {
  it.each([
    { state: { locoPositioning: true, pieceChosen: true }, lines: ['locomotive.place_locomotive_hint'] },
    { state: { sceneryTool: 'outline' as const }, lines: ['scenery.hint.outline'] },
    { state: { sceneryTool: 'brush' as const }, lines: ['terrain.hint.brush'] },
    { state: { sceneryCount: 2, trackCount: 1 }, lines: ['scenery.selected_count · scenery.hint.selected'] },
    {
      state: { pieceChosen: true, shaping: true, candidates: 3 },
      lines: [
        'track.suggest.flexible_shape_tip',
        'track.suggest.flexible_shape_keys_tip',
        'track.suggest.flexible_radius_tip',
        '(track.suggest.flexible_radius_keys_tip)',
        '(track.suggest.flexible_radius_undo_tip)',
      ],
    },
    { state: { pieceChosen: true, shaping: true }, lines: ['track.suggest.flexible_shape_tip', 'track.suggest.flexible_shape_done_tip'] },
    { state: { pieceChosen: true, hasAnchor: true, query: 'sl' }, lines: ['track.suggest.keys_tip', 'track.suggest.tab_tip', 'track.suggest.release_tip'] },
    { state: { pieceChosen: true, hasAnchor: true, candidates: 2 }, lines: ['track.snapping_bypass_tip', 'track.placement_change_end_tip'] },
    { state: { trackCount: 3 }, lines: ['track.selected_count · track.selection_add_hint', 'track.snapping_bypass_tip'] },
    { state: {}, lines: ['track.selection_hint'] },
    { state: { hasTerrainOrScenery: true }, lines: ['track.selection_hint_scenery'] },
    { state: { editMode: false }, lines: [] },
  ])('$state', ({ state, lines }) => {
    expect(keysOf(state)).toEqual(lines);
  });

  it('names the keys after the platform', () => {
    expect(keyNames('MacIntel')).toEqual({ alt: '⌥', mod: '⌘' });
    expect(keyNames('Linux x86_64')).toEqual({ alt: 'Alt', mod: 'Ctrl' });
  });
});
