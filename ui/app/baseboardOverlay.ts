// The baseboard overlay and the baseboard editor go together: an outline is never edited unseen.
import { useCallback, useEffect } from 'react';

import { useBaseboardEditStore } from '../view/baseboard/baseboardEditStore';
import type { LabelOptions } from '../view/TrackCanvas';

/**
 * The label change handler to use: turning the overlay off ends the editing and the drawing,
 * and starting either while the overlay is off turns it on.
 */
export function useBaseboardOverlay(labels: LabelOptions, changeLabels: (next: LabelOptions) => void): (next: LabelOptions) => void {
  const editing = useBaseboardEditStore((s) => s.editing || s.drawing);
  useEffect(() => {
    if (editing && !labels.baseboard) changeLabels({ ...labels, baseboard: true });
  }, [editing, labels, changeLabels]);
  return useCallback(
    (next: LabelOptions) => {
      if (!next.baseboard) useBaseboardEditStore.getState().stopEditing();
      changeLabels(next);
    },
    [changeLabels],
  );
}
