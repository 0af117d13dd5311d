// The application's log at the foot of the main view: the back end's history, then each new
// entry, filtered by severity, source and text. Only the rows in sight are drawn, so a long
// log scrolls as smoothly as a short one.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { ActivityIcon, ArrowDownIcon, CheckIcon, ChevronDownIcon, CloseIcon, TrashIcon } from '../../kit/icons';
import { useEscapeToClose, usePressOutside } from '../../kit/usePressOutside';
import { invoke } from '../../state/bridge';
import { resolveMessageParams, type Translate } from '../../state/errors';
import { useBackendEvent } from '../../state/events';
import {
  appendLive,
  columnWidth,
  distinctSources,
  filterEntries,
  loadLogPreferences,
  mergeHistory,
  rangeSelection,
  saveLogPreferences,
  severityTagClick,
  SEVERITIES,
  sourceTagClick,
  toggleSeverity,
  toggleSource,
  visibleWindow,
  type ColumnWidths,
  type LogEntry,
  type LogPreferences,
} from './logRules';

const ROW_HEIGHT = 24;

export function entryText(entry: LogEntry, t: Translate): string {
  if (entry.message !== undefined && entry.message !== null) return entry.message;
  return t(entry.key, resolveMessageParams(entry.params, t) ?? {});
}

function useLogEntries() {
  const [entries, setEntries] = useState<readonly LogEntry[]>([]);
  useBackendEvent<LogEntry>('log-message', (entry) => setEntries((list) => appendLive(list, entry)));
  useEffect(() => {
    let mounted = true;
    invoke<LogEntry[]>('get_log_history').then(
      (history) => {
        if (mounted && Array.isArray(history)) setEntries((list) => mergeHistory(list, history));
      },
      (failure: unknown) => console.error('Failed to load the log history:', failure),
    );
    return () => {
      mounted = false;
    };
  }, []);
  return [entries, setEntries] as const;
}

function SourceMenu({
  sources,
  selected,
  onChange,
}: {
  sources: string[];
  selected: string[] | null;
  onChange: (next: string[] | null) => void;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  usePressOutside(open, [box], () => setOpen(false));
  useEscapeToClose(open, button, () => setOpen(false));
  return (
    <div className="log-source-menu" ref={box}>
      <button ref={button} type="button" className="log-btn" aria-expanded={open} data-testid="log-source-menu" onClick={() => setOpen(!open)}>
        {t('logs.col_source')}
        {selected !== null ? <span className="log-badge">{selected.length}</span> : null}
        <ChevronDownIcon size={12} />
      </button>
      {open ? (
        <div className="log-source-list" role="menu">
          <div className="log-source-actions">
            <button type="button" className="log-btn" onClick={() => (onChange(null), setOpen(false))}>
              {t('common.show_all')}
            </button>
            <button type="button" className="log-btn" onClick={() => onChange([])}>
              {t('common.none')}
            </button>
          </div>
          {sources.length === 0 ? <div className="log-empty">{t('logs.no_logs')}</div> : null}
          {sources.map((source) => (
            <button
              key={source}
              type="button"
              role="menuitemcheckbox"
              aria-checked={selected === null || selected.includes(source)}
              className="log-source-item"
              onClick={() => onChange(toggleSource(selected, source, sources))}
            >
              <span className="log-source-check">{selected === null || selected.includes(source) ? <CheckIcon size={12} /> : null}</span>
              {source}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}

function useColumnResize(widths: ColumnWidths, onWidths: (w: ColumnWidths) => void) {
  return (column: keyof ColumnWidths) => (event: ReactMouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    const startX = event.clientX;
    const start = widths[column];
    document.body.classList.add('resizing-col');
    const onMove = (move: MouseEvent) => onWidths({ ...widths, [column]: columnWidth(start, move.clientX - startX) });
    const onUp = () => {
      document.body.classList.remove('resizing-col');
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
  };
}

export function LogPanel({ onClose }: { onClose?: () => void }) {
  const { t } = useTranslation();
  const [entries, setEntries] = useLogEntries();
  const [prefs, setPrefs] = useState<LogPreferences>(loadLogPreferences);
  const [search, setSearch] = useState('');
  const [selected, setSelected] = useState<ReadonlySet<number>>(new Set());
  const anchor = useRef(0);
  const scroller = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 400 });

  const update = useCallback((changes: Partial<LogPreferences>) => {
    setPrefs((current) => {
      const next = { ...current, ...changes };
      saveLogPreferences(next);
      return next;
    });
  }, []);

  const shown = useMemo(
    () => filterEntries(entries, { search, severities: prefs.severities, sources: prefs.sources }),
    [entries, search, prefs.severities, prefs.sources],
  );
  const sources = useMemo(() => distinctSources(entries), [entries]);

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return undefined;
    const measure = () => setView({ top: element.scrollTop, height: element.clientHeight });
    measure();
    const observer = typeof ResizeObserver !== 'undefined' ? new ResizeObserver(measure) : null;
    observer?.observe(element);
    return () => observer?.disconnect();
  }, []);

  useEffect(() => {
    const element = scroller.current;
    if (!prefs.autoscroll || !element) return;
    // A test's document has no scrolling.
    element.scrollTo?.({ top: element.scrollHeight, behavior: 'smooth' });
  }, [shown.length, prefs.autoscroll]);

  const { first, last } = visibleWindow(shown.length, view.top, view.height, ROW_HEIGHT);
  const columns = `${prefs.widths.time}px ${prefs.widths.severity}px ${prefs.widths.source}px minmax(0, 1fr)`;
  const resize = useColumnResize(prefs.widths, (widths) => update({ widths }));

  const selectRow = (event: ReactMouseEvent, index: number, entry: LogEntry) => {
    if (event.shiftKey) {
      setSelected(new Set(rangeSelection(shown, anchor.current, index)));
      return;
    }
    anchor.current = index;
    setSelected(new Set([entry.id]));
  };

  const allSeverities = prefs.severities.length === SEVERITIES.length;
  return (
    <div className="log-panel" data-testid="log-panel">
      <div className="log-header">
        <ActivityIcon size={14} />
        <span className="log-title">{t('logs.title')}</span>
        <span className="log-badge" data-testid="log-count">
          {shown.length}
        </span>
        <input
          className="log-search"
          type="search"
          value={search}
          placeholder={t('logs.search_placeholder')}
          aria-label={t('logs.search_placeholder')}
          onChange={(event) => setSearch(event.target.value)}
        />
        <div className="log-severities" role="group">
          <button type="button" className={allSeverities ? 'sev-btn all active' : 'sev-btn all'} data-testid="log-severity-all" onClick={() => update({ severities: [...SEVERITIES] })}>
            {t('logs.severity.all')}
          </button>
          {SEVERITIES.map((s) => {
            const on = prefs.severities.includes(s);
            return (
              <button
                key={s}
                type="button"
                className={`sev-btn ${s.toLowerCase()}${on ? ' active' : ''}`}
                aria-pressed={on}
                data-testid={`log-severity-${s.toLowerCase()}`}
                onClick={() => update({ severities: toggleSeverity(prefs.severities, s) })}
              >
                {t(`logs.severity.${s.toLowerCase()}`)}
              </button>
            );
          })}
        </div>
        <SourceMenu sources={sources} selected={prefs.sources} onChange={(next) => update({ sources: next })} />
        <button
          type="button"
          className={prefs.autoscroll ? 'log-btn log-icon-btn active' : 'log-btn log-icon-btn'}
          title={t('logs.auto_scroll')}
          aria-label={t('logs.auto_scroll')}
          aria-pressed={prefs.autoscroll}
          onClick={() => update({ autoscroll: !prefs.autoscroll })}
        >
          <ArrowDownIcon size={14} />
        </button>
        <button
          type="button"
          className="log-btn log-icon-btn"
          title={t('logs.clear')}
          aria-label={t('logs.clear')}
          data-testid="log-clear"
          onClick={() => {
            setEntries([]);
            setSelected(new Set());
          }}
        >
          <TrashIcon size={14} />
        </button>
        {onClose ? (
          <button type="button" className="log-btn log-icon-btn" title={t('common.close')} aria-label={t('common.close')} data-testid="log-close" onClick={onClose}>
            <CloseIcon size={14} />
          </button>
        ) : null}
      </div>
      <div className="log-columns" style={{ gridTemplateColumns: columns }}>
        {(['time', 'severity', 'source'] as const).map((column) => (
          <div key={column} className="log-column">
            {t(`logs.col_${column}`)}
            <span className="log-col-resizer" onMouseDown={resize(column)} />
          </div>
        ))}
        <div className="log-column">{t('logs.col_message')}</div>
      </div>
      <div
        className="log-table"
        ref={scroller}
        data-testid="log-table"
        onScroll={(event) => setView({ top: event.currentTarget.scrollTop, height: event.currentTarget.clientHeight })}
      >
        {shown.length === 0 ? (
          <div className="log-row log-row--empty">{t('logs.no_logs')}</div>
        ) : (
          <div style={{ height: shown.length * ROW_HEIGHT, position: 'relative' }}>
            {shown.slice(first, last).map((entry, offset) => {
              const index = first + offset;
              const text = entryText(entry, t as unknown as Translate);
              const severity = entry.severity.toLowerCase();
              return (
                <div
                  key={entry.id}
                  className={`log-row ${severity}${selected.has(entry.id) ? ' selected' : ''}`}
                  data-testid="log-row"
                  data-severity={entry.severity}
                  style={{ top: index * ROW_HEIGHT, height: ROW_HEIGHT, gridTemplateColumns: columns }}
                  onMouseDown={(event) => event.shiftKey && event.preventDefault()}
                  onClick={(event) => selectRow(event, index, entry)}
                >
                  <span className="log-cell log-time">{entry.timestamp}</span>
                  <span className="log-cell">
                    <button
                      type="button"
                      className={`log-sev-tag ${severity}`}
                      tabIndex={-1}
                      onClick={(event) => {
                        event.stopPropagation();
                        update({ severities: severityTagClick(entry.severity, event.shiftKey) });
                      }}
                    >
                      {t(`logs.severity.${severity}`).toUpperCase()}
                    </button>
                  </span>
                  <span className="log-cell">
                    <button
                      type="button"
                      className="log-source-tag"
                      tabIndex={-1}
                      onClick={(event) => {
                        event.stopPropagation();
                        update({ sources: sourceTagClick(entry.source, event.shiftKey) });
                      }}
                    >
                      {entry.source}
                    </button>
                  </span>
                  <span className="log-cell log-message" title={text}>
                    {entry.message !== undefined && entry.message !== null ? <span className="log-raw">{t('logs.raw_badge')}</span> : null}
                    {text}
                  </span>
                </div>
              );
            })}
          </div>
        )}
      </div>
    </div>
  );
}
