// The project items of the File menu, as the back end's menu sends them.
import { useBackendEvent } from '../state/events';
import { useLifecycle } from '../state/edit/EditProvider';

export function ProjectMenuListener() {
  const lifecycle = useLifecycle();
  useBackendEvent('menu-new', () => void lifecycle.newProject());
  useBackendEvent('menu-open', () => void lifecycle.loadProject());
  useBackendEvent('menu-save', () => void lifecycle.saveProject());
  useBackendEvent('menu-save-as', () => void lifecycle.saveProjectAs());
  useBackendEvent<string>('menu-open-path', (path) => {
    if (typeof path === 'string') void lifecycle.loadProject(path);
  });
  useBackendEvent<string>('menu-open-example', (name) => {
    if (typeof name === 'string') void lifecycle.openExample(name);
  });
  useBackendEvent('menu-clear-recents', () => void lifecycle.clearRecentProjects());
  return null;
}
