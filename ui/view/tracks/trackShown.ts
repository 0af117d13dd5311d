// What each drawn track shows of the mirror and of the edit state, worked out once for the whole
// layout. A track whose part is unchanged keeps the very same object, so its component (compared
// by identity) does not draw again when some other track, block or sensor changes.
import { isEqual } from 'lodash-es';

import type { BlockLike } from './trackLook';

export interface SensorPiece {
  sensorId: number;
  pathId: number;
  from: number;
  to: number;
  active: boolean;
  selected: boolean;
  hovered: boolean;
}

export interface StartingBlock {
  id: number;
  name: string;
  port: number;
  /** The block's own speed limit, shown as a sign at its start. */
  limit?: number;
}

export interface PortMarker {
  port: number;
  faulty: boolean;
}

export interface TrackShown {
  selected: boolean;
  preview: boolean;
  hovered: boolean;
  /** The pointer picks tracks (edit mode, no tool). */
  hoverable: boolean;
  /** The block the track lies in, unless that block is being edited. */
  block?: BlockLike;
  blockSelected: boolean;
  blockHovered: boolean;
  sensors: SensorPiece[];
  markers: PortMarker[];
  startingBlocks: StartingBlock[];
  trackLimit?: number;
  divergingLimit?: number;
  /** Turnouts only: a refetch must not flash them. */
  snapshot: number;
}

interface EntityRef {
  type: string;
  id: number | string;
}

export interface ShownEdit {
  appMode: string;
  creationMode: string | null;
  selection: EntityRef | null;
  hoveredSelection: EntityRef | null;
  selectedTrackIds: number[];
  boxPreviewTrackIds: number[];
  editingBlockId: number | null;
  editingSensorId: number | null;
}

interface PortReference {
  track: number;
  port: number;
}

interface RawBlock extends BlockLike {
  from?: { track: number; port: number };
}

export interface ShownMirror {
  trackToBlock?: Record<string, unknown>;
  blocks?: Record<string, unknown>;
  sensors?: Record<string, unknown>;
  sensorSegments?: Record<string, unknown>;
  connections?: unknown[];
  connectivityIssues?: unknown[];
  speedLimits?: unknown;
  snapshotVersion?: number | undefined;
}

export interface ShownTrack {
  id: number;
  turnout: boolean;
  ports: number[];
}

type Limits = { tracks?: Record<string, number | null>; blocks?: Record<string, number | null>; diverging?: Record<string, number | null> };

const is = (entity: EntityRef | null, type: string, id: number) => entity !== null && entity.type === type && entity.id === id;

function listInto<T>(map: Map<number, T[]>, key: number, item: T) {
  const list = map.get(key);
  if (list) list.push(item);
  else map.set(key, [item]);
}

function limitOf(table: Record<string, number | null> | undefined, id: number): number | undefined {
  const value = table?.[String(id)];
  return typeof value === 'number' ? value : undefined;
}

/** Per track: the sensors laid on it, the blocks starting at it, its connected and faulty ports. */
function indexMirror(mirror: ShownMirror, edit: ShownEdit) {
  const sensors = new Map<number, SensorPiece[]>();
  for (const [key, parts] of Object.entries(mirror.sensorSegments ?? {})) {
    const sensorId = Number(key);
    if (sensorId === edit.editingSensorId || !Array.isArray(parts)) continue;
    const entity = mirror.sensors?.[key] as { state?: boolean } | undefined;
    const flags = { active: entity?.state === true, selected: is(edit.selection, 'sensor', sensorId), hovered: is(edit.hoveredSelection, 'sensor', sensorId) };
    for (const [trackId, pathId, from, to] of parts as [number, number, number, number][]) {
      listInto(sensors, trackId, { sensorId, pathId, from, to, ...flags });
    }
  }
  const limits = mirror.speedLimits as Limits | undefined;
  const starting = new Map<number, StartingBlock[]>();
  for (const block of Object.values(mirror.blocks ?? {}) as RawBlock[]) {
    if (!block?.from) continue;
    const limit = limitOf(limits?.blocks, block.id);
    listInto(starting, block.from.track, { id: block.id, name: block.name ?? '', port: block.from.port, ...(limit === undefined ? {} : { limit }) });
  }
  const connected = new Map<number, Set<number>>();
  for (const link of (mirror.connections ?? []) as [PortReference, PortReference][]) {
    for (const end of link ?? []) {
      if (!end) continue;
      const set = connected.get(end.track) ?? new Set<number>();
      set.add(end.port);
      connected.set(end.track, set);
    }
  }
  const faulty = new Map<number, Set<number>>();
  for (const issue of (mirror.connectivityIssues ?? []) as { track_id: number; port_id: number; suggested_port_id?: number | null }[]) {
    const set = faulty.get(issue.track_id) ?? new Set<number>();
    set.add(issue.port_id);
    if (typeof issue.suggested_port_id === 'number') set.add(issue.suggested_port_id);
    faulty.set(issue.track_id, set);
  }
  return { sensors, starting, connected, faulty, limits };
}

/**
 * What every track shows, keyed by track id. An entry equal to the one in `previous` is that
 * same object.
 */
export function tracksShown(
  tracks: ShownTrack[],
  mirror: ShownMirror,
  edit: ShownEdit,
  previous: Map<number, TrackShown> = new Map(),
): Map<number, TrackShown> {
  const index = indexMirror(mirror, edit);
  const selected = new Set(edit.selectedTrackIds);
  const preview = new Set(edit.boxPreviewTrackIds);
  const editMode = edit.appMode === 'Edit';
  const hoverable = editMode && edit.creationMode === null;
  const snapshot = mirror.snapshotVersion ?? 0;
  const shown = new Map<number, TrackShown>();
  for (const track of tracks) {
    const blockId = mirror.trackToBlock?.[String(track.id)];
    const rawBlock = typeof blockId === 'number' ? (mirror.blocks?.[String(blockId)] as RawBlock | undefined) : undefined;
    const block = rawBlock && rawBlock.id !== edit.editingBlockId ? rawBlock : undefined;
    const connected = index.connected.get(track.id);
    const faulty = index.faulty.get(track.id);
    const markers: PortMarker[] = [];
    for (const port of track.ports) {
      const fault = faulty?.has(port) ?? false;
      if (fault || (editMode && connected?.has(port))) markers.push({ port, faulty: fault });
    }
    const trackLimit = limitOf(index.limits?.tracks, track.id);
    const divergingLimit = track.turnout ? limitOf(index.limits?.diverging, track.id) : undefined;
    const next: TrackShown = {
      selected: selected.has(track.id),
      preview: preview.has(track.id),
      hovered: is(edit.hoveredSelection, 'track', track.id),
      hoverable,
      ...(block ? { block } : {}),
      blockSelected: block !== undefined && is(edit.selection, 'block', block.id),
      blockHovered: block !== undefined && is(edit.hoveredSelection, 'block', block.id),
      sensors: index.sensors.get(track.id) ?? [],
      markers,
      startingBlocks: index.starting.get(track.id) ?? [],
      ...(trackLimit === undefined ? {} : { trackLimit }),
      ...(divergingLimit === undefined ? {} : { divergingLimit }),
      snapshot: track.turnout ? snapshot : 0,
    };
    const before = previous.get(track.id);
    shown.set(track.id, before && isEqual(before, next) ? before : next);
  }
  return shown;
}
