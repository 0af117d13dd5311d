// The right-hand column for locomotives, trains and travel requests: the form of the selection
// or of the one being created.
import { LocomotiveInspector } from '../panels/inspectors/LocomotiveInspector';
import { TrainInspector } from '../panels/inspectors/TrainInspector';
import { TravelRequestForm } from '../panels/travels/TravelRequestForm';
import { useEditState, useEditStore } from '../state/edit/EditProvider';

export function VehicleSlot() {
  const store = useEditStore();
  const creation = useEditState((s) => s.creationMode);
  const selection = useEditState((s) => s.selection);
  const close = () => {
    const { actions } = store.getState();
    actions.setIsSelectionDirty(false);
    void (creation !== null ? actions.setCreationMode(null) : actions.setSelection(null));
  };
  let form = null;
  if (creation === 'locomotive') form = <LocomotiveInspector key="new" isNew onClose={close} />;
  else if (creation === 'travelRequest') form = <TravelRequestForm onClose={close} />;
  else if (selection?.type === 'locomotive') form = <LocomotiveInspector key={`loco-${selection.id}`} id={Number(selection.id)} isNew={false} onClose={close} />;
  else if (selection?.type === 'train') form = <TrainInspector key={`train-${selection.id}`} id={Number(selection.id)} onClose={close} />;
  if (!form) return null;
  return <aside className="vehicle-slot">{form}</aside>;
}
