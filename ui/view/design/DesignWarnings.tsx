// The warning signs of the design issues, standing in the view where each problem is.
import { Html } from '../ViewHtml';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';

import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import type { Translate } from '../../state/errors';
import { useSuggestionStore } from '../../state/suggestions';
import { lengthUnit } from '../../state/units';
import { SCENE_PER_MM, ZLayers } from '../scene';
import { issueKey, issueTracks, type DesignIssue } from './designChecks';
import { issueText } from './issueText';
import { shapingTracks, shownSigns } from './warningSigns';

const swallow = (event: { stopPropagation(): void }) => event.stopPropagation();

export function WarningTriangle() {
  return (
    <svg width={18} height={16} viewBox="0 0 18 16" aria-hidden="true">
      <path d="M9 1 L17 15 L1 15 Z" fill="#f59e0b" stroke="#1f2937" strokeWidth={1.2} strokeLinejoin="round" />
      <path d="M9 5.5 V10" stroke="#1f2937" strokeWidth={1.8} strokeLinecap="round" />
      <circle cx={9} cy={12.6} r={1} fill="#1f2937" />
    </svg>
  );
}

export function DesignWarnings({ issues, visibleTrackIds }: { issues: DesignIssue[]; visibleTrackIds: Set<number> | null }) {
  const { t, i18n } = useTranslation();
  const store = useEditStore();
  const editing = useEditState((s) => s.appMode === 'Edit');
  const metadata = useEditState((s) => s.projectMetadata) as { unit?: unknown } | null;
  const editedId = useEditState((s) => s.pathEditingTrackId);
  const shapedId = useSuggestionStore((s) => s.shapingTrackId);
  const shown = useMemo(
    () => shownSigns(issues, visibleTrackIds, shapingTracks(shapedId, editedId)),
    [issues, visibleTrackIds, shapedId, editedId],
  );
  if (!editing) return null;
  const unit = lengthUnit(metadata?.unit);
  return (
    <group name="design-warnings">
      {shown.map(({ issue, dimmed }, i) => (
        <Html
          key={`${issueKey(issue)}#${i}`}
          position={[issue.at.x * SCENE_PER_MM, issue.at.y * SCENE_PER_MM, issue.at.z * SCENE_PER_MM + ZLayers.LABELS]}
          center
          zIndexRange={[12, 0]}
          pointerEvents={dimmed ? 'none' : 'auto'}
        >
          <div
            className="elevation-warning"
            data-testid="elevation-warning"
            // The sign of a track being shaped stays out of the way of the pointer bending it.
            title={dimmed ? undefined : issueText(issue, t as unknown as Translate, unit, i18n.language)}
            style={dimmed ? { opacity: 0.45, pointerEvents: 'none', lineHeight: 0 } : { cursor: 'pointer', lineHeight: 0 }}
            onPointerDown={swallow}
            onPointerUp={swallow}
            onDoubleClick={swallow}
            onClick={(event) => {
              event.stopPropagation();
              void store.getState().actions.setTrackSelection(issueTracks(issue));
            }}
          >
            <WarningTriangle />
          </div>
        </Html>
      ))}
    </group>
  );
}
