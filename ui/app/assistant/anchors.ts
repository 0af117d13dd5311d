// Where each tour target lives in the page: the selectors tried in order, the sidebar section
// that holds it, and the collapsed inspector section to unfold when it is not found.
import type { SidebarCategory } from '../sidebar/sidebarState';
import type { AssistantFacts } from './facts';

export interface AssistantAnchor {
  selectors: (f: AssistantFacts) => string[];
  section?: SidebarCategory;
  unfold?: string;
}

const own = (name: string) => `[data-assist="${name}"]`;
const ownFor = (name: string, id: number | null) => (id === null ? [] : [`[data-assist="${name}"][data-assist-id="${id}"]`]);
const plain = (name: string, section?: SidebarCategory): AssistantAnchor => (section ? { selectors: () => [own(name)], section } : { selectors: () => [own(name)] });
const unfoldOf = (name: string) => `[data-assist="${name}"] > .vli-section__head[aria-expanded="false"]`;

export const ANCHORS: Readonly<Record<string, AssistantAnchor>> = {
  ...Object.fromEntries(
    ['mode-edit', 'mode-manual', 'mode-auto', 'exec-real', 'exec-simu', 'project-settings', 'emergency-stop', 'travel-send', 'loco-save', 'loco-identity', 'station-status'].map(
      (name) => [name, plain(name)],
    ),
  ),
  library: plain('library', 'library'),
  'add-locomotives': plain('add-locomotives', 'locomotives'),
  'add-blocks': plain('add-blocks', 'blocks'),
  'add-sensors': plain('add-sensors', 'sensors'),
  'add-travelRequests': plain('add-travelRequests', 'travelRequests'),
  'section-switches': plain('section-switches', 'switches'),
  'section-trains': plain('section-trains', 'trains'),
  'loco-speed': { selectors: (f) => [...ownFor('loco-speed', f.firstPlacedLoco), own('loco-speed')], section: 'locomotives' },
  'loco-functions': {
    selectors: (f) => {
      const id = f.firstPlacedLoco ?? f.firstLoco;
      return [...ownFor('loco-functions', id), ...ownFor('loco-expand', id), own('loco-functions'), own('loco-expand')];
    },
    section: 'locomotives',
  },
  'loco-function-add': { selectors: () => [own('loco-function-add')], unfold: unfoldOf('loco-functions-section') },
  'loco-place': { selectors: () => [own('loco-place')], unfold: unfoldOf('loco-position') },
  'block-create': { selectors: () => [own('block-sensors'), '[data-testid="pick-guide"]'], unfold: unfoldOf('block-sensors') },
  'turnout-address': {
    selectors: (f) => [...f.actuatorsMissingAddress.map((id) => `[id="actuator-address-${id}"]`), '[id^="actuator-address-"]'],
  },
  'sensor-address': { selectors: () => ['[data-testid="sensor-source"]'] },
  'sensor-block': { selectors: () => ['[data-testid="sensor-block"]'] },
  'frame-shapes': plain('frame-shapes', 'baseboard'),
  'frame-fit': plain('frame-fit', 'baseboard'),
  'scenery-tiles': plain('scenery-tiles', 'scenery'),
  'scenery-roads': { selectors: () => ['[data-assist="scenery-tiles"][data-assist-group="roads"]'], section: 'scenery' },
  // The relief panel sits in the baseboard's section of this sidebar.
  'terrain-create': plain('terrain-create', 'baseboard'),
  'terrain-raise': plain('terrain-tool-terrain_raise', 'baseboard'),
};

/** The first element found for the anchor, trying its selectors in order. */
export function findAnchor(root: ParentNode, anchor: AssistantAnchor | undefined, f: AssistantFacts): Element | null {
  if (!anchor) return null;
  for (const selector of anchor.selectors(f)) {
    const found = root.querySelector(selector);
    if (found) return found;
  }
  return null;
}
