// The sidebar's sections: which are listed, in what order, which are open, and whether the
// whole sidebar is collapsed, kept across starts in local storage.
import { readBool, readJson, readText, writeBool, writeJson, writeText } from '../../state/storage';

export const SIDEBAR_CATEGORIES = [
  'locomotives',
  'trains',
  'blocks',
  'switches',
  'sensors',
  'baseboard',
  'library',
  'scenery',
  'travelRequests',
] as const;

export type SidebarCategory = (typeof SIDEBAR_CATEGORIES)[number];

export interface SidebarItem {
  id: SidebarCategory;
  isExpanded: boolean;
}

export const ITEMS_KEY = 'velmora_sidebar_items';
export const COLLAPSED_KEY = 'velmora_sidebar_collapsed';
const shownKey = (category: string) => `velmora_sidebar_${category}_shown`;

export const DEFAULT_SIDEBAR: readonly SidebarItem[] = [
  { id: 'locomotives', isExpanded: true },
  { id: 'trains', isExpanded: true },
  { id: 'switches', isExpanded: true },
  { id: 'travelRequests', isExpanded: true },
  { id: 'baseboard', isExpanded: true },
  { id: 'library', isExpanded: true },
  { id: 'scenery', isExpanded: false },
];

const isCategory = (id: unknown): id is SidebarCategory => SIDEBAR_CATEGORIES.includes(id as SidebarCategory);

function storedItems(): SidebarItem[] | null {
  if (readText(ITEMS_KEY) === null) return null;
  const parsed = readJson<unknown>(ITEMS_KEY, null);
  if (!Array.isArray(parsed)) return null;
  return parsed
    .filter((entry): entry is { id: SidebarCategory; isExpanded?: unknown } => isCategory(entry?.id))
    .map((entry) => ({ id: entry.id, isExpanded: entry.isExpanded === true }));
}

const indexOf = (items: SidebarItem[], id: SidebarCategory) => items.findIndex((item) => item.id === id);

// A category that came after the list was stored is added once; hidden again, it stays hidden.
function addOnce(items: SidebarItem[], category: SidebarCategory, place: (items: SidebarItem[]) => number, isExpanded: boolean) {
  if (indexOf(items, category) >= 0 || readText(shownKey(category)) === 'true') return;
  writeText(shownKey(category), 'true');
  items.splice(place(items), 0, { id: category, isExpanded });
}

/** The list as stored, brought up to date; the default list when none is stored. */
export function loadSidebarItems(): SidebarItem[] {
  const items = storedItems();
  if (items === null) return DEFAULT_SIDEBAR.map((item) => ({ ...item }));
  addOnce(items, 'trains', (list) => indexOf(list, 'locomotives') + 1, true);
  addOnce(items, 'scenery', (list) => (indexOf(list, 'library') >= 0 ? indexOf(list, 'library') + 1 : list.length), false);
  addOnce(items, 'baseboard', (list) => (indexOf(list, 'library') >= 0 ? indexOf(list, 'library') : list.length), true);
  return items;
}

export function saveSidebarItems(items: SidebarItem[]): void {
  writeJson(ITEMS_KEY, items);
}

export const loadSidebarCollapsed = () => readBool(COLLAPSED_KEY, false);
export const saveSidebarCollapsed = (collapsed: boolean) => writeBool(COLLAPSED_KEY, collapsed);

export function toggleSection(items: SidebarItem[], id: SidebarCategory): SidebarItem[] {
  return items.map((item) => (item.id === id ? { ...item, isExpanded: !item.isExpanded } : item));
}

export function hideCategory(items: SidebarItem[], id: SidebarCategory): SidebarItem[] {
  return items.filter((item) => item.id !== id);
}

/** Every missing category appended, open, in the master order. */
export function showAll(items: SidebarItem[]): SidebarItem[] {
  const missing = SIDEBAR_CATEGORIES.filter((id) => indexOf(items, id) < 0).map((id) => ({ id, isExpanded: true }));
  return [...items, ...missing];
}

/** The category listed and open (appended when it was not listed). */
export function revealCategory(items: SidebarItem[], id: SidebarCategory): SidebarItem[] {
  if (indexOf(items, id) < 0) return [...items, { id, isExpanded: true }];
  return items.map((item) => (item.id === id ? { ...item, isExpanded: true } : item));
}

/** The dragged section moved to the index of the one it was dropped on. */
export function moveSection(items: SidebarItem[], from: SidebarCategory, to: SidebarCategory | null): SidebarItem[] {
  const source = indexOf(items, from);
  const target = to === null ? -1 : indexOf(items, to);
  if (source < 0 || target < 0 || source === target) return items;
  const next = [...items];
  const [moved] = next.splice(source, 1);
  if (moved) next.splice(target, 0, moved);
  return next;
}

/** The quartic ease-in-out of the scroll to a section. */
export function easeInOutQuart(t: number): number {
  return t < 0.5 ? 8 * t ** 4 : 1 - (-2 * t + 2) ** 4 / 2;
}

export type StationSummary = 'simulated' | 'connecting' | 'offline' | 'online';

/** The command stations in one word, for the dot of the sidebar's header. */
export function stationSummary(
  execMode: unknown,
  stations: readonly { id: string }[],
  statuses: Record<string, unknown> | undefined,
): StationSummary {
  if (execMode === 'Simulation') return 'simulated';
  if (stations.length === 0) return 'connecting';
  const each = stations.map((s) => statuses?.[s.id]);
  if (each.includes('offline')) return 'offline';
  if (each.some((status) => status !== 'online')) return 'connecting';
  return 'online';
}
