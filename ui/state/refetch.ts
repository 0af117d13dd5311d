// The full refetch of the mirror through the getter commands, at start, after
// "project-loaded" and after an undo or redo.
import { invoke as bridgeInvoke } from './bridge';
import { plainText } from './errors';
import { loadEnded, loadReached, useLoadProgress } from './loadProgress';
import { applySnapshot, beginSnapshot, endSnapshot, type MirrorUpdate } from './mirror';

export type Invoke = <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

export const GETTERS = [
  'get_all_sensors',
  'get_all_locomotives',
  'get_all_blocks',
  'get_all_sensor_segments',
  'get_all_track_to_block',
  'get_all_tracks',
  'get_all_actuators',
  'get_all_connections',
  'get_all_routes',
  'audit_infrastructure',
  'get_queued_travels',
  'get_active_travels',
  'get_finished_travels',
  'get_floating_locomotives',
  'get_project_metadata',
  'get_interaction_mode',
  'get_execution_mode',
  'get_all_trains',
  'get_hardware_config',
  'get_station_statuses',
  'get_track_powers',
  'get_station_details',
  'get_missing_locomotives',
  'get_auto_speeds',
  'get_speed_limits',
  'get_levels',
  'get_scenery',
  'get_baseboard',
] as const;

export type Getter = (typeof GETTERS)[number];
export type GetterAnswers = Record<Getter, unknown>;

/** What the refetch hands to its owner besides the mirror. */
export interface RefetchSinks {
  setMetadata(metadata: unknown): void;
  setInteractionMode(mode: unknown): void;
  setExecMode(mode: unknown): void;
  setConnections(connections: unknown): void;
  /** The failure as plain text, or null once a refetch succeeded. */
  setError(text: string | null): void;
}

function keyById(list: unknown): Record<string, unknown> {
  const table: Record<string, unknown> = {};
  if (!Array.isArray(list)) return table;
  for (const entry of list) {
    const id = (entry as { id?: unknown } | null)?.id;
    if (id !== undefined && id !== null) table[String(id)] = entry;
  }
  return table;
}

const or = <T>(value: unknown, fallback: T) => (value === undefined || value === null ? fallback : value);

/** The mirror's paths and values from the getters' answers, in the order they are stored. */
export function snapshotEntries(a: GetterAnswers): MirrorUpdate[] {
  const scenery = (a.get_scenery ?? {}) as { objects?: unknown; terrain?: unknown; structures?: unknown };
  const entries: [string, unknown][] = [
    ['infra.sensors.entities', keyById(a.get_all_sensors)],
    ['locomotives.entities', keyById(a.get_all_locomotives)],
    ['trains.entities', keyById(a.get_all_trains)],
    ['infra.blocks.entities', keyById(a.get_all_blocks)],
    ['sensorSegments', or(a.get_all_sensor_segments, {})],
    ['infra.trackToBlock', or(a.get_all_track_to_block, {})],
    ['infra.tracks.entities', keyById(a.get_all_tracks)],
    ['infra.actuators.entities', keyById(a.get_all_actuators)],
    ['infra.connections', or(a.get_all_connections, [])],
    ['infra.routes.entities', keyById(a.get_all_routes)],
    ['infra.connectivityIssues', or(a.audit_infrastructure, [])],
    ['travels.queued', or(a.get_queued_travels, [])],
    ['travels.active.entities', or(a.get_active_travels, {})],
    ['travels.finished', or(a.get_finished_travels, [])],
    ['floating_locomotives', or(a.get_floating_locomotives, [])],
    ['hardware', or(a.get_hardware_config, null)],
    ['stationStatus', or(a.get_station_statuses, {})],
    ['trackPower', or(a.get_track_powers, {})],
    ['stationDetails', or(a.get_station_details, {})],
    ['missingLocomotives', or(a.get_missing_locomotives, [])],
    ['autoSpeeds', or(a.get_auto_speeds, {})],
    ['infra.speedLimits', or(a.get_speed_limits, {})],
    ['infra.levels', or(a.get_levels, { next_id: 0, entities: {} })],
    ['scenery.objects', or(scenery.objects, { next_id: 0, entities: {} })],
    ['scenery.terrain', or(scenery.terrain, null)],
    ['scenery.structures', or(scenery.structures, null)],
    ['baseboard', or(a.get_baseboard, null)],
  ];
  return entries.map(([path, value]) => ({ path, value }));
}

function lastValue(updates: MirrorUpdate[], path: string): unknown {
  for (let i = updates.length - 1; i >= 0; i -= 1) if (updates[i]?.path === path) return updates[i]?.value;
  return undefined;
}

function nextFrame(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(resolve, 0));
    else setTimeout(resolve, 0);
  });
}

/** Refetches the whole mirror; a failure keeps what the mirror had and reports its text. */
export async function fetchState(sinks: RefetchSinks, invoke: Invoke = bridgeInvoke): Promise<void> {
  beginSnapshot();
  try {
    loadReached('fetching');
    const answers = await Promise.all(GETTERS.map((name) => invoke(name, {})));
    const byName = Object.fromEntries(GETTERS.map((name, i) => [name, answers[i]])) as GetterAnswers;
    if (useLoadProgress.getState().phase !== null) {
      // The step shows before the view starts drawing a large layout.
      loadReached('drawing');
      await nextFrame();
    }
    const live = applySnapshot(snapshotEntries(byName));
    sinks.setMetadata(byName.get_project_metadata);
    sinks.setInteractionMode(lastValue(live, 'interaction_mode') ?? byName.get_interaction_mode);
    sinks.setExecMode(lastValue(live, 'mode') ?? byName.get_execution_mode);
    sinks.setConnections(byName.get_all_connections);
    sinks.setError(null);
  } catch (failure) {
    loadEnded();
    sinks.setError(plainText(failure));
  } finally {
    endSnapshot();
  }
}
