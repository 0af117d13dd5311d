// The rules of the block and sensor forms: where a block's ends lie on the network, the
// sensors made with a new block, and a creation that resumes where it failed.
import type { Invoke } from './trackRules';

export interface PortReference {
  track: number;
  port: number;
}

export interface NetworkPosition {
  track_id: number;
  path_id: number;
  abscissa: number;
}

export interface ActivePath {
  pathId: number;
  fromPort: number;
  toPort: number;
  /** The path's length, or the flexible length of a flexible track. */
  length: number;
}

/** A block end as a position on its track's active path: 0 at the path's from-port, else its length. */
export function portPosition(port: PortReference, path: ActivePath): NetworkPosition {
  return { track_id: port.track, path_id: path.pathId, abscissa: port.port === path.fromPort ? 0 : path.length };
}

const POINT_SENSOR_MM = 10;

/**
 * The stretch of a point sensor at a block end: from the end 10 mm into the path (towards its
 * middle), at most half the path when both ends are on one track, else at most its length.
 */
export function pointSensorSpan(end: NetworkPosition, length: number, bothOnOneTrack: boolean): [NetworkPosition, NetworkPosition] {
  const reach = Math.min(POINT_SENSOR_MM, bothOnOneTrack ? length / 2 : length);
  const inside = end.abscissa === 0 ? reach : end.abscissa - reach;
  return [end, { ...end, abscissa: inside }];
}

export type SensorGeneration = 'none' | 'continuous' | 'points';

export function sensorGeneration(stored: unknown): SensorGeneration {
  return stored === 'continuous' || stored === 'points' ? stored : 'none';
}

export interface SensorOrder {
  key: 'zone' | 'start' | 'end';
  address: unknown;
  isInverted: boolean;
  from: NetworkPosition;
  to: NetworkPosition;
}

export interface BlockEnds {
  from: PortReference;
  to: PortReference;
  fromPath: ActivePath | null;
  toPath: ActivePath | null;
}

/** The sensors to make with a new block, by the chosen generation; none when a part is missing. */
export function generatedSensors(
  generation: SensorGeneration,
  ends: BlockEnds,
  addresses: { zone?: unknown; start?: unknown; end?: unknown },
  inverted: { zone?: boolean; start?: boolean; end?: boolean } = {},
): SensorOrder[] {
  if (generation === 'none' || !ends.fromPath || !ends.toPath) return [];
  const start = portPosition(ends.from, ends.fromPath);
  const end = portPosition(ends.to, ends.toPath);
  if (generation === 'continuous') {
    return addresses.zone ? [{ key: 'zone', address: addresses.zone, isInverted: inverted.zone ?? false, from: start, to: end }] : [];
  }
  if (!addresses.start || !addresses.end) return [];
  const oneTrack = ends.from.track === ends.to.track;
  const [startFrom, startTo] = pointSensorSpan(start, ends.fromPath.length, oneTrack);
  const [endFrom, endTo] = pointSensorSpan(end, ends.toPath.length, oneTrack);
  return [
    { key: 'start', address: addresses.start, isInverted: inverted.start ?? false, from: startFrom, to: startTo },
    { key: 'end', address: addresses.end, isInverted: inverted.end ?? false, from: endFrom, to: endTo },
  ];
}

/** What a new block's creation has done so far: kept by the form so that a retry goes on from there. */
export interface CreationProgress {
  blockId: number | null;
  name: string | null;
  sensorsDone: SensorOrder['key'][];
}

export function freshProgress(): CreationProgress {
  return { blockId: null, name: null, sensorsDone: [] };
}

/**
 * Creates the block and then its sensors, skipping what an earlier attempt already made: a
 * second Save after a refused sensor keeps the block it created and retries only the rest.
 * The progress is updated in place; a failure is thrown after it.
 */
export async function createBlockWithSensors(
  invoke: Invoke,
  request: { name: string; from: PortReference; to: PortReference; sensors: SensorOrder[] },
  progress: CreationProgress,
): Promise<number> {
  if (progress.blockId === null) {
    progress.blockId = await invoke<number>('create_block', { name: request.name, from: request.from, to: request.to });
    progress.name = request.name;
  } else if (progress.name !== request.name) {
    await invoke('update_block_name', { id: progress.blockId, name: request.name });
    progress.name = request.name;
  }
  for (const sensor of request.sensors) {
    if (progress.sensorsDone.includes(sensor.key)) continue;
    await invoke('create_sensor', {
      address: sensor.address,
      isInverted: sensor.isInverted,
      from: sensor.from,
      to: sensor.to,
      blockId: progress.blockId,
    });
    progress.sensorsDone.push(sensor.key);
  }
  return progress.blockId;
}

/** A sensor address as the plan and the headers write it. */
export function sensorAddressText(address: Record<string, unknown> | null | undefined): string | null {
  if (!address) return null;
  const pair = (a: string, b: string) => `${String(address[a])}.${String(address[b])}`;
  if (address.type === 'RBus') return `R-Bus ${pair('address', 'input')}`;
  if (address.type === 'S88') return `S88 ${pair('module', 'port')}`;
  if (address.type === 'RS') return `RS ${pair('module', 'input')}`;
  if (address.type === 'Wio') return `WIO ${pair('node', 'pin')}`;
  return null;
}

const NO_ADDRESS = { type: 'Wio', node: 0, pin: 0 };

/** Whether two sensor addresses differ; a missing one counts as WIO 0/0. */
export function addressesDiffer(a: unknown, b: unknown): boolean {
  const x = (a ?? NO_ADDRESS) as Record<string, unknown>;
  const y = (b ?? NO_ADDRESS) as Record<string, unknown>;
  const keys = new Set([...Object.keys(x), ...Object.keys(y)]);
  for (const key of keys) if (x[key] !== y[key]) return true;
  return false;
}
