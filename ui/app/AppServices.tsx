// What the application shares with the sidebar lists, the main view, the properties panel and
// the dialogs: the track catalogue, the actions that report into the error toast, and the
// sidebar's reveal.
import { createContext, useContext } from 'react';

import type { AppActions } from './appActions';
import type { CatalogueTables } from '../state/catalogue';
import type { SidebarCategory } from './sidebar/sidebarState';

/** The track catalogue as the application keeps it beside the mirror. */
export interface CatalogueCache extends CatalogueTables {
  actuators: unknown;
  connections: unknown;
}

export interface AppServices {
  infra: CatalogueCache | null;
  actions: AppActions;
  revealSidebarSection: (id: SidebarCategory) => void;
}

export const AppServicesContext = createContext<AppServices | null>(null);

export function useAppServices(): AppServices {
  const services = useContext(AppServicesContext);
  if (!services) throw new Error('useAppServices must be used within the application');
  return services;
}
