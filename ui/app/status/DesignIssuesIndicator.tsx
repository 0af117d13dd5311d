// The count of design issues in the status bar; its list selects the tracks of the issue clicked.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { usePressOutside } from '../../kit/usePressOutside';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import type { Translate } from '../../state/errors';
import { lengthUnit } from '../../state/units';
import { issueKey, issueTracks, type DesignIssue } from '../../view/design/designChecks';
import { WarningTriangle } from '../../view/design/DesignWarnings';
import { issueText } from '../../view/design/issueText';

export function DesignIssuesIndicator({ issues, shown }: { issues: DesignIssue[]; shown: boolean }) {
  const { t, i18n } = useTranslation();
  const store = useEditStore();
  const metadata = useEditState((s) => s.projectMetadata) as { unit?: unknown } | null;
  const [open, setOpen] = useState(false);
  const item = useRef<HTMLSpanElement>(null);
  const visible = shown && issues.length > 0;
  useEffect(() => {
    if (!visible) setOpen(false);
  }, [visible]);
  usePressOutside(open, [item], () => setOpen(false));
  useEffect(() => {
    if (!open) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open]);
  if (!visible) return null;
  const unit = lengthUnit(metadata?.unit);
  const title = t('levels.issues', { count: issues.length });
  const select = async (issue: DesignIssue) => {
    const { actions } = store.getState();
    if (!(await actions.clearSelection())) return;
    await actions.setTrackSelection(issueTracks(issue));
  };
  return (
    <>
      <span className="status-divider" />
      <span ref={item} className="status-item elevation-status" data-testid="elevation-status">
        <button
          type="button"
          className="elevation-status-button"
          data-testid="elevation-status-button"
          aria-expanded={open}
          title={t('levels.issues_tt')}
          onClick={() => setOpen(!open)}
        >
          <WarningTriangle />
          <span>{title}</span>
        </button>
        {open ? (
          <div className="elevation-issues" role="dialog" aria-label={title} data-testid="elevation-issues">
            <div className="elevation-issues-title">{title}</div>
            <ul>
              {issues.map((issue, i) => (
                <li key={`${issueKey(issue)}#${i}`}>
                  <button type="button" onClick={() => void select(issue)}>
                    {issueText(issue, t as unknown as Translate, unit, i18n.language)}
                  </button>
                </li>
              ))}
            </ul>
          </div>
        ) : null}
      </span>
    </>
  );
}
