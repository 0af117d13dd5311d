// When the command station does not know locomotives of the project, they are announced once:
// the same ones do not bring the dialog back until the list has been empty.

export interface MissingLocomotive {
  name: string;
  id: number;
  address: number;
}

export interface Announcement {
  announced: ReadonlySet<number>;
  open: boolean;
}

export const NOTHING_ANNOUNCED: Announcement = { announced: new Set(), open: false };

export function nextAnnouncement(previous: Announcement, ids: readonly number[]): Announcement {
  if (ids.length === 0) return NOTHING_ANNOUNCED;
  if (ids.every((id) => previous.announced.has(id))) return previous;
  return { announced: new Set([...previous.announced, ...ids]), open: true };
}

export function missingList(value: unknown): MissingLocomotive[] {
  if (!Array.isArray(value)) return [];
  return value.filter((l): l is MissingLocomotive => typeof l === 'object' && l !== null && typeof (l as MissingLocomotive).id === 'number');
}
