// The sidebar's lists: locomotives (as driving cards), trains, turnouts, blocks and sensors, each
// read from the mirror; a card selects its entity and hovers it in the view. A list draws only the
// cards in sight, and a card renders again only when what it shows changed.
import { memo, useEffect, useMemo, useState } from 'react';
import { Trans, useTranslation } from 'react-i18next';
import { useShallow } from 'zustand/react/shallow';

import { BlockIcon, SensorIcon, SwitchIcon, TrainIcon } from '../../kit/icons';
import { VirtualList } from '../../kit/VirtualList';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import type { Translate } from '../../state/errors';
import { useMirror } from '../../state/mirror';
import { locomotivesOf, overhangWarning, trainSummary, type LocomotiveLike, type TrainLike } from '../../state/trainHelpers';
import { formatRoadSpeed, lengthUnit, roadSpeedLabel, roadSpeedUnit } from '../../state/units';
import type { CatalogueCache } from '../AppServices';
import { classes, useCardSelection } from './cards';
import { LocoCard, type LocomotiveView } from './LocoCard';

const byId = (a: { id: number }, b: { id: number }) => a.id - b.id;
const idOf = (entity: { id: number }) => entity.id;

export function LocomotiveList({ setSpeed, setStatus }: { setSpeed: (id: number, speed: number) => void; setStatus: (id: number, status: unknown) => void }) {
  const { t } = useTranslation();
  const locomotives = useMirror((m) => m.locomotives.entities) as unknown as Record<string, LocomotiveView>;
  const list = useMemo(() => Object.values(locomotives ?? {}).sort(byId), [locomotives]);
  if (list.length === 0) return <div className="sidebar-empty">{t('locomotive.none_found')}</div>;
  return (
    <VirtualList
      className="card-list"
      items={list}
      itemKey={idOf}
      estimate={96}
      renderItem={(loco) => <LocoCard loco={loco} setSpeed={setSpeed} setStatus={setStatus} />}
    />
  );
}

interface TrainEntry extends TrainLike {
  name?: string;
}

export interface LimitCause {
  type: 'Limit';
  source: { type: string; id: number };
  ahead: boolean;
}

export interface AutoSpeed {
  speed: number | null;
  cruise: number | null;
  cause?: { type: string } | LimitCause;
}

/** A comparison in the page's language; a tag the engine does not know ("C") falls back to its own. */
export function textCollator(language: string): Intl.Collator {
  try {
    return new Intl.Collator(language);
  } catch {
    return new Intl.Collator();
  }
}

const statusName = (status: unknown) => (typeof status === 'object' && status !== null ? Object.keys(status)[0] : status);

export function TrainList() {
  const { t, i18n } = useTranslation();
  const trains = useMirror((m) => m.trains.entities) as unknown as Record<string, TrainEntry>;
  const appMode = useEditState((s) => s.appMode);
  const execMode = useEditState((s) => s.execMode);
  const list = useMemo(() => {
    const collator = textCollator(i18n.language);
    return Object.values(trains ?? {}).sort((a, b) => collator.compare(a.name ?? '', b.name ?? ''));
  }, [trains, i18n.language]);
  if (list.length === 0) return <div className="sidebar-empty">{t('train.empty')}</div>;
  const mixed = list.some((train) => (train.composition ?? []).length > 1);
  return (
    <div className="card-list">
      <div className="sidebar-help">{t('train.list_help')}</div>
      {appMode === 'Manual' && execMode === 'Normal' && mixed ? <div className="sidebar-warning">{t('train.manual_hardware_warning')}</div> : null}
      <VirtualList className="card-list" items={list} itemKey={idOf} estimate={64} renderItem={(train) => <TrainCard train={train} />} />
    </div>
  );
}

/** The locomotives of a train by id, each the mirror's own object: unchanged while they are. */
function useTrainLocomotives(train: TrainEntry): Record<string, LocomotiveLike> {
  return useMirror(
    useShallow((m) => {
      const table: Record<string, LocomotiveLike> = {};
      for (const { id } of locomotivesOf(train)) {
        const loco = m.locomotives.entities[String(id)] as unknown as LocomotiveLike | undefined;
        if (loco) table[String(id)] = loco;
      }
      return table;
    }),
  );
}

const TrainCard = memo(function TrainCard({ train }: { train: TrainEntry }) {
  const { t, i18n } = useTranslation();
  const locomotives = useTrainLocomotives(train);
  const card = useCardSelection('train', train.id);
  const metadata = useEditState((s) => s.projectMetadata) as { unit?: unknown } | null;
  const offNetwork = statusName(train.status) === 'OffNetwork';
  return (
    <div
      className={classes('loco-card train-card', offNetwork && 'is-off-network', card.selected && 'selected', card.hovered && 'hovered')}
      data-testid={`train-card-${train.id}`}
      onClick={card.select}
      {...card.handlers}
    >
      <div className="loco-card__header">
        <TrainIcon size={16} />
        <div className="loco-card__title">
          <span className="loco-card__name">{train.name}</span>
          <span className="loco-card__train">
            {offNetwork ? t('train.off_network') : trainSummary(train, t as unknown as Translate, locomotives, lengthUnit(metadata?.unit), i18n.language)}
          </span>
        </div>
      </div>
      <LimitNote trainId={train.id} />
      {overhangWarning(train) ? <div className="sidebar-warning">{t('train.overhangs_block')}</div> : null}
    </div>
  );
});

const CLOSING_MS = 200;

/** Why the train runs slower than asked, when a limit is the cause; it lingers while it closes. */
function LimitNote({ trainId }: { trainId: number }) {
  const auto = useMirror((m) => (m.autoSpeeds as Record<string, AutoSpeed> | undefined)?.[String(trainId)]);
  const cause = auto?.cause?.type === 'Limit' ? (auto.cause as LimitCause) : null;
  const [shown, setShown] = useState<{ auto: AutoSpeed; cause: LimitCause } | null>(null);
  const [closing, setClosing] = useState(false);
  useEffect(() => {
    if (auto && cause) {
      setShown({ auto, cause });
      setClosing(false);
      return undefined;
    }
    setClosing(true);
    const timer = setTimeout(() => setShown(null), CLOSING_MS);
    return () => clearTimeout(timer);
  }, [auto, cause]);
  if (!shown) return null;
  return <LimitText auto={shown.auto} cause={shown.cause} closing={closing} />;
}

export function LimitText({ auto, cause, closing }: { auto: AutoSpeed; cause: LimitCause; closing: boolean }) {
  const store = useEditStore();
  const metadata = useEditState((s) => s.projectMetadata) as { speed_unit?: unknown; unit?: unknown; scale?: unknown } | null;
  const blocks = useMirror((m) => m.infra.blocks.entities) as unknown as Record<string, { name?: string }>;
  const unit = roadSpeedUnit(metadata?.speed_unit, metadata?.unit);
  const isBlock = cause.source.type === 'Block';
  const name = isBlock ? blocks?.[String(cause.source.id)]?.name || `#${cause.source.id}` : `T:${cause.source.id}`;
  const place = () => void store.getState().actions.setSelection({ type: isBlock ? 'block' : 'track', id: cause.source.id });
  return (
    <div className={classes('train-limit-note', closing && 'is-closing')}>
      <Trans
        i18nKey={limitNoteKey(cause)}
        values={{
          speed: formatRoadSpeed(auto.speed ?? 0, unit, metadata?.scale),
          asked: formatRoadSpeed(auto.cruise ?? 0, unit, metadata?.scale),
          unit: roadSpeedLabel(unit),
          name,
        }}
        components={{
          place: (
            <a
              href="#"
              onClick={(event) => {
                event.preventDefault();
                event.stopPropagation();
                place();
              }}
            />
          ),
        }}
      />
    </div>
  );
}

interface PlacedTrackEntry {
  id: number;
  definition: number;
  active_path_id?: number | null;
}

export function TurnoutList({ infra, switchToNextPath }: { infra: CatalogueCache | null; switchToNextPath: (id: number) => void }) {
  const { t } = useTranslation();
  const tracks = useMirror((m) => m.infra.tracks.entities) as unknown as Record<string, PlacedTrackEntry>;
  if (!infra) return <div className="sidebar-empty">{t('common.loading')}</div>;
  const turnouts = Object.values(tracks ?? {})
    .filter((track) => infra.definitions[String(track.definition)]?.track_type === 'Turnout')
    .sort(byId);
  if (turnouts.length === 0) return <div className="sidebar-empty">{t('switch.none_found')}</div>;
  return (
    <VirtualList
      className="card-list"
      items={turnouts}
      itemKey={idOf}
      estimate={40}
      renderItem={(track) => (
        <TurnoutCard track={track} piece={infra.definitions[String(track.definition)] as TurnoutPiece | undefined} switchToNextPath={switchToNextPath} />
      )}
    />
  );
}

interface TurnoutPiece {
  label?: string;
  reference?: string;
}

const TurnoutCard = memo(function TurnoutCard({ track, piece, switchToNextPath }: { track: PlacedTrackEntry; piece: TurnoutPiece | undefined; switchToNextPath: (id: number) => void }) {
  const { t } = useTranslation();
  const card = useCardSelection('track', track.id);
  return (
    <div className={classes('switch-card', `id-${track.id}`, card.selected && 'selected', card.hovered && 'hovered')} onClick={card.select} {...card.handlers}>
      <SwitchIcon size={16} />
      <span className="card-title">#{track.id}</span>
      <span className="card-badge">
        {t('common.network.path')} {track.active_path_id ?? ''}
      </span>
      <span className="card-detail">{[piece?.label, piece?.reference].filter(Boolean).join(' — ')}</span>
      <button
        type="button"
        className="vli-btn"
        onClick={(event) => {
          event.stopPropagation();
          switchToNextPath(track.id);
        }}
      >
        {t('switch.next_state')}
      </button>
    </div>
  );
});

interface BlockEntry {
  id: number;
  name?: string;
  occupied?: boolean;
  reserved_by?: number | null;
}

export function BlockList() {
  const { t } = useTranslation();
  const blocks = useMirror((m) => m.infra.blocks.entities) as unknown as Record<string, BlockEntry>;
  const list = useMemo(() => Object.values(blocks ?? {}).sort(byId), [blocks]);
  if (list.length === 0) return <div className="sidebar-empty">{t('block.none_found')}</div>;
  return <VirtualList className="card-list" items={list} itemKey={idOf} estimate={36} renderItem={(block) => <BlockCard block={block} />} />;
}

/** Who holds a reservation: the train, else a locomotive of that id, else its number. */
export function reserverName(
  id: number | null | undefined,
  trains: Record<string, { name?: string }>,
  locomotives: Record<string, { name?: string }>,
): string | null {
  if (id === null || id === undefined) return null;
  const train = trains[String(id)];
  if (train?.name) return train.name;
  const loco = locomotives[String(id)];
  if (loco) return loco.name || `Loco #${id}`;
  return `Loco #${id}`;
}

const BlockCard = memo(function BlockCard({ block }: { block: BlockEntry }) {
  const { t } = useTranslation();
  const reserver = useMirror((m) =>
    reserverName(
      block.reserved_by,
      m.trains.entities as unknown as Record<string, { name?: string }>,
      m.locomotives.entities as unknown as Record<string, { name?: string }>,
    ),
  );
  const card = useCardSelection('block', block.id);
  const state = block.occupied ? 'occupied' : reserver !== null ? 'reserved' : 'free';
  return (
    <div className={classes('block-card', state, card.selected && 'selected', card.hovered && 'hovered')} onClick={card.select} {...card.handlers}>
      <BlockIcon size={16} />
      <span className="card-title">{block.name || t('block.default_name', { id: block.id })}</span>
      <span className="card-badge">{t(`block.${state}`)}</span>
      {reserver !== null && state === 'reserved' ? <span className="card-detail">{t('block.reserved_for', { name: reserver })}</span> : null}
    </div>
  );
});

interface SensorEntry {
  id: number;
  state?: boolean;
  block_id?: number | null;
}

export function SensorList() {
  const { t } = useTranslation();
  const sensors = useMirror((m) => m.infra.sensors.entities) as unknown as Record<string, SensorEntry>;
  const list = useMemo(() => Object.values(sensors ?? {}).sort(byId), [sensors]);
  if (list.length === 0) return <div className="sidebar-empty">{t('sensor.none_found')}</div>;
  return <VirtualList className="card-list" items={list} itemKey={idOf} estimate={36} renderItem={(sensor) => <SensorCard sensor={sensor} />} />;
}

const SensorCard = memo(function SensorCard({ sensor }: { sensor: SensorEntry }) {
  const { t } = useTranslation();
  const store = useEditStore();
  const card = useCardSelection('sensor', sensor.id);
  const editing = useEditState((s) => s.editingSensorId === sensor.id);
  const occupied = sensor.state === true;
  const blockId = sensor.block_id;
  const blockName = useMirror((m) =>
    blockId === null || blockId === undefined ? undefined : (m.infra.blocks.entities[String(blockId)] as { name?: string } | undefined)?.name,
  );
  const block = blockId === null || blockId === undefined ? t('sensor.unassigned') : blockName || `#${blockId}`;
  const toggle = (event: { stopPropagation(): void }) => {
    event.stopPropagation();
    if (store.getState().creationMode !== null) return;
    invoke('toggle_sensor', { id: sensor.id }).catch((failure: unknown) => console.error('Failed to toggle the sensor:', failure));
  };
  return (
    <div
      className={classes('sensor-card', occupied ? 'occupied' : 'clear', (card.selected || editing) && 'selected', card.hovered && 'hovered')}
      onClick={card.select}
      {...card.handlers}
    >
      <span className="sensor-card__icon" role="button" tabIndex={-1} title={t('sensor.click_to_toggle')} onClick={toggle}>
        <SensorIcon size={16} />
      </span>
      <span className="card-title">
        {t('sidebar.sensor')} #{sensor.id}
      </span>
      <span className="card-detail">{block}</span>
      <span className="card-badge" role="button" tabIndex={-1} title={t('sensor.click_to_toggle')} onClick={toggle}>
        {occupied ? t('sensor.occupied') : t('sensor.clear')}
      </span>
    </div>
  );
});

/** The reasons the limit note names a place: the keys its texts are looked up by. */
export function limitNoteKey(cause: LimitCause): string {
  return `train.auto_speed.explain_limit_${cause.source.type.toLowerCase()}_${cause.ahead ? 'ahead' : 'under'}`;
}
