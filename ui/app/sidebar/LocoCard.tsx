// The locomotive card: the main driving control. A gauge, a speed slider with a dead zone, the
// decoder's function buttons and a status button; it detaches into a floating window.
import { memo, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { useTranslation } from 'react-i18next';

import {
  AlertTriangleIcon,
  ChevronDownIcon,
  ChevronUpIcon,
  CloseIcon,
  DetachIcon,
  LocomotiveIcon,
  RefreshIcon,
  SquareIcon,
  TargetIcon,
  locoFunctionIcon,
} from '../../kit/icons';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { leadLocomotiveId, trainOfLocomotive, trainSummary, type TrainLike } from '../../state/trainHelpers';
import { formatLengthWithUnit, lengthUnit, locomotiveDisplaySpeed, roadSpeedLabel, roadSpeedUnit, speedUnitLabel, formatRoadSpeed, type SpeedUnit } from '../../state/units';
import { errorText, type Translate } from '../../state/errors';
import { classes, useCardSelection } from './cards';
import { bubbleLeft, pathLabel, shownStatus, sliderScale, sliderTarget, sliderToSpeed, speedToSlider, type SentSpeed, type ShownStatus } from './locoCard';
import { SpeedGauge } from './SpeedGauge';

export interface LocoFunction {
  f_num: number;
  label?: string;
  func_type?: string;
  icon?: string | null;
  show_number?: boolean;
}

export interface LocomotiveView {
  id: number;
  name?: string;
  max_speed?: number | null;
  scale?: unknown;
  speed?: number;
  target_speed?: number;
  status?: unknown;
  position?: { track_id: number; path_id: number; abscissa: number } | null;
  functions?: LocoFunction[];
  active_functions?: number[];
}

export interface LocoCardProps {
  loco: LocomotiveView;
  setSpeed: (id: number, speed: number) => void;
  setStatus: (id: number, status: unknown) => void;
  floating?: boolean;
  initiallyExpanded?: boolean;
  onExpandedChange?: (expanded: boolean) => void;
}

interface Shown {
  speed: number;
  target: number;
  targetSteps: number;
  max: number;
}

/** The speeds in the project's unit, worked out again whenever one of them changes. */
function useShownSpeeds(loco: LocomotiveView, target: number, unit: SpeedUnit): Shown {
  const [shown, setShown] = useState<Shown>({ speed: 0, target: 0, targetSteps: 0, max: 0 });
  const max = loco.max_speed || 200;
  useEffect(() => {
    let current = true;
    const speedLoco = { id: loco.id, scale: loco.scale, max_speed: loco.max_speed ?? null };
    void Promise.all([
      locomotiveDisplaySpeed(loco.speed ?? 0, unit, speedLoco, invoke),
      locomotiveDisplaySpeed(target, unit, speedLoco, invoke),
      locomotiveDisplaySpeed(target, 'SpeedSteps', speedLoco, invoke),
      locomotiveDisplaySpeed(max, unit, speedLoco, invoke),
    ]).then(([speed, shownTarget, targetSteps, shownMax]) => {
      if (current) setShown({ speed, target: shownTarget, targetSteps, max: shownMax });
    });
    return () => {
      current = false;
    };
  }, [loco.id, loco.scale, loco.max_speed, loco.speed, target, unit, max]);
  return shown;
}

// A card renders again only when what it shows changed: its locomotive, its train, and the few
// values of others it names; a list of hundreds of cards then follows one locomotive's change
// with one card.
export const LocoCard = memo(function LocoCard({ loco, setSpeed, setStatus, floating = false, initiallyExpanded = false, onExpandedChange }: LocoCardProps) {
  const { t, i18n } = useTranslation();
  const store = useEditStore();
  const card = useCardSelection('locomotive', loco.id);
  const detached = useMirror((m) => ((m.floating_locomotives ?? []) as { id: number }[]).some((f) => f.id === loco.id));
  const appMode = useEditState((s) => s.appMode);
  const assigning = useEditState((s) => s.assigningLocoId === loco.id);
  const metadata = useEditState((s) => s.projectMetadata) as { speed_unit?: SpeedUnit; unit?: unknown; scale?: unknown } | null;
  const train = useMirror((m) =>
    trainOfLocomotive((m.trains.entities ?? {}) as unknown as Record<string, TrainLike & { name?: string }>, loco.id),
  );
  const leadName = useMirror((m) => {
    const lead = train ? leadLocomotiveId(train) : null;
    return lead !== null && lead !== loco.id ? (m.locomotives.entities[String(lead)] as { name?: string } | undefined)?.name : undefined;
  });
  const hasActiveTravel = useMirror((m) => train !== null && Boolean(m.travels.active.entities?.[String(train.id)]));
  // Another throttle holds the locomotive: the card's speed and keys are what the program asked for.
  const notControlled = useMirror((m) => (m.uncontrolledLocomotives ?? []).some((l) => (l as { id?: number }).id === loco.id));
  const [expanded, setExpanded] = useState(initiallyExpanded);
  const [sent, setSent] = useState<SentSpeed | null>(null);
  const [held, setHeld] = useState(false);
  // Where the press that ends in the card's click began: a drag of the slider that is let go
  // over the card must not select it, and the press after it must.
  const pressedOnSlider = useRef(false);

  const target = sliderTarget(loco.target_speed, sent, held, loco);
  const drive = (speed: number) => {
    setSent({ speed, report: loco });
    setSpeed(loco.id, speed);
  };

  const unit: SpeedUnit = metadata?.speed_unit ?? 'Percent';
  const shown = useShownSpeeds(loco, target, unit);
  const status = shownStatus(loco.status, loco.speed, {
    targetSpeed: target,
    appMode,
    hasActiveTravel,
    beingAssigned: assigning,
  });

  if (!floating && detached) {
    return (
      <div className="loco-card detached-placeholder" title={t('locomotive.detached_message')}>
        <LocomotiveIcon size={16} />
        <span className="loco-card__name">{loco.name}</span>
        <span className="loco-card__note">{t('locomotive.detached_short')}</span>
        <button type="button" className="vli-btn" onClick={() => store.getState().actions.reattachLocomotive(loco.id)}>
          {t('common.reattach')}
        </button>
      </div>
    );
  }

  const toggleExpanded = () => {
    setExpanded(!expanded);
    onExpandedChange?.(!expanded);
  };
  const onStatusAction = () => statusAction(status, loco.id, assigning, store, drive, setStatus);
  const trainLine = trainLineText(train, loco.id, leadName, t as unknown as Translate, lengthUnit(metadata?.unit), i18n.language);

  return (
    <div
      className={classes(
        'loco-card',
        card.selected && 'selected',
        card.hovered && 'hovered',
        status.derailed && 'is-derailed',
        status.offNetwork && 'is-off-network',
        floating && 'is-floating',
      )}
      data-testid={`loco-card-${loco.id}`}
      onPointerDownCapture={(event) => {
        pressedOnSlider.current = event.target instanceof Element && event.target.closest('.loco-speed-slider') !== null;
      }}
      onClick={() => {
        if (!pressedOnSlider.current) card.select();
      }}
      {...card.handlers}
    >
      <div className="loco-card__header">
        <LocomotiveIcon size={16} />
        <div className="loco-card__title">
          <span className="loco-card__name">{loco.name}</span>
          {trainLine ? <span className="loco-card__train">{trainLine}</span> : null}
        </div>
        <span className={`loco-status ${status.className}`}>{status.isKey ? t(status.label, status.fallback ? { defaultValue: status.fallback } : {}) : status.label}</span>
        <StatusButton status={status} assigning={assigning} onClick={onStatusAction} />
        <button
          type="button"
          className="vli-icon-btn"
          aria-label={expanded ? t('common.collapse') : t('common.expand')}
          title={expanded ? t('common.collapse') : t('common.expand')}
          data-assist="loco-expand" data-assist-id={loco.id}
          onClick={(event) => {
            event.stopPropagation();
            toggleExpanded();
          }}
        >
          {expanded ? <ChevronUpIcon size={14} /> : <ChevronDownIcon size={14} />}
        </button>
        {!floating ? (
          <button
            type="button"
            className="vli-icon-btn"
            aria-label={t('common.detach')}
            title={t('common.detach')}
            onClick={(event) => {
              event.stopPropagation();
              store.getState().actions.detachLocomotive(loco.id);
            }}
          >
            <DetachIcon size={14} />
          </button>
        ) : null}
      </div>
      {status.derailed ? <div className="loco-card__alert" role="alert">{status.reason ?? t('locomotive.unknown')}</div> : null}
      {notControlled ? (
        <div className="loco-card__alert" role="status" data-testid={`loco-not-controlled-${loco.id}`}>
          {t('locomotive.not_controlled')}
        </div>
      ) : null}
      {expanded ? (
        <ExpandedBody loco={loco} status={status} shown={shown} unit={unit} metadata={metadata} />
      ) : (
        <SpeedGauge value={shown.speed} max={shown.max} unit={unitText(unit, t as unknown as Translate)} unitFirst={unit === 'SpeedSteps'} mini />
      )}
      <SpeedSlider
        loco={loco}
        target={target}
        disabled={status.derailed || appMode === 'Edit'}
        compact={!expanded}
        bubbleText={speedLine(shown, unit, target, metadata, t as unknown as Translate)}
        onHeldChange={setHeld}
        onChange={drive}
      />
      {expanded ? <FunctionButtons loco={loco} disabled={appMode === 'Edit'} /> : null}
    </div>
  );
});

const unitText = (unit: SpeedUnit, t: Translate) => speedUnitLabel(unit, t);

function statusAction(
  status: ShownStatus,
  id: number,
  assigning: boolean,
  store: ReturnType<typeof useEditStore>,
  drive: (speed: number) => void,
  setStatus: (id: number, status: unknown) => void,
) {
  if (status.action === 'assign' || status.action === 'cancel') {
    store.getState().actions.setAssigningLocoId(assigning ? null : id);
  } else if (status.action === 'stop') {
    drive(0);
  } else if (status.action === 'reset') {
    setStatus(id, 'Stopped');
  }
}

function StatusButton({ status, assigning, onClick }: { status: ShownStatus; assigning: boolean; onClick: () => void }) {
  const { t } = useTranslation();
  if (!status.action) return null;
  const label =
    status.action === 'stop'
      ? t('locomotive.stop')
      : status.action === 'reset'
        ? t('locomotive.reset')
        : status.action === 'cancel'
          ? t('common.cancel').toUpperCase()
          : t('locomotive.assign');
  const kind = status.action === 'stop' ? 'stop' : assigning ? 'active' : 'start';
  const Icon = status.action === 'stop' ? SquareIcon : status.action === 'reset' ? RefreshIcon : assigning ? CloseIcon : TargetIcon;
  return (
    <button
      type="button"
      className={`loco-btn-small ${kind}`}
      aria-label={label}
      title={label}
      data-testid="loco-status-button"
      onClick={(event) => {
        event.stopPropagation();
        onClick();
      }}
    >
      <Icon size={12} />
    </button>
  );
}

function trainLineText(
  train: (TrainLike & { name?: string }) | null,
  locoId: number,
  leadName: string | undefined,
  t: Translate,
  unit: ReturnType<typeof lengthUnit>,
  language: string,
): string | null {
  if (!train || (train.composition ?? []).length <= 1) return null;
  const lead = leadLocomotiveId(train);
  if (lead !== null && lead !== locoId) {
    const name = train.name || leadName || `#${train.id}`;
    return t('train.in_train', { name });
  }
  return trainSummary(train, t, null, unit, language);
}

function speedLine(shown: Shown, unit: SpeedUnit, target: number, metadata: { unit?: unknown; scale?: unknown; speed_unit?: unknown } | null, t: Translate): string {
  const label = unitText(unit, t);
  const value = Math.round(Math.abs(shown.target));
  if (unit === 'SpeedSteps') {
    const road = roadSpeedUnit(metadata?.speed_unit, metadata?.unit);
    return `${label} ${value} (${formatRoadSpeed(target, road, metadata?.scale)} ${roadSpeedLabel(road)})`;
  }
  return `${value} ${label} (${t('locomotive.unit_step', {})} ${Math.round(Math.abs(shown.targetSteps))})`;
}

function ExpandedBody({
  loco,
  status,
  shown,
  unit,
  metadata,
}: {
  loco: LocomotiveView;
  status: ShownStatus;
  shown: Shown;
  unit: SpeedUnit;
  metadata: { unit?: unknown; scale?: unknown; speed_unit?: unknown } | null;
}) {
  const { t, i18n } = useTranslation();
  const tracks = useMirror((m) => m.infra.tracks.entities) as unknown as Record<string, { definition: number }>;
  const definitions = useMirror((m) => m.infra.definitions);
  const paths = useMirror((m) => m.infra.paths);
  const ports = useMirror((m) => m.infra.ports);
  const position = loco.position;
  const label = position ? pathLabel(position, tracks ?? {}, { definitions, paths, ports } as Parameters<typeof pathLabel>[2]) : null;
  return (
    <>
      <SpeedGauge value={shown.speed} max={shown.max} unit={unitText(unit, t as unknown as Translate)} unitFirst={unit === 'SpeedSteps'} />
      {status.offNetwork || !position ? (
        <div className="loco-card__note">
          <AlertTriangleIcon size={14} /> {t('locomotive.off_network')}
        </div>
      ) : (
        <dl className="loco-card__network">
          <dt>{t('common.network.track_id')}</dt>
          <dd>{position.track_id}</dd>
          {label !== null ? (
            <>
              <dt>{t('common.network.path')}</dt>
              <dd>{label}</dd>
            </>
          ) : null}
          <dt>{t('common.network.pos')}</dt>
          <dd>{formatLengthWithUnit(position.abscissa, lengthUnit(metadata?.unit), i18n.language)}</dd>
        </dl>
      )}
      <div className="loco-card__speed-line">
        <span>{t('locomotive.speed_control')}</span> <span>{speedLine(shown, unit, loco.target_speed ?? 0, metadata, t as unknown as Translate)}</span>
      </div>
    </>
  );
}

function SpeedSlider({
  loco,
  target,
  disabled,
  compact,
  bubbleText,
  onHeldChange,
  onChange,
}: {
  loco: LocomotiveView;
  target: number;
  disabled: boolean;
  compact: boolean;
  bubbleText: string;
  onHeldChange: (held: boolean) => void;
  onChange: (speed: number) => void;
}) {
  const scale = sliderScale(loco.max_speed);
  const position = speedToSlider(target, scale);
  const [dragging, setDragging] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (!dragging) return undefined;
    const end = () => {
      setDragging(false);
      onHeldChange(false);
    };
    window.addEventListener('pointerup', end);
    window.addEventListener('pointercancel', end);
    return () => {
      window.removeEventListener('pointerup', end);
      window.removeEventListener('pointercancel', end);
    };
  }, [dragging]);
  const width = input.current?.getBoundingClientRect().width ?? 0;
  return (
    <div className="loco-speed-slider" data-assist="loco-speed" data-assist-id={loco.id}>
      {compact && dragging ? (
        <div className={classes('loco-speed-bubble', target === 0 && 'at-zero')} style={{ left: bubbleLeft(position, scale.K, width) }}>
          {bubbleText}
        </div>
      ) : null}
      <input
        ref={input}
        type="range"
        min={-scale.K}
        max={scale.K}
        step={1}
        value={position}
        disabled={disabled}
        data-testid={`loco-speed-${loco.id}`}
        onPointerDown={(event: ReactPointerEvent) => {
          setDragging(true);
          onHeldChange(true);
          event.stopPropagation();
        }}
        onClick={(event) => event.stopPropagation()}
        onChange={(event) => onChange(sliderToSpeed(Number(event.currentTarget.value), scale))}
        onDoubleClick={(event) => {
          event.stopPropagation();
          onChange(0);
        }}
      />
    </div>
  );
}

/** A key shows the model's state, so a refused switch leaves it as it was; the refusal is said under the keys. */
function FunctionButtons({ loco, disabled }: { loco: LocomotiveView; disabled: boolean }) {
  const { t } = useTranslation();
  const [refusal, setRefusal] = useState<string | null>(null);
  const functions = loco.functions ?? [];
  if (functions.length === 0) return <div className="loco-card__note">{t('locomotive.no_functions')}</div>;
  const send = (index: number, active: boolean) =>
    invoke('set_locomotive_function', { id: loco.id, index, active }).then(
      () => setRefusal(null),
      (failure: unknown) => setRefusal(errorText(failure as never, t as unknown as Translate)),
    );
  return (
    <>
      <div className="loco-functions" data-assist="loco-functions" data-assist-id={loco.id}>
        {functions.map((f) => (
          <FunctionButton key={f.f_num} locoId={loco.id} fn={f} active={(loco.active_functions ?? []).includes(f.f_num)} disabled={disabled} send={send} />
        ))}
      </div>
      {refusal !== null ? (
        <div className="loco-card__alert" role="alert" data-testid={`loco-function-refusal-${loco.id}`}>
          {refusal}
        </div>
      ) : null}
    </>
  );
}

interface FunctionButtonProps {
  locoId: number;
  fn: LocoFunction;
  active: boolean;
  disabled: boolean;
  send: (index: number, active: boolean) => void;
}

function FunctionButton({ locoId, fn, active, disabled, send }: FunctionButtonProps) {
  const Icon = locoFunctionIcon(fn.icon);
  const momentary = fn.func_type === 'Momentary';
  const held = useRef(false);
  const release = () => {
    if (!held.current) return;
    held.current = false;
    send(fn.f_num, false);
  };
  return (
    <button
      type="button"
      className={classes('loco-function', active && 'active')}
      disabled={disabled}
      data-testid={`loco-function-${locoId}-${fn.f_num}`}
      style={momentary ? { touchAction: 'none' } : undefined}
      onClick={(event) => {
        event.stopPropagation();
        if (!momentary && !disabled) send(fn.f_num, !active);
      }}
      onPointerDown={() => {
        if (!momentary || disabled) return;
        held.current = true;
        send(fn.f_num, true);
      }}
      onPointerUp={release}
      onPointerLeave={release}
    >
      {fn.show_number !== false ? <span className="loco-function__num">F{fn.f_num}</span> : null}
      <Icon size={fn.label ? 14 : 20} />
      {fn.label ? <span className="loco-function__label">{fn.label}</span> : null}
    </button>
  );
}
