// The pieces offered to continue the layout, floating over the view: each chip with its key, the
// way it turns, its name and reference and why it is offered. Hovering a chip makes it current,
// a click lays it.
import { useTranslation } from 'react-i18next';
import { useShallow } from 'zustand/react/shallow';

import { useEditState } from '../../state/edit/EditProvider';
import { listSettled, useSuggestionStore } from '../../state/suggestions';
import { FlexRadiusField } from '../flex/FlexRadiusField';
import type { Suggestion } from './suggestContinuations';
import './suggestionBar.css';

const APPLE = typeof navigator !== 'undefined' && /Mac/.test(navigator.platform || navigator.userAgent);
const ALT = APPLE ? '⌥' : 'Alt';

function turnSymbol(s: Suggestion): string {
  if (s.flexible) return '∿';
  if (s.turn === 'left') return '↰';
  if (s.turn === 'right') return '↱';
  if (s.turn === 'branch') return '⑂';
  return '↑';
}

export function TrackSuggestionBar() {
  const { t } = useTranslation();
  const laying = useEditState((s) => s.appMode === 'Edit' && s.selectedTrackDef !== null);
  const { anchor, candidates, index, pinned, query, shapingTrackId, settled } = useSuggestionStore(
    useShallow((s) => ({
      anchor: s.anchor,
      candidates: s.candidates,
      index: s.index,
      pinned: s.pinned,
      query: s.query,
      shapingTrackId: s.shapingTrackId,
      settled: listSettled(s),
    })),
  );
  const shaping = shapingTrackId !== null;
  // While the new end's list is worked out the bar stays, without chips to press.
  if (!laying || !anchor || (settled && candidates.length === 0 && query === '')) return null;
  const store = useSuggestionStore.getState;
  const faded = !pinned && query === '' && !shaping;
  return (
    <div
      className={`track-suggestion-bar${faded ? ' faded' : ''}`}
      role="toolbar"
      aria-label={t('track.suggest.title')}
      aria-busy={!settled}
      data-anchor={`${anchor.track}:${anchor.port}`}
      data-testid="track-suggestion-bar"
    >
      {query ? (
        <span className="track-suggestion-query">
          {query}
          <button type="button" title={t('track.suggest.clear_search')} aria-label={t('track.suggest.clear_search')} onClick={() => store().setQuery('')}>
            ×
          </button>
        </span>
      ) : (
        <span className="track-suggestion-title">{t('track.suggest.title')}</span>
      )}
      {shapingTrackId !== null ? (
        <FlexRadiusField
          key={shapingTrackId}
          variant="bar"
          onFinish={() => store().clear()}
          onLayNext={(track, path) => store().setLayWhenShaped({ track, path })}
        />
      ) : null}
      {settled && candidates.length === 0 ? <span className="track-suggestion-none">{t('track.suggest.no_match')}</span> : null}
      {(settled ? candidates : []).map((c, i) => (
        <button
          type="button"
          key={`${c.defId}-${c.ghostPortId}`}
          className={`track-suggestion${i === index ? ' chosen' : ''}`}
          aria-pressed={i === index}
          data-reference={c.reference}
          data-ghost-port={c.ghostPortId}
          data-flexible={c.flexible}
          title={c.flexible ? t('track.suggest.flexible_title') : `${c.label} · ${c.reference}`}
          onPointerEnter={() => store().select(i)}
          onClick={() => {
            store().select(i);
            store().place?.();
          }}
        >
          <kbd className="track-suggestion-key">
            {ALT} {i + 1}
          </kbd>
          <span className="track-suggestion-turn" aria-hidden="true">
            {turnSymbol(c)}
          </span>
          <span className="track-suggestion-label">{c.label}</span>
          <span className="track-suggestion-reference">{c.reference}</span>
          {c.warning ? (
            <span className="track-suggestion-reason warning">{t(`track.suggest.warning.${c.warning}`)}</span>
          ) : c.reason ? (
            <span className={`track-suggestion-reason ${c.reason}`}>{t(`track.suggest.reason.${c.reason}`)}</span>
          ) : null}
        </button>
      ))}
    </div>
  );
}
