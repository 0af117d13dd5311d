import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { syncLanguage } from '../i18n/languageSync';
import { loadCatalogueOnce, type CatalogueTables } from '../state/catalogue';
import { useBackendEvent } from '../state/events';
import { useEditState, useEditStore, useLifecycle } from '../state/edit/EditProvider';
import type { AppMode, ExecMode } from '../state/edit/editState';
import { invoke } from '../state/bridge';
import { useFlexShapeStore } from '../state/flexShape';
import { createHistoryStepper } from '../state/history';
import { applyUpdate, useMirror } from '../state/mirror';
import { markPageReady, markProjectShown } from '../state/pageReady';
import { fetchState } from '../state/refetch';
import { shareStructure } from '../state/sharing';
import { errorText, type Translate } from '../state/errors';
import { createAppActions } from './appActions';
import { AppDialogs, linkFailureMessage } from './AppDialogs';
import { AppServicesContext, type AppServices, type CatalogueCache } from './AppServices';
import { ErrorToast } from './ErrorToast';
import { installInputModality } from './inputModality';
import { MainView } from './MainView';
import { releaseProjectCaches } from '../view/projectCaches';
import { TravelsPanel } from '../panels/travels/TravelsPanel';
import { TrackLibrary } from './library/TrackLibrary';
import { BaseboardPanel } from './sidebar/baseboard/BaseboardPanel';
import { ReliefPanel } from './sidebar/baseboard/ReliefPanel';
import { PropertiesPanel } from '../panels/PropertiesPanel';
import { ProjectMenuListener } from './ProjectMenuListener';
import { shortcutFor } from './shortcuts';
import { FloatingLocomotives } from './sidebar/FloatingLocomotives';
import { ScenerySection } from './sidebar/ScenerySection';
import { BlockList, LocomotiveList, SensorList, TrainList, TurnoutList } from './sidebar/lists';
import { Sidebar, useSidebarState } from './sidebar/Sidebar';
import type { SidebarCategory } from './sidebar/sidebarState';
import { stationSummary } from './sidebar/sidebarState';
import { useAppError } from './useAppError';

const EMPTY_TABLE = {};

// The parts of the window read the stores themselves: a change the application's frame follows
// (a station's status, the modes) does not draw them again.
const SteadySidebar = memo(Sidebar);
const SteadyFloatingLocomotives = memo(FloatingLocomotives);
const SteadyMainView = memo(MainView);
const SteadyPropertiesPanel = memo(PropertiesPanel);

export function App() {
  const { t, i18n } = useTranslation();
  const store = useEditStore();
  const lifecycle = useLifecycle();
  const { error, setError, setRefetchError, reportError, clearError } = useAppError();

  const [catalogue, setCatalogue] = useState<CatalogueTables | null>(null);
  const [connections, setConnections] = useState<unknown>([]);
  const actuators = useMirror((m) => m.infra.actuators.entities ?? EMPTY_TABLE);
  const infra = useMemo<CatalogueCache | null>(
    () => (catalogue ? { ...catalogue, actuators, connections } : null),
    [catalogue, actuators, connections],
  );

  const sidebar = useSidebarState();

  // Opening or creating a project starts a new session of the page's per-project state.
  const projectSession = useRef(1);
  const refreshIdentity = useCallback(() => {
    const session = projectSession.current;
    invoke<string | null>('get_current_project_path', {}).then(
      (path) => store.getState().actions.setProjectIdentity({ session, path: typeof path === 'string' && path !== '' ? path : null }),
      () => store.getState().actions.setProjectIdentity({ session, path: null }),
    );
  }, [store]);

  const firstRefetch = useRef(true);
  const refetch = useCallback(async () => {
    const { actions } = store.getState();
    // What a refetch brings back equal stays the same object, so that nothing that reads it
    // renders again after an undo that did not change it.
    await fetchState({
      setMetadata: (metadata) =>
        actions.setProjectMetadata(shareStructure(store.getState().projectMetadata, metadata) as Record<string, unknown> | null),
      setInteractionMode: (mode) => actions.syncAppModeFromServer(mode as AppMode),
      setExecMode: (mode) => actions.syncExecModeFromServer(mode as ExecMode),
      setConnections: (next) => setConnections((before: unknown) => shareStructure(before, next)),
      setError: setRefetchError,
    });
    refreshIdentity();
    if (firstRefetch.current) {
      firstRefetch.current = false;
      lifecycle.firstRefetchDone();
      // main.tsx connected the bridge and exposed the mirror before the first render.
      markPageReady();
      markProjectShown(1);
    }
  }, [store, lifecycle, setRefetchError, refreshIdentity]);
  // A step undone or redone drops the radius being typed: the shape it was for is gone.
  const history = useMemo(() => createHistoryStepper(refetch, () => useFlexShapeStore.getState().forget()), [refetch]);

  const report = useRef(reportError);
  report.current = reportError;
  useEffect(() => {
    let mounted = true;
    loadCatalogueOnce().then(
      (tables) => {
        if (mounted) setCatalogue(tables);
      },
      (failure: unknown) => {
        console.error('Failed to load the track catalogue:', failure);
        if (mounted) report.current('infra', failure);
      },
    );
    return () => {
      mounted = false;
    };
  }, []);

  useEffect(() => {
    installInputModality();
  }, []);

  useEffect(() => {
    void refetch().then(() => lifecycle.startupPrompts());
  }, [refetch, lifecycle]);

  useEffect(() => syncLanguage(i18n), [i18n]);

  const connectivityIssues = useMirror((m) => m.infra.connectivityIssues);
  useEffect(() => {
    if (Array.isArray(connectivityIssues)) lifecycle.connectivityIssuesChanged(connectivityIssues);
  }, [connectivityIssues, lifecycle]);

  useBackendEvent<{ path: string; value: unknown }>('project-update', ({ path, value }) => {
    applyUpdate(path, value);
    const { actions } = store.getState();
    if (path === 'interaction_mode') actions.syncAppModeFromServer(value as AppMode);
    if (path === 'mode') actions.syncExecModeFromServer(value as ExecMode);
  });
  useBackendEvent('project-loaded', () => {
    projectSession.current += 1;
    const session = projectSession.current;
    releaseProjectCaches();
    lifecycle.projectLoaded();
    void refetch().then(() => markProjectShown(session));
  });
  useBackendEvent<Record<string, unknown>>('project-metadata-updated', (metadata) => {
    store.getState().actions.setProjectMetadata(metadata);
    refreshIdentity();
  });
  useBackendEvent<number>('request-close', (id) => void lifecycle.closeRequested(id));
  useBackendEvent('request-fix-connectivity', () => void lifecycle.checkConnectivity());
  useBackendEvent('menu-undo', () => void history.step('undo'));
  useBackendEvent('menu-redo', () => void history.step('redo'));
  useBackendEvent('menu-select-all', () => selectAll());

  const actions = useMemo(
    () =>
      createAppActions({
        invoke,
        t: t as unknown as Translate,
        reportError: (action, failure) => report.current(action, failure),
        metadata: () => store.getState().projectMetadata as { scale?: unknown; unit?: unknown } | null,
        levels: () => useMirror.getState().infra.levels as never,
        showLevel: (id) => {
          const { actions: edit } = store.getState();
          edit.setLevelPickerShown(true);
          edit.setWorkingLevelId(id);
          void edit.setSelection({ type: 'level', id });
        },
      }),
    [t, store],
  );

  const collapsed = sidebar.collapsed;
  const setCollapsed = sidebar.setCollapsed;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const shortcut = shortcutFor(event);
      if (!shortcut) return;
      event.preventDefault();
      if (shortcut === 'toggle-sidebar') setCollapsed(!collapsed);
      else if (shortcut === 'undo' || shortcut === 'redo') void history.step(shortcut);
      else if (shortcut === 'save') void lifecycle.saveProject();
      else if (shortcut === 'save-as') void lifecycle.saveProjectAs();
      else if (shortcut === 'open') void lifecycle.loadProject();
      else if (shortcut === 'new') void lifecycle.newProject();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [history, lifecycle, collapsed, setCollapsed]);

  const appMode = useEditState((s) => s.appMode);
  const execMode = useEditState((s) => s.execMode);
  const stations = useMirror((m) => (m.hardware as { command_stations?: { id: string }[] } | undefined)?.command_stations);
  const statuses = useMirror((m) => m.stationStatus);
  const summary = stationSummary(execMode, stations ?? [], statuses);
  const services = useMemo<AppServices>(
    () => ({ infra, actions, revealSidebarSection: sidebar.reveal }),
    [infra, actions, sidebar.reveal],
  );

  const renderSection = useCallback(
    (id: SidebarCategory) => {
      if (id === 'locomotives') return <LocomotiveList setSpeed={actions.setLocomotiveSpeed} setStatus={actions.setLocomotiveStatus} />;
      if (id === 'trains') return <TrainList />;
      if (id === 'switches') return <TurnoutList infra={infra} switchToNextPath={actions.toggleTurnout} />;
      if (id === 'blocks') return <BlockList />;
      if (id === 'sensors') return <SensorList />;
      if (id === 'library') return <TrackLibrary infra={infra} followsAnchor />;
      if (id === 'travelRequests') return <TravelsPanel />;
      if (id === 'baseboard')
        return (
          <>
            <BaseboardPanel />
            <ReliefPanel />
          </>
        );
      if (id === 'scenery') return <ScenerySection />;
      return null;
    },
    [actions, infra],
  );

  const startCreation = useCallback((tool: string) => void store.getState().actions.setCreationMode(tool), [store]);
  const toggleTurnout = useCallback((id: number) => void actions.toggleTurnout(id), [actions]);
  const actionFailed = useCallback(
    (key: string, failure: unknown) => setError({ key, params: { message: errorText(failure, t as unknown as Translate) } }),
    [setError, t],
  );

  return (
    <AppServicesContext.Provider value={services}>
    <div className="app-container">
      <ProjectMenuListener />
      <ErrorToast message={error} onClose={clearError} />
      <SteadySidebar state={sidebar} appMode={appMode} stations={summary} onCreate={startCreation} renderSection={renderSection} />
      <SteadyFloatingLocomotives />
      <div className="main-content">
        <SteadyMainView onToggleTurnout={toggleTurnout} onActionFailed={actionFailed} />
      </div>
      <SteadyPropertiesPanel />
      <AppDialogs onLinkFailure={(failure) => setError(linkFailureMessage(failure, t as unknown as Translate))} />
    </div>
    </AppServicesContext.Provider>
  );
}

/** "Select all" from the menu: the focused field's text, else everything in the view. */
function selectAll() {
  const focused = document.activeElement;
  if (focused instanceof HTMLInputElement || focused instanceof HTMLTextAreaElement) {
    focused.select();
    return;
  }
  if (focused instanceof HTMLElement && focused.isContentEditable) {
    const range = document.createRange();
    range.selectNodeContents(focused);
    const selection = window.getSelection();
    selection?.removeAllRanges();
    selection?.addRange(range);
    return;
  }
  window.dispatchEvent(new Event('app:select-all'));
}
