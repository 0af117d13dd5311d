// The editing state of the window and its operations. The provider makes one store for the
// window; the operations ask the user through the dialog kit and report to the back end.
import { createStore, type StoreApi } from 'zustand/vanilla';

import type { DialogApi } from '../../kit/DialogProvider';
import { errorText, type Translate } from '../errors';
import type { ProjectMirror } from '../mirror';
import type { Invoke } from '../refetch';
import { shareStructure } from '../sharing';
import { readText, writeBool, writeJson } from '../storage';
import {
  clearedEdits,
  creationModeChange,
  hasEdition,
  initialEditState,

  sceneryToolChange,
  scenerySelectionChange,
  selectionChange,
  structureSelectionChange,
  toggleIn,
  toggleStructure,
  toggleTrackChange,
  suggestedPieceChange,
  trackDefChange,
  trackSelectionChange,
  type AppMode,
  type EditChange,
  type EditState,
  type Entity,
  type ExecMode,
  type StructureItem,
} from './editState';
import {
  identityKeepsView,
  levelStorageKey,
  levelViewId,
  readLevelView,
  type LevelViewState,
  type ProjectIdentity,
} from './levelView';

export interface EditDeps {
  invoke: Invoke;
  dialog: DialogApi;
  t: Translate;
  mirror: () => ProjectMirror;
  defaultSensorAddress: () => unknown;
}

export interface FloatingLocomotive {
  id: number;
  position: { x: number; y: number };
  [member: string]: unknown;
}

// The fields no reset rule covers; each has a plain setter named after it.
const PLAIN_FIELDS = [
  'hoveredSelection',
  'hoveredStructureKey',
  'boxPreviewTrackIds',
  'pathEditingTrackId',
  'blockCreationState',
  'pendingBlockBoundaries',
  'editingBlockId',
  'pendingBlockName',
  'sensorCreationState',
  'pendingSensorBoundaries',
  'editingSensorId',
  'pendingSensorAddress',
  'pendingSensorInverted',
  'pendingSensorBlockId',
  'isLocoPositioning',
  'pendingLocoPosition',
  'locoPositioningForward',
  'assigningLocoId',
  'hoveredAssignmentTarget',
  'isPickingTravelTarget',
  'pickedTravelTarget',
  'hoveredTravelTarget',
  'editingLocoPosition',
  'editingLocoRepresentation',
  'editingLocoScale',
  'editingLocoLengthMm',
  'editingTrainPreview',
  'editingSceneryPointsId',
  'sceneryPreview',
  'isSelectionDirty',
] as const satisfies readonly (keyof EditState)[];

type PlainField = (typeof PLAIN_FIELDS)[number];

export type PlainSetters = { [K in PlainField as `set${Capitalize<K>}`]: (value: EditState[K]) => void };

export interface EditOperations extends PlainSetters {
  setAppMode(mode: AppMode): Promise<void>;
  setExecMode(mode: ExecMode): Promise<void>;
  syncAppModeFromServer(mode: AppMode): void;
  syncExecModeFromServer(mode: ExecMode): void;
  setIsEditMode(edit: boolean): void;
  setSelection(value: Entity | null): Promise<boolean>;
  setCreationMode(tool: string | null): Promise<boolean>;
  setSelectedTrackDef(def: unknown): Promise<boolean>;
  /** The piece a suggestion puts in hand, while a piece is in hand. */
  setSuggestedTrackDef(def: unknown): Promise<boolean>;
  toggleTrackSelection(id: number): Promise<boolean>;
  setTrackSelection(ids: number[]): Promise<boolean>;
  setScenerySelection(ids: number[]): Promise<boolean>;
  toggleScenerySelection(id: number): Promise<boolean>;
  setStructureSelection(items: StructureItem[]): Promise<boolean>;
  toggleStructureSelection(item: StructureItem): Promise<boolean>;
  setSceneryTool(tool: string | null): Promise<boolean>;
  clearSelection(): Promise<boolean>;
  cancelEdition(): Promise<void>;
  setProjectMetadata(metadata: Record<string, unknown> | null): void;
  /** The project shown: its session and its file; the level view follows it. */
  setProjectIdentity(identity: ProjectIdentity): void;
  setWorkingLevelId(id: number | null): void;
  toggleLevelVisibility(id: number): void;
  setLevelPickerShown(shown: boolean | null): void;
  setSceneryShown(shown: boolean): void;
  detachLocomotive(id: number): void;
  reattachLocomotive(id: number): void;
  updateFloatingLocomotive(id: number, changes: Partial<FloatingLocomotive>): void;
  startFlexPathEditing(trackId: number, startingPath: unknown): void;
  finishFlexPathEditing(): void;
  clearFlexPathEditing(): Promise<void>;
}

export interface EditStoreState extends EditState {
  levelView: LevelViewState;
  projectIdentity: ProjectIdentity | null;
  isSceneryShown: boolean;
  /** Set by the layout view while a flexible track is dragged. */
  flexDragInProgressRef: { current: boolean };
  actions: EditOperations;
}

export type EditStore = StoreApi<EditStoreState>;

const SCENERY_SHOWN_KEY = 'velmora-scenery-shown';

function storedSceneryShown(): boolean {
  const text = readText(SCENERY_SHOWN_KEY);
  return text === 'false' ? false : true;
}

interface FlexMemory {
  trackId: number;
  startingPath: unknown;
  connections: unknown[];
}

function connectionsOfTrack(connections: unknown[], trackId: number): unknown[] {
  return connections.filter((pair) => {
    if (!Array.isArray(pair)) return false;
    return pair.some((end) => (end as { track?: unknown } | null)?.track === trackId);
  });
}

export function createEditStore(deps: EditDeps): EditStore {
  let flex: FlexMemory | null = null;

  return createStore<EditStoreState>()((set, get) => {
    const state = () => get();
    const metadataId = () => {
      const id = state().projectMetadata?.id;
      return typeof id === 'string' || typeof id === 'number' ? String(id) : null;
    };
    const projectId = () => levelViewId(metadataId(), state().projectIdentity);
    // The project opened again (a refetch after "project-loaded") reads the view it left: an
    // equal one stays the same object, so that the layout view does not draw everything again.
    const sameLevelView = (next: LevelViewState) => shareStructure(state().levelView, next);
    const storeLevelView = (view: LevelViewState) => {
      set({ levelView: view });
      const id = projectId();
      if (id !== null) writeJson(levelStorageKey(id), view);
    };

    const confirmDiscard = async (): Promise<boolean> => {
      if (!state().isSelectionDirty) return true;
      const { t } = deps;
      const ok = await deps.dialog.confirm({
        title: t('dialog.unsaved_changes.title', {}),
        message: t('dialog.unsaved_changes.message', {}),
        tone: 'danger',
        confirmLabel: t('dialog.unsaved_changes.ok_label', {}),
        cancelLabel: t('dialog.unsaved_changes.cancel_label', {}),
      });
      if (ok) set({ isSelectionDirty: false });
      return ok;
    };

    const apply = async (make: (s: EditState) => EditChange): Promise<boolean> => {
      const change = make(state());
      if (change.askDiscard && !(await confirmDiscard())) return false;
      if (change.cancelFlex) await actions.clearFlexPathEditing();
      set(make(state()).next);
      return true;
    };

    const sendFloating = (list: FloatingLocomotive[]) => {
      deps.invoke('set_floating_locomotives', { floatingLocomotives: list }).catch((failure: unknown) =>
        console.error('Failed to set floating locomotives:', failure),
      );
    };
    const floating = () => (deps.mirror().floating_locomotives ?? []) as FloatingLocomotive[];

    const actions: EditOperations = {
      async setAppMode(mode) {
        const s = state();
        if (mode === s.appMode) return;
        const { t } = deps;
        const mirror = deps.mirror();
        const countedTrains = new Set<string>();
        if (s.appMode === 'Auto') {
          const active = Object.keys(mirror.travels?.active?.entities ?? {});
          active.forEach((id) => countedTrains.add(id));
          if (active.length > 0) {
            const ok = await deps.dialog.confirm({
              title: t('travel.leave_auto.title', {}),
              message: t('travel.leave_auto.message', { count: active.length }),
              tone: 'warning',
              confirmLabel: t('travel.leave_auto.confirm', {}),
            });
            if (!ok) return;
          }
        }
        if (mode === 'Edit' && state().execMode === 'Normal') {
          const running = runningTrains(mirror).filter((id) => !countedTrains.has(id));
          if (running.length > 0) {
            const ok = await deps.dialog.confirm({
              title: t('train.edit_stops_running.title', {}),
              message: t('train.edit_stops_running.message', { count: running.length }),
              tone: 'warning',
              confirmLabel: t('train.edit_stops_running.confirm', {}),
            });
            if (!ok) return;
          }
        }
        if (!(await actions.clearSelection())) return;
        set({ appMode: mode });
        deps.invoke('set_interaction_mode', { mode }).catch((failure: unknown) =>
          console.error('Failed to set interaction mode:', failure),
        );
      },

      async setExecMode(mode) {
        const previous = state().execMode;
        set({ execMode: mode });
        try {
          await deps.invoke('set_execution_mode', { mode });
        } catch (failure) {
          console.error('Failed to set execution mode:', failure);
          set({ execMode: previous });
          await deps.dialog.alert({
            title: deps.t('dialog.exec_mode_failed.title', {}),
            message: errorText(failure, deps.t),
            tone: 'warning',
          });
        }
      },

      syncAppModeFromServer(mode) {
        if (mode !== 'Edit') void actions.clearSelection();
        set({ appMode: mode });
      },
      syncExecModeFromServer(mode) {
        set({ execMode: mode });
      },
      setIsEditMode(edit) {
        set({ appMode: edit ? 'Edit' : 'Manual' });
      },

      setSelection: (value) => apply((s) => selectionChange(s, value)),
      setCreationMode: (tool) => apply((s) => creationModeChange(s, tool)),
      setSelectedTrackDef: (def) => apply((s) => trackDefChange(s, def)),
      setSuggestedTrackDef: (def) => apply((s) => suggestedPieceChange(s, def)),
      async toggleTrackSelection(id) {
        if (state().flexDragInProgressRef.current) return false;
        return apply((s) => toggleTrackChange(s, id));
      },
      async setTrackSelection(ids) {
        if (state().flexDragInProgressRef.current) return false;
        return apply((s) => trackSelectionChange(s, ids));
      },
      setScenerySelection: (ids) => apply((s) => scenerySelectionChange(s, ids)),
      toggleScenerySelection: (id) => apply((s) => scenerySelectionChange(s, toggleIn(s.selectedSceneryIds, id))),
      setStructureSelection: (items) => apply((s) => structureSelectionChange(s, items)),
      toggleStructureSelection: (item) =>
        apply((s) => structureSelectionChange(s, toggleStructure(s.selectedStructures, item))),
      async setSceneryTool(tool) {
        const done = await apply((s) => sceneryToolChange(s, tool));
        if (done && tool !== null) actions.setSceneryShown(true);
        return done;
      },

      async clearSelection() {
        if (!(await confirmDiscard())) return false;
        await actions.clearFlexPathEditing();
        set(clearedEdits(deps.defaultSensorAddress()));
        return true;
      },
      async cancelEdition() {
        if (hasEdition(state())) await actions.clearSelection();
      },

      ...plainSetters(set),

      setProjectMetadata(metadata) {
        const before = projectId();
        set({ projectMetadata: metadata });
        const after = projectId();
        if (after !== before && after !== null) set({ levelView: sameLevelView(readLevelView(after)) });
        else if (after !== before && state().projectIdentity === null) set({ levelView: sameLevelView(readLevelView(null)) });
      },

      setProjectIdentity(identity) {
        const before = state().projectIdentity;
        if (before?.session === identity.session && before.path === identity.path) return;
        const keep = identityKeepsView(before, identity);
        set({ projectIdentity: identity });
        if (keep) storeLevelView(state().levelView);
        else set({ levelView: sameLevelView(readLevelView(projectId())) });
      },

      setWorkingLevelId(id) {
        const view = state().levelView;
        storeLevelView({ ...view, working: id, hidden: id === null ? view.hidden : view.hidden.filter((x) => x !== id) });
      },
      toggleLevelVisibility(id) {
        const view = state().levelView;
        storeLevelView({ ...view, hidden: toggleIn(view.hidden, id) });
      },
      setLevelPickerShown(shown) {
        storeLevelView({ ...state().levelView, picker: shown });
      },

      setSceneryShown(shown) {
        set({ isSceneryShown: shown });
        writeBool(SCENERY_SHOWN_KEY, shown);
        const s = state();
        if (!shown && (s.selectedSceneryIds.length > 0 || s.selectedStructures.length > 0 || s.sceneryTool !== null)) {
          void actions.clearSelection();
        }
      },

      detachLocomotive(id) {
        const list = floating();
        if (list.some((f) => f.id === id)) return;
        const offset = 100 + 20 * list.length;
        sendFloating([...list, { id, position: { x: offset, y: offset } }]);
      },
      reattachLocomotive(id) {
        sendFloating(floating().filter((f) => f.id !== id));
      },
      updateFloatingLocomotive(id, changes) {
        sendFloating(floating().map((f) => (f.id === id ? { ...f, ...changes } : f)));
      },

      startFlexPathEditing(trackId, startingPath) {
        const connections = (deps.mirror().infra?.connections ?? []) as unknown[];
        flex = { trackId, startingPath, connections: connectionsOfTrack(connections, trackId) };
        set({ pathEditingTrackId: trackId });
      },
      finishFlexPathEditing() {
        flex = null;
        set({ pathEditingTrackId: null });
      },
      async clearFlexPathEditing() {
        const memory = flex;
        flex = null;
        if (!memory) return;
        try {
          await deps.invoke('update_flexible_track_path', { id: memory.trackId, path: memory.startingPath, commit: false });
          for (const pair of memory.connections) {
            const [a, b] = pair as [unknown, unknown];
            await deps.invoke('connect_ports', { a, b });
          }
        } catch (failure) {
          console.error('Failed to put the flexible track back:', failure);
        }
      },
    };

    return {
      ...initialEditState(deps.defaultSensorAddress()),
      levelView: readLevelView(null),
      projectIdentity: null,
      isSceneryShown: storedSceneryShown(),
      flexDragInProgressRef: { current: false },
      actions,
    };
  });
}

function plainSetters(set: (change: Partial<EditState>) => void): PlainSetters {
  const setters: Record<string, (value: unknown) => void> = {};
  for (const field of PLAIN_FIELDS) {
    const name = `set${field[0]?.toUpperCase()}${field.slice(1)}`;
    setters[name] = (value) => {
      const change = { [field]: value } as Partial<EditState>;
      // Assigning a locomotive to a block starts it facing forward.
      if (field === 'assigningLocoId' && value !== null) change.locoPositioningForward = true;
      set(change);
    };
  }
  return setters as PlainSetters;
}

/** The trains holding a locomotive whose target speed is not zero, by id. */
function runningTrains(mirror: ProjectMirror): string[] {
  const locomotives = (mirror.locomotives?.entities ?? {}) as Record<string, { target_speed?: number }>;
  const trains = (mirror.trains?.entities ?? {}) as Record<string, { composition?: { type?: string; id?: number }[] }>;
  return Object.entries(trains)
    .filter(([, train]) =>
      (train.composition ?? []).some(
        (v) => v.type === 'Locomotive' && Math.abs(locomotives[String(v.id)]?.target_speed ?? 0) > 0,
      ),
    )
    .map(([id]) => id);
}

