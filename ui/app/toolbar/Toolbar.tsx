// The header of the main view: modes, the voice command, the emergency stop, the project buttons, theme, view and
// display. Every button hands over to the main view or the edit context, except the emergency
// stop, which goes straight to the back end.
import { useTranslation } from 'react-i18next';

import {
  AlertTriangleIcon,
  ClipboardListIcon,
  FilePlusIcon,
  FitToScreenIcon,
  FolderOpenIcon,
  MessageHeartIcon,
  MoonIcon,
  PrinterIcon,
  SaveIcon,
  SettingsIcon,
  SunIcon,
} from '../../kit/icons';
import type { AppMode, ExecMode } from '../../state/edit/editState';
import type { LabelOptions } from '../../view/TrackCanvas';
import { VoiceCommandButton } from '../../dialogs/voice/VoiceCommandButton';
import { DisplayMenu } from './DisplayMenu';

export interface ToolbarProps {
  appMode: AppMode;
  onAppMode: (mode: AppMode) => void;
  execMode: ExecMode;
  onExecMode: (mode: ExecMode) => void;
  light: boolean;
  onToggleTheme: () => void;
  is3D: boolean;
  onToggle3D: (is3D: boolean) => void;
  labels: LabelOptions;
  onLabels: (labels: LabelOptions) => void;
  hasBaseboard: boolean;
  hasTerrain: boolean;
  sceneryShown?: boolean;
  onSceneryShown?: (shown: boolean) => void;
  onEmergencyStop: () => void;
  onFit: () => void;
  onNewProject: () => void;
  onOpenProject: () => void;
  onSaveProject: () => void;
  onProjectSettings: () => void;
  onBillOfMaterials: () => void;
  onPrintLayout: () => void;
  onFeedback: () => void;
}

interface Choice<V> {
  value: V;
  label: string;
  minWidth?: number;
  testId?: string;
  assist: string;
}

function ToggleGroup<V>({ title, value, choices, onChange }: { title: string; value: V; choices: Choice<V>[]; onChange: (value: V) => void }) {
  return (
    <div className="view-toggle" role="group" aria-label={title} title={title}>
      {choices.map((c) => (
        <button
          key={String(c.value)}
          type="button"
          className={c.value === value ? 'toggle-btn active' : 'toggle-btn'}
          aria-pressed={c.value === value}
          style={c.minWidth ? { minWidth: c.minWidth } : undefined}
          data-testid={c.testId}
          data-assist={c.assist}
          onClick={() => onChange(c.value)}
        >
          {c.label}
        </button>
      ))}
    </div>
  );
}

function IconButton({ label, onClick, assist, testId, children }: { label: string; onClick: () => void; assist?: string; testId?: string; children: React.ReactNode }) {
  return (
    <button type="button" className="header-icon-btn" title={label} aria-label={label} data-assist={assist} data-testid={testId} onClick={onClick}>
      {children}
    </button>
  );
}

export function Toolbar(props: ToolbarProps) {
  const { t } = useTranslation();
  const themeLabel = props.light ? t('common.dark_mode') : t('common.light_mode');
  return (
    <header className="main-header">
      <div className="header-group header-group--left">
        <ToggleGroup<AppMode>
          title={t('overview.control_authority')}
          value={props.appMode}
          onChange={props.onAppMode}
          choices={[
            { value: 'Edit', label: t('common.edit'), minWidth: 60, testId: 'edit-mode-button', assist: 'mode-edit' },
            { value: 'Manual', label: t('overview.manual'), minWidth: 80, testId: 'manual-mode-button', assist: 'mode-manual' },
            { value: 'Auto', label: t('overview.auto'), minWidth: 60, testId: 'auto-mode-button', assist: 'mode-auto' },
          ]}
        />
        <ToggleGroup<ExecMode>
          title={t('overview.target_system')}
          value={props.execMode}
          onChange={props.onExecMode}
          choices={[
            { value: 'Simulation', label: t('overview.simu'), testId: 'exec-simu-button', assist: 'exec-simu' },
            { value: 'Normal', label: t('overview.real'), testId: 'exec-real-button', assist: 'exec-real' },
          ]}
        />
        <VoiceCommandButton />
        <button type="button" className="emergency-stop-btn" title={t('safety.emergency_stop')} data-testid="emergency-stop" data-assist="emergency-stop" onClick={props.onEmergencyStop}>
          <AlertTriangleIcon size={16} color="currentColor" />
          <span className="header-label header-label--last">{t('safety.emergency_stop')}</span>
        </button>
        <div className="header-buttons">
          <IconButton label={t('overview.new_project_tt')} onClick={props.onNewProject}>
            <FilePlusIcon size={16} />
          </IconButton>
          <IconButton label={t('overview.open_project_tt')} onClick={props.onOpenProject}>
            <FolderOpenIcon size={16} />
          </IconButton>
          <IconButton label={t('overview.save_project_tt')} onClick={props.onSaveProject}>
            <SaveIcon size={16} />
          </IconButton>
          <IconButton label={t('overview.project_settings_tt')} assist="project-settings" onClick={props.onProjectSettings}>
            <SettingsIcon size={16} />
          </IconButton>
          <IconButton label={t('overview.bill_of_materials_tt')} testId="open-bill-of-materials" onClick={props.onBillOfMaterials}>
            <ClipboardListIcon size={16} color="var(--text-secondary)" />
          </IconButton>
          <IconButton label={t('overview.print_layout_tt')} testId="open-print-layout" onClick={props.onPrintLayout}>
            <PrinterIcon size={16} color="var(--text-secondary)" />
          </IconButton>
          <IconButton label={themeLabel} onClick={props.onToggleTheme}>
            {props.light ? <MoonIcon size={16} /> : <SunIcon size={16} />}
          </IconButton>
        </div>
      </div>
      <div className="header-group header-group--right">
        <div className="view-toggle" role="group">
          <button type="button" className={props.is3D ? 'toggle-btn' : 'toggle-btn active'} aria-pressed={!props.is3D} data-testid="toggle-2d" onClick={() => props.onToggle3D(false)}>
            2D
          </button>
          <button type="button" className={props.is3D ? 'toggle-btn active' : 'toggle-btn'} aria-pressed={props.is3D} data-testid="toggle-3d" onClick={() => props.onToggle3D(true)}>
            3D
          </button>
        </div>
        <button type="button" className="toggle-btn fit-btn" title={t('overview.fit_tt')} aria-label={t('overview.fit_tt')} data-testid="fit-to-contents" onClick={props.onFit}>
          <FitToScreenIcon size={16} />
        </button>
        <DisplayMenu
          options={props.labels}
          onChange={props.onLabels}
          hasBaseboard={props.hasBaseboard}
          hasTerrain={props.hasTerrain}
          {...(props.sceneryShown !== undefined && props.onSceneryShown ? { sceneryShown: props.sceneryShown, onSceneryShown: props.onSceneryShown } : {})}
        />
      </div>
      <button type="button" className="toggle-btn feedback-btn" title={t('overview.feedback_tt')} aria-label={t('overview.feedback')} data-testid="open-feedback" onClick={props.onFeedback}>
        <MessageHeartIcon size={16} color="currentColor" />
        <span className="header-label">{t('overview.feedback')}</span>
      </button>
    </header>
  );
}
