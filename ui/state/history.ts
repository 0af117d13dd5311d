// Undo and redo from the menu or the keyboard: one step at a time, and a full refetch after a
// step that changed the project.
import { invoke as bridgeInvoke } from './bridge';
import type { Invoke } from './refetch';

export type HistoryCommand = 'undo' | 'redo';

export interface HistoryStepper {
  /** Sends the command unless one is running; true when the project changed. */
  step(command: HistoryCommand): Promise<boolean>;
}

export function createHistoryStepper(
  refetch: () => Promise<void>,
  onChanged: () => void = () => {},
  invoke: Invoke = bridgeInvoke,
): HistoryStepper {
  let busy = false;
  return {
    async step(command) {
      if (busy) return false;
      busy = true;
      try {
        const changed = (await invoke<boolean>(command, {})) === true;
        if (changed) {
          onChanged();
          await refetch();
        }
        return changed;
      } catch (failure) {
        console.error(`Failed to ${command}:`, failure);
        return false;
      } finally {
        busy = false;
      }
    },
  };
}
