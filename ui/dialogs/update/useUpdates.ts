// The application's one update store, and the hooks that read it.
import { useEffect } from 'react';
import { useStore } from 'zustand';

import { invoke } from '../../state/bridge';
import { createUpdateStore, schedulePeriodicChecks, type UpdateStore } from './updateStore';

export const updateStore = createUpdateStore({ invoke: (cmd) => invoke(cmd) });

export function useUpdates<T>(select: (state: UpdateStore) => T): T {
  return useStore(updateStore, select);
}

/** The silent checks while the application is mounted. */
export function usePeriodicUpdateChecks(): void {
  useEffect(() => schedulePeriodicChecks(() => void updateStore.getState().check(false)), []);
}
