// The command stations and the track power as the status bar, the sidebar and the view show them.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { PowerIcon } from '../../kit/icons';
import { useMirror } from '../../state/mirror';
import { invoke } from '../../state/bridge';
import type { Failure } from '../../state/errors';
import { powerAlert, stationItems, stationsOf, stationSymbol, trackPowerItems, type StationItem, type StationStatus } from './stations';

const STATUS_KEYS: Record<StationStatus, string> = {
  online: 'common.online',
  offline: 'common.offline',
  connecting: 'common.connecting',
  simulated: 'common.simulated',
};

export function useStatusText() {
  const { t } = useTranslation();
  return (status: StationStatus) => t(STATUS_KEYS[status]);
}

function useStations() {
  const hardware = useMirror((m) => m.hardware);
  const statuses = useMirror((m) => m.stationStatus);
  const powers = useMirror((m) => m.trackPower);
  return { stations: stationsOf(hardware), statuses, powers };
}

function Symbol({ status }: { status: StationStatus }) {
  const symbol = stationSymbol(status);
  const line = { fill: 'none', stroke: 'currentColor', strokeWidth: 1.8, strokeLinecap: 'round' as const };
  return (
    <svg width={12} height={12} viewBox="0 0 12 12" aria-hidden="true">
      {symbol === 'check' ? <path d="M3 6.2 5.2 8.4 9 4" {...line} strokeLinejoin="round" /> : null}
      {symbol === 'cross' ? <path d="M4 4 8 8M8 4 4 8" {...line} /> : null}
      {symbol === 'dots'
        ? [3, 6, 9].map((x) => <circle key={x} cx={x} cy={6} r={1.1} fill="currentColor" />)
        : null}
    </svg>
  );
}

export function StationDot({ status, label }: { status: StationStatus; label: string }) {
  return (
    <span
      className={`station-dot station-dot--${status}`}
      data-testid="station-dot"
      data-status={status}
      data-symbol={stationSymbol(status)}
      role="img"
      aria-label={label}
      title={label}
    >
      <Symbol status={status} />
    </span>
  );
}

function Divider() {
  return <span className="status-divider" />;
}

export function StationStatusItems({ execMode }: { execMode: unknown }) {
  const { t } = useTranslation();
  const statusText = useStatusText();
  const { stations, statuses } = useStations();
  const items = stationItems(execMode, stations, statuses);
  const tooltip = (s: StationItem) =>
    execMode === 'Simulation'
      ? t('overview.stations_simulated_tooltip')
      : t('overview.station_tooltip', { name: s.name, kind: s.kind, where: s.where, status: statusText(s.status) });

  if (items.layout === 'none') return null;
  if (items.layout === 'each') {
    return (
      <>
        {items.stations.map((s, i) => (
          <span key={s.id} className="status-group">
            {i > 0 ? <Divider /> : null}
            <span className="status-item" data-testid={`station-status-${s.id}`} data-assist="station-status" title={tooltip(s)}>
              <span className="label">{t('overview.station_label', { name: s.name })}</span>
              <StationDot status={s.status} label={statusText(s.status)} />
              <span className={`value station-status-value station-status-value--${s.status}`}>{statusText(s.status)}</span>
            </span>
          </span>
        ))}
      </>
    );
  }
  return (
    <span className="status-item" data-testid="station-status-summary" data-assist="station-status">
      <span className="label">{t('overview.stations')}</span>
      {items.stations.map((s) => (
        <StationDot key={s.id} status={s.status} label={tooltip(s)} />
      ))}
      <span className="value">
        {items.simulated ? t('common.simulated') : t('overview.stations_online', { online: items.online, total: items.total })}
      </span>
    </span>
  );
}

export function TrackPowerItems({ execMode }: { execMode: unknown }) {
  const { t } = useTranslation();
  const { stations, powers } = useStations();
  const items = trackPowerItems(execMode, stations, powers);
  if (items.length === 0) return null;
  return (
    <>
      <Divider />
      {items.map((item) => (
        <span key={item.id} className="status-item" data-testid={`track-power-${item.id}`} data-power={item.power}>
          <span className="label">{t('overview.track_power_label', { name: item.name })}</span>
          <span className={`value track-power-value ${item.power}`}>{t(`overview.track_power.${item.power}`).toUpperCase()}</span>
        </span>
      ))}
    </>
  );
}

/** The alert over the view when a station cut the track power, with the button that restores it. */
export function TrackPowerAlert({ execMode, onError }: { execMode: unknown; onError: (failure: Failure) => void }) {
  const { t } = useTranslation();
  const { stations, powers } = useStations();
  const [sending, setSending] = useState(false);
  const alert = powerAlert(execMode, stations, powers);
  if (!alert) return null;
  const restore = () => {
    setSending(true);
    invoke('set_track_power', { on: true })
      .catch((failure: unknown) => {
        console.error('Failed to power the tracks', failure);
        onError(failure);
      })
      .finally(() => setSending(false));
  };
  return (
    <div role="alert" className={`track-power-alert ${alert.power}`} data-testid="track-power-alert" data-power={alert.power}>
      <PowerIcon size={18} color="currentColor" />
      <span className="track-power-alert__text">{t(`overview.track_power_alert.${alert.power}`, { name: alert.name })}</span>
      <button type="button" className="vli-btn vli-btn--primary" data-testid="track-power-restore" disabled={sending} onClick={restore}>
        {t('overview.track_power_alert.power_on')}
      </button>
    </div>
  );
}
