// The page's copy of the open project. A full refetch fills it and the back end's
// "project-update" events keep it current; components only read it.
import { produce, type Draft } from 'immer';
import { get, setWith } from 'lodash-es';
import { create } from 'zustand';

import type { Json } from './bridge';
import { shareStructure } from './sharing';

export type Table<T = Json> = Record<string, T>;

export interface EntityTable<T = Json> {
  entities: Table<T>;
}

/** The mirror's members; those filled only by the refetch or by events may be absent. */
export interface ProjectMirror {
  locomotives: EntityTable;
  trains: EntityTable;
  infra: {
    tracks: EntityTable;
    blocks: EntityTable;
    sensors: EntityTable;
    actuators: EntityTable;
    routes: EntityTable;
    connections: Json[];
    trackToBlock: Table;
    connectivityIssues: Json[];
    speedLimits?: Json;
    levels?: Json;
    definitions?: Table;
    paths?: Table;
    ports?: Table;
  };
  sensorSegments: Table;
  travels: { queued: Json[]; active: EntityTable; finished: Json[] };
  floating_locomotives: Json[];
  scenery: { objects: { next_id: number; entities: Table }; terrain?: Json; structures?: Json };
  hardware?: Json;
  stationStatus?: Table;
  trackPower?: Table;
  stationDetails?: Table;
  missingLocomotives?: Json[];
  uncontrolledLocomotives?: Json[];
  autoSpeeds?: Table;
  baseboard?: Json;
  mode?: string;
  interaction_mode?: string;
  snapshotVersion?: number;
}

export interface MirrorUpdate {
  path: string;
  value: unknown;
}

export function initialMirror(): ProjectMirror {
  return {
    locomotives: { entities: {} },
    trains: { entities: {} },
    infra: {
      tracks: { entities: {} },
      blocks: { entities: {} },
      sensors: { entities: {} },
      actuators: { entities: {} },
      routes: { entities: {} },
      connections: [],
      trackToBlock: {},
      connectivityIssues: [],
    },
    sensorSegments: {},
    travels: { queued: [], active: { entities: {} }, finished: [] },
    floating_locomotives: [],
    scenery: { objects: { next_id: 0, entities: {} } },
  };
}

export const useMirror = create<ProjectMirror>()(() => initialMirror());

type Container = Record<string, unknown>;

function isContainer(value: unknown): value is Container {
  return typeof value === 'object' && value !== null;
}

// Every segment is an object key, digits included: a missing container is made an object,
// never an array.
function storeAt(draft: Draft<ProjectMirror>, segments: string[], value: unknown) {
  setWith(draft, segments, value, (existing: unknown) => (isContainer(existing) ? existing : {}));
}

function removeAt(draft: Draft<ProjectMirror>, segments: string[]) {
  const parent: unknown = segments.length > 1 ? get(draft, segments.slice(0, -1)) : draft;
  const last = segments[segments.length - 1] as string;
  if (isContainer(parent) && Object.prototype.hasOwnProperty.call(parent, last)) delete parent[last];
}

function applyOne(draft: Draft<ProjectMirror>, { path, value }: MirrorUpdate) {
  const segments = path.split('.');
  if (value === null) removeAt(draft, segments);
  else storeAt(draft, segments, value);
}

// The refetch's buffer: the live updates that arrived since the first running refetch began.
let nesting = 0;
let buffered: MirrorUpdate[] = [];

// The updates of a batch of events being delivered, applied together when it ends.
let pending: MirrorUpdate[] | null = null;

function commit(updates: MirrorUpdate[]): void {
  if (updates.length === 0) return;
  useMirror.setState((state) => produce(state, (draft) => updates.forEach((update) => applyOne(draft, update))), true);
  if (nesting > 0) buffered.push(...updates);
}

/** Applies updates in order as one state change; a running refetch also keeps them. */
export function applyUpdates(updates: MirrorUpdate[]): void {
  if (pending) pending.push(...updates);
  else commit(updates);
}

/**
 * Runs `deliver` with every update it applies held back, then applies them in order as one state
 * change: a load sends hundreds of updates in one batch, and one change each would copy the same
 * tables hundreds of times. Inside, the mirror still reads as before the batch.
 */
export function batchUpdates(deliver: () => void): void {
  if (pending) {
    deliver();
    return;
  }
  pending = [];
  try {
    deliver();
  } finally {
    const updates = pending;
    pending = null;
    commit(updates);
  }
}

export function applyUpdate(path: string, value: unknown): void {
  applyUpdates([{ path, value }]);
}

export function beginSnapshot(): void {
  if (nesting === 0) buffered = [];
  nesting += 1;
}

export function endSnapshot(): void {
  nesting = Math.max(0, nesting - 1);
  if (nesting === 0) buffered = [];
}

/**
 * Stores a refetch's values, then puts back on top every live update buffered since it
 * began, so that no getter answer older than an event overwrites it. Returns those updates.
 * A part equal to the one held stays the same object, replayed updates included: a refetch
 * of an unchanged project changes only the snapshot version.
 */
export function applySnapshot(entries: MirrorUpdate[]): MirrorUpdate[] {
  const replay = [...buffered];
  useMirror.setState(
    (state) =>
      produce(state, (draft) => {
        for (const { path, value } of entries) {
          const segments = path.split('.');
          // What is equal to what the mirror holds stays the very object it holds.
          const before: unknown = get(state, segments);
          const shared = shareStructure(before, value);
          if (shared !== before) storeAt(draft, segments, shared);
        }
        // A live update replayed is a copy, never the buffered value itself; where it equals
        // what the mirror holds (it was applied when it arrived), it is that held object.
        for (const { path, value } of replay) {
          const segments = path.split('.');
          if (value === null) removeAt(draft, segments);
          else storeAt(draft, segments, shareStructure(get(state, segments), structuredClone(value)));
        }
        draft.snapshotVersion = (draft.snapshotVersion ?? 0) + 1;
      }),
    true,
  );
  return replay;
}

/** Reads any path of the mirror; absent gives undefined. */
export function mirrorAt<T = unknown>(mirror: ProjectMirror, path: string): T | undefined {
  return get(mirror, path.split('.')) as T | undefined;
}

/** Back to an empty mirror and no refetch running (tests). */
export function resetMirror(): void {
  pending = null;
  nesting = 0;
  buffered = [];
  useMirror.setState(initialMirror(), true);
}
