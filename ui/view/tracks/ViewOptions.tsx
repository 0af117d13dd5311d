// The label switches and the project's units, shared by everything drawn on the tracks.
import { createContext, useContext } from 'react';

import type { LabelOptions } from '../labelOptions';

export interface ViewOptions {
  labels: LabelOptions;
  isLightMode: boolean;
  /** The project's units, scale and diverging speed, for the speed signs. */
  metadata: ProjectUnits | null;
}

export interface ProjectUnits {
  speed_unit?: unknown;
  unit?: unknown;
  scale?: unknown;
  diverging_speed?: number | null;
}

export const ViewOptionsContext = createContext<ViewOptions | null>(null);

export function useViewOptions(): ViewOptions {
  const options = useContext(ViewOptionsContext);
  if (!options) throw new Error('useViewOptions must be used within the layout view');
  return options;
}
