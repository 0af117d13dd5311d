// The right-hand column that shows the project settings while the "project" tool is chosen.
import { ProjectSettingsForm } from '../panels/settings/ProjectSettingsForm';
import { useEditState, useEditStore } from '../state/edit/EditProvider';

export function SettingsSlot() {
  const store = useEditStore();
  const shown = useEditState((s) => s.creationMode === 'project');
  if (!shown) return null;
  return (
    <aside className="settings-slot">
      <ProjectSettingsForm onClose={() => void store.getState().actions.setCreationMode(null)} />
    </aside>
  );
}
