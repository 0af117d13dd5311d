// The open of a project under way, over the view: which step it is at and a bar.
import { useTranslation } from 'react-i18next';

import { loadShare, useLoadProgress } from '../state/loadProgress';

export function LoadOverlay() {
  const { t } = useTranslation();
  const phase = useLoadProgress((s) => s.phase);
  if (phase === null) return null;
  const share = loadShare(phase);
  return (
    <div
      role="status"
      aria-live="polite"
      className="view-load-progress"
      style={{
        position: 'absolute',
        left: '50%',
        top: 16,
        transform: 'translateX(-50%)',
        zIndex: 30,
        minWidth: 240,
        padding: '10px 14px',
        borderRadius: 8,
        background: 'var(--bg-surface-raised)',
        color: 'var(--text-primary)',
        border: '1px solid var(--border-color)',
        fontFamily: 'var(--font-sans)',
        fontSize: 13,
        boxShadow: '0 4px 16px rgba(0, 0, 0, 0.25)',
        pointerEvents: 'none',
      }}
    >
      <div>{t(`project.opening_${phase}`)}</div>
      <div style={{ marginTop: 8, height: 4, borderRadius: 2, background: 'var(--divider)', overflow: 'hidden' }}>
        <div style={{ width: `${Math.round((share + 1 / 6) * 100)}%`, height: '100%', background: 'var(--accent-color)' }} />
      </div>
    </div>
  );
}
