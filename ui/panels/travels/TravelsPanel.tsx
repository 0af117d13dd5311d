// The sidebar's travels: the queued requests, the active travels with their routes and the
// history, with their actions. The lists change only through the back end's updates.
import { memo, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppServices } from '../../app/AppServices';
import { useDialog } from '../../kit/DialogProvider';
import { ChevronDownIcon, ChevronRightIcon, ClockIcon, CloseIcon, PauseIcon, PlayIcon, RefreshIcon, TrashIcon } from '../../kit/icons';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import type { Translate } from '../../state/errors';
import { useMirror } from '../../state/mirror';
import { fieldsSelector } from '../../state/nameTables';
import { VirtualList } from '../../kit/VirtualList';
import { readBool, writeBool } from '../../state/storage';
import { blockName, cardActions, finishedNotice, formatTime, queuedNotice, routeLines, sideText, trainName, type BlockInfo, type Named, type Travel, type TravelRequest } from './travels';
import './travels.css';

const EMPTY = {};
const NONE: never[] = [];
const requestId = (request: TravelRequest) => request.id;
const entryKey = ([trainId]: [string, Travel]) => trainId;
const finishedKey = ({ travel, index }: { travel: Travel; index: number }) => `${travel.id}-${index}`;
const COLLAPSED_KEY = 'velmora-finished-travels-collapsed';
const LEGACY_COLLAPSED_KEY = 'quennet-finished-travels-collapsed';

interface RouteInfo {
  from: { block_id: number; side?: string | null };
  to: { block_id: number; side?: string | null };
}

// What the cards name of other entities, unchanged while their names (and the blocks' holders) are.
const trainNames = fieldsSelector<Named>((m) => m.trains.entities, ['name']);
const locomotiveNames = fieldsSelector<Named>((m) => m.locomotives.entities, ['name']);
const blockInfos = fieldsSelector<BlockInfo>((m) => m.infra.blocks.entities, ['id', 'name', 'reserved_by']);

function useNames() {
  const { t } = useTranslation();
  const tr = t as unknown as Translate;
  const trains = useMirror(trainNames);
  const locomotives = useMirror(locomotiveNames);
  const blocks = useMirror(blockInfos);
  return {
    tr,
    blocks,
    train: (id: number) => trainName(id, trains, locomotives, tr),
    block: (id: number | null | undefined) => blockName(id, blocks),
    end: (end: { block_id: number; side?: string | null }) => `${blockName(end.block_id, blocks)} (${sideText(end.side, tr)})`,
  };
}

export function TravelsPanel() {
  const { t } = useTranslation();
  const dialog = useDialog();
  const queued = useMirror((m) => m.travels.queued) as unknown as TravelRequest[];
  const active = useMirror((m) => m.travels.active.entities) as unknown as Record<string, Travel>;
  const finished = useMirror((m) => m.travels.finished) as unknown as Travel[];
  const appMode = useEditState((s) => s.appMode);
  const [collapsed, setCollapsed] = useState(() => readBool(COLLAPSED_KEY, false, LEGACY_COLLAPSED_KEY));
  const toggle = () => {
    writeBool(COLLAPSED_KEY, !collapsed);
    setCollapsed(!collapsed);
  };
  const activeList = useMemo(() => Object.entries(active ?? EMPTY) as [string, Travel][], [active]);
  const queuedList = Array.isArray(queued) ? queued : NONE;
  const finishedList = Array.isArray(finished) ? finished : NONE;
  // The history may hold one travel twice: a card is known by its place too.
  const finishedEntries = useMemo(() => finishedList.map((travel, index) => ({ travel, index })), [finishedList]);

  const cancelAll = async () => {
    const ok = await dialog.confirm({
      title: t('travel.cancel_all_dialog.title'),
      message: t('travel.cancel_all_dialog.message'),
      confirmLabel: t('travel.cancel_all_dialog.confirm'),
      cancelLabel: t('travel.cancel_all_dialog.keep'),
      tone: 'warning',
    });
    if (ok) invoke('cancel_all_travels').catch(() => undefined);
  };
  const clearHistory = async () => {
    const ok = await dialog.confirm({ title: t('travel.clear_history_dialog.title'), message: t('dialog.cannot_undo'), confirmLabel: t('travel.clear_history_dialog.confirm'), tone: 'danger' });
    if (ok) invoke('clear_travel_history').catch(() => undefined);
  };

  return (
    <div className="travels-panel" data-testid="travels-panel">
      {queuedList.length > 0 || activeList.length > 0 ? (
        <button type="button" className="vli-btn vli-btn--block travels-cancel-all" data-testid="travels-cancel-all" onClick={() => void cancelAll()}>
          {t('travel.cancel_all')}
        </button>
      ) : null}
      <h4 className="travels-heading">{t('travel.queued_requests')}</h4>
      {appMode !== 'Auto' && queuedList.length > 0 ? <div className="travels-notice travels-notice--danger">{t('travel.error.auto_mode_required')}</div> : null}
      {queuedList.length === 0 ? <div className="travels-empty">{t('travel.no_pending')}</div> : null}
      <VirtualList
        className="travels-list"
        items={queuedList}
        itemKey={requestId}
        estimate={120}
        renderItem={(request) => <QueuedCard request={request} active={active ?? EMPTY} />}
      />
      <h4 className="travels-heading">{t('travel.active_travels')}</h4>
      {activeList.length === 0 ? <div className="travels-empty">{t('travel.no_active')}</div> : null}
      <VirtualList
        className="travels-list"
        items={activeList}
        itemKey={entryKey}
        estimate={200}
        renderItem={([trainId, travel]) => <ActiveCard trainId={Number(trainId)} travel={travel} autoMode={appMode === 'Auto'} />}
      />
      <div className="travels-heading travels-heading--toggle">
        <button type="button" className="travels-heading__button" onClick={toggle} aria-expanded={!collapsed} title={collapsed ? t('common.expand') : t('common.collapse')}>
          {collapsed ? <ChevronRightIcon /> : <ChevronDownIcon />}
          <span>{t('travel.finished_travels')}</span>
        </button>
        {finishedList.length > 0 ? (
          <button type="button" className="vli-icon-btn vli-icon-btn--danger" aria-label={t('travel.clear_history')} title={t('travel.clear_history')} onClick={() => void clearHistory()}>
            <TrashIcon />
          </button>
        ) : null}
      </div>
      {!collapsed && finishedList.length === 0 ? <div className="travels-empty">{t('travel.no_finished')}</div> : null}
      {!collapsed ? (
        <VirtualList
          className="travels-list"
          items={finishedEntries}
          itemKey={finishedKey}
          estimate={110}
          renderItem={({ travel, index }) => <FinishedCard travel={travel} index={index} autoMode={appMode === 'Auto'} />}
        />
      ) : null}
    </div>
  );
}

function useHover(id: string) {
  const store = useEditStore();
  const hovered = useEditState((s) => s.hoveredSelection?.type === 'travelRequest' && s.hoveredSelection.id === id);
  return {
    hovered,
    handlers: {
      onMouseEnter: () => store.getState().actions.setHoveredSelection({ type: 'travelRequest', id }),
      onMouseLeave: () => store.getState().actions.setHoveredSelection(null),
    },
  };
}

function Card({ hoverId, className, testId, children }: { hoverId: string; className: string; testId: string; children: ReactNode }) {
  const { hovered, handlers } = useHover(hoverId);
  return (
    <div className={hovered ? `${className} is-hovered` : className} data-testid={testId} {...handlers}>
      {children}
    </div>
  );
}

const QueuedCard = memo(function QueuedCard({ request, active }: { request: TravelRequest; active: Record<string, Travel> }) {
  const { t } = useTranslation();
  const names = useNames();
  const dialog = useDialog();
  const { actions } = useAppServices();
  const train = names.train(request.locomotive_id);
  const from = Object.values(names.blocks).find((b) => b.reserved_by === request.locomotive_id);
  const cancel = async () => {
    const ok = await dialog.confirm({
      title: t('travel.cancel_dialog.title', { train }),
      message: t('travel.cancel_dialog.message_queued', { train, block: names.block(request.target_block_id) }),
      confirmLabel: t('travel.cancel_dialog.confirm'),
      cancelLabel: t('travel.cancel_dialog.keep'),
      tone: 'warning',
    });
    if (ok) void actions.dropTravel(request.id);
  };
  return (
    <Card hoverId={`queued-${request.id}`} className="travel-card is-queued" testId={`travel-queued-${request.id}`}>
      <div className="travel-card__head">
        <span className="travel-card__name">{train}</span>
        <button type="button" className="vli-btn travel-card__cancel" onClick={() => void cancel()}>
          {t('common.cancel')}
        </button>
      </div>
      <div className="travel-card__line">
        {t('travel.from')}: {from ? (from.name ?? `#${from.id}`) : t('block.unknown')} ({sideText(request.exit_side, names.tr)})
      </div>
      <div className="travel-card__line">
        {t('travel.to')}: {names.block(request.target_block_id)} ({sideText(request.target_side, names.tr)})
      </div>
      <Times items={[['travel.submitted_at', request.submitted_at]]} />
      <div className="travels-notice">{queuedNotice(request, active, names.blocks, names.tr)}</div>
    </Card>
  );
});

const ActiveCard = memo(function ActiveCard({ trainId, travel, autoMode }: { trainId: number; travel: Travel; autoMode: boolean }) {
  const { t } = useTranslation();
  const names = useNames();
  const dialog = useDialog();
  const { actions } = useAppServices();
  const routes = useMirror((m) => m.infra.routes.entities) as unknown as Record<string, RouteInfo>;
  const request = travel.original_request;
  const train = request ? names.train(request.locomotive_id) : t('locomotive.unknown');
  const can = cardActions('active', travel.paused === true, autoMode);
  const cancel = async () => {
    const ok = await dialog.confirm({
      title: t('travel.cancel_dialog.title', { train }),
      message: t('travel.cancel_dialog.message', { train, block: names.block(travel.to.block_id) }),
      confirmLabel: t('travel.cancel_dialog.confirm'),
      cancelLabel: t('travel.cancel_dialog.keep'),
      tone: 'warning',
    });
    if (ok) void actions.cancelTravel(trainId);
  };
  const lines = routeLines(travel, routes ?? EMPTY);
  return (
    <Card hoverId={`active-${trainId}`} className={travel.paused ? 'travel-card is-active is-paused' : 'travel-card is-active'} testId={`travel-active-${trainId}`}>
      <div className="travel-card__head">
        <span className="travel-card__name">{train}</span>
        {can.pause ? (
          <button type="button" className="vli-icon-btn" data-testid="travel-pause" aria-label={t('travel.pause')} title={t('travel.pause')} onClick={() => void actions.pauseTravel(trainId)}>
            <PauseIcon />
          </button>
        ) : null}
        {can.resume ? (
          <button
            type="button"
            className="vli-icon-btn"
            data-testid="travel-resume"
            disabled={!can.resumeEnabled}
            aria-label={t('travel.resume')}
            title={can.resumeEnabled ? t('travel.resume') : t('travel.error.auto_mode_required')}
            onClick={() => void actions.resumeTravel(trainId)}
          >
            <PlayIcon />
          </button>
        ) : null}
        <button type="button" className="vli-btn travel-card__cancel" data-testid="travel-cancel" onClick={() => void cancel()}>
          {t('common.cancel').toLocaleUpperCase()}
        </button>
      </div>
      <div className="travel-card__line">
        {t('travel.from')}: {names.end(travel.from)}
      </div>
      <div className="travel-card__line">
        {t('travel.to')}: {names.end(travel.to)}
      </div>
      <Times items={[['travel.submitted_at', request?.submitted_at], ['travel.started_at', travel.start_time]]} />
      {request ? (
        <div className="travel-card__request">
          <div className="travel-card__subhead">{t('travel.intent')}</div>
          <div className="travel-card__line">
            {t('travel.exit')}: {sideText(request.exit_side, names.tr)}
          </div>
          <div className="travel-card__line">
            {t('travel.target_side')}: {sideText(request.target_side, names.tr)}
          </div>
        </div>
      ) : null}
      {lines.length > 0 ? (
        <div className="travel-card__routes">
          <div className="travel-card__subhead">{t('travel.routes')}</div>
          <ol>
            {lines.map(({ index, route, current }) => (
              <li key={index} value={index + 1} className={current ? 'is-current' : undefined}>
                {names.end(route.from)} → {names.end(route.to)}
              </li>
            ))}
          </ol>
        </div>
      ) : null}
    </Card>
  );
});

const FinishedCard = memo(function FinishedCard({ travel, index, autoMode }: { travel: Travel; index: number; autoMode: boolean }) {
  const { t } = useTranslation();
  const names = useNames();
  const dialog = useDialog();
  const request = travel.original_request;
  const train = request ? names.train(request.locomotive_id) : t('locomotive.unknown');
  const can = cardActions('finished', false, autoMode);
  const notice = finishedNotice(travel, names.tr);
  const remove = async () => {
    const ok = await dialog.confirm({ title: t('travel.remove_finished.title'), message: t('dialog.cannot_undo'), confirmLabel: t('travel.remove_finished.confirm'), tone: 'danger' });
    if (ok) invoke('remove_finished_travel', { id: travel.id }).catch(() => undefined);
  };
  return (
    <Card hoverId={`history-${index}`} className="travel-card is-finished" testId={`travel-finished-${index}`}>
      <div className="travel-card__head">
        <span className="travel-card__name">{train}</span>
        {can.resubmit ? (
          <button
            type="button"
            className="vli-icon-btn"
            aria-label={t('travel.resubmit')}
            title={t('travel.resubmit')}
            onClick={() => invoke('resubmit_travel', { id: travel.id }).catch((failure: unknown) => console.error('Resubmit failed:', failure))}
          >
            <RefreshIcon />
          </button>
        ) : null}
        <button type="button" className="vli-icon-btn vli-icon-btn--danger" aria-label={t('common.remove')} title={t('common.remove')} onClick={() => void remove()}>
          <CloseIcon />
        </button>
      </div>
      <div className="travel-card__line">
        {t('travel.from')}: {names.end(travel.from)}
      </div>
      <div className="travel-card__line">
        {t('travel.to')}: {names.end(travel.to)}
      </div>
      <Times items={[['travel.submitted_at', request?.submitted_at], ['travel.started_at', travel.start_time], ['travel.ended_at', travel.end_time]]} />
      {notice ? <div className="travels-notice travels-notice--danger">{notice}</div> : null}
    </Card>
  );
});

/** The times of a card: on one line with icons when they fit its width, else as a grid. */
function Times({ items }: { items: [string, string | null | undefined][] }) {
  const { t, i18n } = useTranslation();
  const box = useRef<HTMLDivElement>(null);
  const [compact, setCompact] = useState(true);
  const now = new Date();
  const shown = items.map(([key, value]) => [key, formatTime(value, now, i18n.language)] as const).filter((entry): entry is readonly [string, string] => entry[1] !== null);
  useEffect(() => {
    const element = box.current;
    if (!element || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(() => {
      const line = element.querySelector('.travel-times__line') as HTMLElement | null;
      if (line) setCompact(line.scrollWidth <= element.clientWidth);
      else setCompact(element.clientWidth >= shown.length * 110);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [shown.length]);
  if (shown.length === 0) return null;
  return (
    <div ref={box} className="travel-times">
      {compact ? (
        <div className="travel-times__line">
          {shown.map(([key, value]) => (
            <span key={key} title={t(key)}>
              <ClockIcon size={11} /> {value}
            </span>
          ))}
        </div>
      ) : (
        <dl className="travel-times__grid">
          {shown.map(([key, value]) => (
            <div key={key}>
              <dt>{t(key)}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
      )}
    </div>
  );
}
