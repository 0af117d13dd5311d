// What every sidebar card shares: a click selects its entity, the pointer over it hovers it, both
// only while no creation tool is active.
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import type { SelectionType } from '../../state/edit/editState';

export function useCardSelection(type: SelectionType, id: number) {
  const store = useEditStore();
  const selected = useEditState((s) => s.selection?.type === type && s.selection.id === id);
  const hovered = useEditState((s) => s.hoveredSelection?.type === type && s.hoveredSelection.id === id);
  const idle = () => store.getState().creationMode === null;
  return {
    selected,
    hovered,
    select: () => {
      if (idle()) void store.getState().actions.setSelection({ type, id });
    },
    handlers: {
      onMouseEnter: () => {
        if (idle()) store.getState().actions.setHoveredSelection({ type, id });
      },
      onMouseLeave: () => {
        if (!idle()) return;
        const { hoveredSelection, actions } = store.getState();
        if (hoveredSelection?.type === type && hoveredSelection.id === id) actions.setHoveredSelection(null);
      },
    },
  };
}

export const classes = (...names: (string | false | null | undefined)[]) => names.filter(Boolean).join(' ');
