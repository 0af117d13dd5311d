// The central column: the toolbar, the layout view with its power alert, the resizable log
// panel and the status bar. It owns the view preferences these share.
import { useCallback, useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';

import { openBillOfMaterials, openFeedback, openPrintLayout } from '../dialogs/documentDialogs';
import { LogPanel } from '../panels/log/LogPanel';
import { useBaseboardOverlay } from './baseboardOverlay';
import { panelHeight } from '../panels/log/logRules';
import { invoke } from '../state/bridge';
import { useEditState, useEditStore, useLifecycle } from '../state/edit/EditProvider';
import type { Failure } from '../state/errors';
import { useBackendEvent } from '../state/events';
import { useMirror } from '../state/mirror';
import { useDesignIssues } from '../view/design/useDesignIssues';
import type { LabelOptions } from '../view/TrackCanvas';
import { LevelPicker } from '../view/levels/LevelPicker';
import { useAppServices } from './AppServices';
import { LayoutViewHost } from './LayoutViewHost';
import { StatusBar } from './StatusBar';
import { TrackPowerAlert } from './status/StationStatus';
import { applyTheme, initialLight } from './theme';
import { Toolbar } from './toolbar/Toolbar';
import {
  loadConsoleHeight,
  loadConsoleVisible,
  loadLabelOptions,
  saveConsoleHeight,
  saveConsoleVisible,
  saveLabelOptions,
} from './viewPreferences';

const CAMERA_3D = { is_3d: true, position: [5, -15, 7], target: [1.5, 0, 0], zoom: 30 };
const CAMERA_2D = { is_3d: false, position: [0, 0, 20], target: [0, 0, 0], zoom: 30 };

export interface MainViewProps {
  onToggleTurnout: (id: number) => void;
  /** A failed action shown in the error toast: the text key and the failure. */
  onActionFailed: (key: string, failure: Failure) => void;
}

function useConsolePanel() {
  const [visible, setVisible] = useState(loadConsoleVisible);
  const [height, setHeight] = useState(loadConsoleHeight);
  const [resizing, setResizing] = useState(false);
  useEffect(() => {
    saveConsoleVisible(visible);
    invoke('sync_console_visibility', { visible }).catch((failure: unknown) => console.error('Failed to sync console visibility:', failure));
  }, [visible]);
  useBackendEvent<boolean>('toggle-console', (shown) => setVisible(Boolean(shown)));

  const startResize = (event: ReactMouseEvent) => {
    event.preventDefault();
    setResizing(true);
    document.body.classList.add('resizing-vertical');
    const onMove = (move: MouseEvent) => {
      const next = panelHeight(window.innerHeight, move.clientY);
      if (next !== null) {
        setHeight(next);
        saveConsoleHeight(next);
      }
    };
    const onUp = () => {
      setResizing(false);
      document.body.classList.remove('resizing-vertical');
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
    };
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
  };
  return { visible, setVisible, height, resizing, startResize };
}

export function MainView({ onToggleTurnout, onActionFailed }: MainViewProps) {
  const store = useEditStore();
  const lifecycle = useLifecycle();
  const appMode = useEditState((s) => s.appMode);
  const execMode = useEditState((s) => s.execMode);
  const sceneryShown = useEditState((s) => s.isSceneryShown);
  const hasBaseboard = useMirror((m) => Boolean(m.baseboard));
  const hasTerrain = useMirror((m) => Boolean(m.scenery.terrain));

  const [is3D, setIs3D] = useState(true);
  const [light, setLight] = useState(initialLight);
  const [labels, setLabels] = useState<LabelOptions>(loadLabelOptions);
  const [fitVersion, setFitVersion] = useState(0);
  const logPanel = useConsolePanel();
  const issues = useDesignIssues();
  const { actions } = useAppServices();
  const failed = useRef(onActionFailed);
  failed.current = onActionFailed;

  useEffect(() => applyTheme(light), [light]);

  const storeLabels = useCallback((next: LabelOptions) => {
    setLabels(next);
    saveLabelOptions(next);
  }, []);
  const changeLabels = useBaseboardOverlay(labels, storeLabels);

  const toggle3D = (next: boolean) => {
    if (next === is3D) return;
    invoke('set_camera_state', { cameraState: next ? CAMERA_3D : CAMERA_2D })
      .catch(() => undefined)
      .finally(() => setIs3D(next));
  };

  const emergencyStop = () => {
    invoke('emergency_stop').catch((failure: unknown) => {
      console.error('Emergency stop failed:', failure);
      failed.current('chrome.emergency_stop_failed', failure);
    });
  };

  return (
    <div className="main-view">
      <Toolbar
        appMode={appMode}
        onAppMode={(mode) => void store.getState().actions.setAppMode(mode)}
        execMode={execMode}
        onExecMode={(mode) => void store.getState().actions.setExecMode(mode)}
        light={light}
        onToggleTheme={() => setLight(!light)}
        is3D={is3D}
        onToggle3D={toggle3D}
        labels={labels}
        onLabels={changeLabels}
        hasBaseboard={hasBaseboard}
        hasTerrain={hasTerrain}
        sceneryShown={sceneryShown}
        onSceneryShown={(shown) => store.getState().actions.setSceneryShown(shown)}
        onEmergencyStop={emergencyStop}
        onFit={() => setFitVersion((v) => v + 1)}
        onNewProject={() => void lifecycle.newProject()}
        onOpenProject={() => void lifecycle.loadProject()}
        onSaveProject={() => void lifecycle.saveProject()}
        onProjectSettings={() => void store.getState().actions.setCreationMode('project')}
        onBillOfMaterials={openBillOfMaterials}
        onPrintLayout={openPrintLayout}
        onFeedback={() => openFeedback()}
      />
      <LayoutViewHost is3D={is3D} onSavedIs3D={setIs3D} light={light} labels={labels} fitVersion={fitVersion} onToggleTurnout={onToggleTurnout} issues={issues}>
        <LevelPicker onAddLevel={() => void actions.addLevelAbove()} />
        <TrackPowerAlert execMode={execMode} onError={(failure) => failed.current('chrome.track_power_failed', failure)} />
      </LayoutViewHost>
      {logPanel.visible ? (
        <>
          <div className={logPanel.resizing ? 'console-resizer active' : 'console-resizer'} onMouseDown={logPanel.startResize} />
          <div className="console-box" style={{ height: logPanel.height }}>
            <LogPanel onClose={() => logPanel.setVisible(false)} />
          </div>
        </>
      ) : null}
      <StatusBar appMode={appMode} execMode={execMode} issues={issues} />
    </div>
  );
}
