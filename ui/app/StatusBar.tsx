// The foot of the main view: the mode, the stations and their track power, the counts, a newer
// release and the time.
import { useTranslation } from 'react-i18next';

import { UpdateIndicator } from '../dialogs/update/UpdateDialog';
import { Assistant } from './assistant/Assistant';
import type { AppMode, ExecMode } from '../state/edit/editState';
import { useMirror } from '../state/mirror';
import type { DesignIssue } from '../view/design/designChecks';
import { DesignIssuesIndicator } from './status/DesignIssuesIndicator';
import { StationStatusItems, TrackPowerItems } from './status/StationStatus';

const MODE_KEYS: Record<AppMode, string> = { Edit: 'overview.edit', Manual: 'overview.manual', Auto: 'overview.auto' };

function localTime(language: string): string {
  try {
    return new Date().toLocaleTimeString(language);
  } catch {
    return new Date().toLocaleTimeString();
  }
}

const count = (table: unknown) => (table && typeof table === 'object' ? Object.keys(table).length : 0);

export function StatusBar({ appMode, execMode, issues = [] }: { appMode: AppMode; execMode: ExecMode; issues?: DesignIssue[] }) {
  const { t, i18n } = useTranslation();
  const locos = useMirror((m) => count(m.locomotives.entities));
  const tracks = useMirror((m) => count(m.infra.tracks.entities));
  const blocks = useMirror((m) => count(m.infra.blocks.entities));
  const sensors = useMirror((m) => count(m.infra.sensors.entities));
  return (
    <footer className="main-footer status-bar" data-testid="status-bar">
      <Assistant />
      <span className="status-item">
        <span className="label">{t('overview.control')}</span>
        <span className={`mode-tag ${appMode.toLowerCase()}`} data-testid="mode-tag" data-mode={appMode}>
          {t(MODE_KEYS[appMode]).toUpperCase()}
        </span>
      </span>
      <span className="status-divider" />
      <StationStatusItems execMode={execMode} />
      <TrackPowerItems execMode={execMode} />
      <span className="status-divider" />
      <span className="status-item">
        <span className="label">{t('overview.locos')}</span> <span className="value">{locos}</span>
      </span>
      <span className="status-item">
        <span className="label">{t('overview.tracks')}</span>{' '}
        <span className="value" data-testid="track-count">
          {tracks}
        </span>
      </span>
      <span className="status-item">
        <span className="label">{t('overview.blocks')}</span> <span className="value">{blocks}</span>
      </span>
      <span className="status-item">
        <span className="label">{t('overview.sensors')}</span> <span className="value">{sensors}</span>
      </span>
      <DesignIssuesIndicator issues={issues} shown={appMode === 'Edit'} />
      <UpdateIndicator />
      <span className="status-spacer" />
      <span className="status-item status-time">{localTime(i18n.language)}</span>
    </footer>
  );
}
