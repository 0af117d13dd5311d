// Saving a baseboard: checked here first, so that a refused outline never reaches the back end.
import { invoke as bridgeInvoke } from '../../state/bridge';
import { plainText } from '../../state/errors';
import { checkBaseboard, type Baseboard } from './baseboardGeometry';
import { useBaseboardEditStore } from './baseboardEditStore';

export type Invoke = <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

/** Whether the baseboard (or its removal, null) was saved; the reason goes to the editor's error. */
export async function saveBaseboard(baseboard: Baseboard | null, invoke: Invoke = bridgeInvoke): Promise<boolean> {
  const edit = useBaseboardEditStore.getState();
  const key = baseboard ? checkBaseboard(baseboard) : null;
  if (key) {
    edit.setError(key);
    return false;
  }
  try {
    await invoke('set_baseboard', { baseboard });
    edit.setError(null);
    return true;
  } catch (failure) {
    console.error('Failed to save the baseboard:', failure);
    edit.setError(plainText(failure));
    return false;
  }
}
