import type { useEditStore } from '../../state/edit/EditProvider';

/** Leaves the picking of a block's or a sensor's ends: back to the one being redefined, or out of the creation. */
export async function cancelPicking(store: ReturnType<typeof useEditStore>, kind: 'block' | 'sensor', redefinedId: number | null) {
  const { actions } = store.getState();
  if (redefinedId === null) {
    await actions.clearSelection();
    return;
  }
  if (await actions.setCreationMode(null)) {
    if (kind === 'block') actions.setEditingBlockId(null);
    else actions.setEditingSensorId(null);
    await actions.setSelection({ type: kind, id: redefinedId });
  }
}
