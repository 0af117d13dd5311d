// The window's editing state for every component: the store, the project lifecycle built on
// it, and the visibility reports the back end's menu follows.
import { createContext, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'zustand';

import { useDialog } from '../../kit/DialogProvider';
import { defaultSensorAddress } from '../../kit/sensorAddress';
import { dialog as nativeDialog, invoke as bridgeInvoke } from '../bridge';
import type { Translate } from '../errors';
import { useBackendEvent } from '../events';
import { createLifecycle, type Lifecycle } from '../lifecycle';
import { useMirror } from '../mirror';
import type { Invoke } from '../refetch';
import { assistantStore } from '../../app/assistant/assistantStore';
import { createEditStore, type EditStore, type EditStoreState } from './editStore';
import { isLevelPickerShown, workingLevel } from './levelView';

interface EditContextValue {
  store: EditStore;
  lifecycle: Lifecycle;
}

const EditContext = createContext<EditContextValue | null>(null);

export interface EditProviderProps {
  children: ReactNode;
  invoke?: Invoke;
}

export function EditProvider({ children, invoke = bridgeInvoke }: EditProviderProps) {
  const dialog = useDialog();
  const { t, i18n } = useTranslation();
  // The store outlives renders; it reads the current dialog kit and texts through these.
  const live = useRef({ dialog, t: t as unknown as Translate, language: i18n.language });
  live.current = { dialog, t: t as unknown as Translate, language: i18n.language };

  const [value] = useState<EditContextValue>(() => {
    const dialogs = {
      confirm: (o: Parameters<typeof dialog.confirm>[0]) => live.current.dialog.confirm(o),
      alert: (o: Parameters<typeof dialog.alert>[0]) => live.current.dialog.alert(o),
      confirmDelete: (title: ReactNode, message?: ReactNode) => live.current.dialog.confirmDelete(title, message),
    };
    const translate: Translate = (key, options) => live.current.t(key, options);
    const store = createEditStore({
      invoke,
      dialog: dialogs,
      t: translate,
      mirror: () => useMirror.getState(),
      defaultSensorAddress: () => defaultSensorAddress(useMirror.getState().infra.sensors.entities as Parameters<typeof defaultSensorAddress>[0]),
    });
    const lifecycle = createLifecycle({
      invoke,
      dialog: dialogs,
      t: translate,
      language: () => live.current.language,
      openFile: (options) => nativeDialog.open(options),
      saveFile: (options) => nativeDialog.save(options),
      clearSelection: () => store.getState().actions.clearSelection(),
      setIsEditMode: (edit) => store.getState().actions.setIsEditMode(edit),
      openAssistant: () => assistantStore.getState().greet(),
      savedAs: (path) => {
        const { projectIdentity, actions } = store.getState();
        actions.setProjectIdentity({ session: projectIdentity?.session ?? 1, path });
      },
    });
    return { store, lifecycle };
  });

  const { store } = value;
  const levelView = useStore(store, (s) => s.levelView);
  const sceneryShown = useStore(store, (s) => s.isSceneryShown);
  const levels = useMirror((m) => m.infra.levels) as Parameters<typeof isLevelPickerShown>[1];
  const pickerShown = isLevelPickerShown(levelView, levels);

  useEffect(() => {
    invoke('sync_level_picker_visibility', { visible: pickerShown }).catch(() => {});
  }, [invoke, pickerShown]);
  useEffect(() => {
    invoke('sync_scenery_visibility', { visible: sceneryShown }).catch(() => {});
  }, [invoke, sceneryShown]);

  useBackendEvent<boolean>('toggle-level-picker', (shown) => store.getState().actions.setLevelPickerShown(shown === true));
  useBackendEvent<boolean>('toggle-scenery', (shown) => store.getState().actions.setSceneryShown(shown === true));

  return <EditContext.Provider value={value}>{children}</EditContext.Provider>;
}

function useEditContext(): EditContextValue {
  const value = useContext(EditContext);
  if (!value) throw new Error('useEdit must be used within an EditProvider');
  return value;
}

/** A narrow reading of the editing state, for components that need one field. */
export function useEditState<T>(select: (state: EditStoreState) => T): T {
  return useStore(useEditContext().store, select);
}

/** The editing state with its operations and the project lifecycle. */
export function useEdit() {
  const { store, lifecycle } = useEditContext();
  const state = useStore(store);
  const levels = useMirror((m) => m.infra.levels) as Parameters<typeof isLevelPickerShown>[1];
  const connectivityIssues = useMirror((m) => m.infra.connectivityIssues ?? EMPTY_LIST);
  const floatingLocomotives = useMirror((m) => m.floating_locomotives ?? EMPTY_LIST);
  return useMemo(
    () => ({
      ...state,
      ...state.actions,
      ...lifecycle,
      isEditMode: state.appMode === 'Edit',
      workingLevel: workingLevel(state.levelView, levels),
      isLevelPickerShown: isLevelPickerShown(state.levelView, levels),
      connectivityIssues,
      floatingLocomotives,
    }),
    [state, lifecycle, levels, connectivityIssues, floatingLocomotives],
  );
}

/** The edit store itself, for code outside React's render (the application's event handlers). */
export function useEditStore(): EditStore {
  return useEditContext().store;
}

export function useLifecycle(): Lifecycle {
  return useEditContext().lifecycle;
}

const EMPTY_LIST: never[] = [];
