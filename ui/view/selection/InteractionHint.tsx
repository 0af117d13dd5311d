// The badge at the foot of the view that tells the keys of what the user is doing.
import { useLayoutEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useShallow } from 'zustand/react/shallow';

import { useEditState } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { lengthUnit } from '../../state/units';
import { useFlexShapeStore } from '../../state/flexShape';
import { useSuggestionStore } from '../../state/suggestions';
import { hintLines, keyNames } from './interactionHint';
import './selection.css';

const KEYS = keyNames(typeof navigator === 'undefined' ? '' : navigator.platform || navigator.userAgent);

export function InteractionHint() {
  const { t } = useTranslation();
  const edit = useEditState(
    useShallow((s) => ({
      locoPositioning: s.isLocoPositioning,
      editMode: s.appMode === 'Edit',
      creationMode: s.creationMode,
      sceneryTool: s.sceneryTool === null ? null : s.sceneryTool.startsWith('terrain_') ? ('brush' as const) : ('place' as const),
      structuresSelected: s.selectedStructures.length > 0,
      sceneryCount: s.selectedSceneryIds.length,
      editingSceneryPoints: s.editingSceneryPointsId !== null,
      pieceChosen: s.selectedTrackDef !== null,
      flexEditing: s.pathEditingTrackId !== null,
      trackCount: s.selectedTrackIds.length,
      sceneryShown: s.isSceneryShown,
    })),
  );
  const suggestions = useSuggestionStore(
    useShallow((s) => ({
      shaping: s.shapingTrackId !== null,
      candidates: s.candidates.length,
      query: s.query,
      pinned: s.pinned,
      hasAnchor: s.anchor !== null,
    })),
  );
  const typingRadius = useFlexShapeStore((s) => s.typing);
  // The radius is typed in the project's length unit.
  const unit = useEditState((s) => lengthUnit((s.projectMetadata as { unit?: unknown } | null)?.unit));
  const hasTerrainOrScenery = useMirror((m) => {
    const scenery = m.scenery;
    return Boolean(scenery?.terrain) || Object.keys(scenery?.objects?.entities ?? {}).length > 0;
  });
  const lines = hintLines({ ...edit, ...suggestions, typingRadius, hasTerrainOrScenery });
  const badge = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const root = document.documentElement.style;
    if (!badge.current) {
      root.removeProperty('--interaction-hint-height');
      return undefined;
    }
    root.setProperty('--interaction-hint-height', `${badge.current.offsetHeight}px`);
    return () => {
      root.removeProperty('--interaction-hint-height');
    };
  });

  if (lines.length === 0) return null;
  const text = (line: (typeof lines)[number]) => line.parts.map((part) => t(part.key, { ...KEYS, unit, ...part.values })).join(' · ');
  // The pair not shown lies under the one shown, so that the badge keeps its size as they swap.
  const hidden = lines.filter((l) => l.hidden);
  const head = hidden.length > 0 ? lines.slice(0, lines.length - 2 * hidden.length) : lines;
  const alternative = hidden.length > 0 ? lines.slice(head.length, head.length + hidden.length) : [];
  return (
    <div ref={badge} className={`interaction-hint${lines.length > 1 ? ' several' : ''}`} data-testid="interaction-hint">
      {head.map((line, i) => (
        <div key={i} className="interaction-hint__line">
          {text(line)}
        </div>
      ))}
      {hidden.length > 0 ? (
        <div className="interaction-hint__stack">
          <div>
            {alternative.map((line, i) => (
              <div key={i} className="interaction-hint__line">
                {text(line)}
              </div>
            ))}
          </div>
          <div style={{ visibility: 'hidden' }} aria-hidden="true">
            {hidden.map((line, i) => (
              <div key={i} className="interaction-hint__line">
                {text(line)}
              </div>
            ))}
          </div>
        </div>
      ) : null}
    </div>
  );
}
