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

/** A sensor a new block's creation made, with what it was made from. */
export interface MadeSensor {
  key: SensorOrder['key'];
  id: number;
  order: SensorOrder;
}

/** What a new block's creation has done so far: kept by the form so that a retry goes on from there. */
export interface CreationProgress {
  blockId: number | null;
  name: string | null;
  /** The ends the block was made or last redefined with. */
  ends: { from: PortReference; to: PortReference } | null;
  sensors: MadeSensor[];
}

export function freshProgress(): CreationProgress {
  return { blockId: null, name: null, ends: null, sensors: [] };
}

const samePort = (a: PortReference, b: PortReference) => a.track === b.track && a.port === b.port;
const samePosition = (a: NetworkPosition, b: NetworkPosition) =>
  a.track_id === b.track_id && a.path_id === b.path_id && Math.abs(a.abscissa - b.abscissa) < 1e-9;
const sameOrder = (a: SensorOrder, b: SensorOrder) =>
  !addressesDiffer(a.address, b.address) && a.isInverted === b.isInverted && samePosition(a.from, b.from) && samePosition(a.to, b.to);

/**
 * Creates the block and then its sensors, going on from what an earlier attempt made: a second
 * Save after a refused sensor keeps the block it created. Between the two the user may have
 * picked other ends or another generation, so the kept block takes the new ends, a sensor made
 * before is updated to its new order or deleted when it is no longer asked for, and only the
 * missing ones are created. The progress is updated in place; a failure is thrown after it.
 */
export async function createBlockWithSensors(
  invoke: Invoke,
  request: { name: string; from: PortReference; to: PortReference; sensors: SensorOrder[] },
  progress: CreationProgress,
): Promise<number> {
  if (progress.blockId === null) {
    progress.blockId = await invoke<number>('create_block', { name: request.name, from: request.from, to: request.to });
    progress.name = request.name;
    progress.ends = { from: request.from, to: request.to };
  } else {
    if (!progress.ends || !samePort(progress.ends.from, request.from) || !samePort(progress.ends.to, request.to)) {
      await invoke('update_block_boundaries', { id: progress.blockId, from: request.from, to: request.to });
      progress.ends = { from: request.from, to: request.to };
    }
    if (progress.name !== request.name) {
      await invoke('update_block_name', { id: progress.blockId, name: request.name });
      progress.name = request.name;
    }
  }
  const blockId = progress.blockId;
  // Stale sensors go first, so that their addresses are free for the ones asked for now.
  for (const made of [...progress.sensors]) {
    if (request.sensors.some((s) => s.key === made.key)) continue;
    await invoke('delete_sensor', { id: made.id });
    progress.sensors = progress.sensors.filter((s) => s !== made);
  }
  for (const sensor of request.sensors) {
    const fields = { address: sensor.address, isInverted: sensor.isInverted, from: sensor.from, to: sensor.to, blockId };
    const made = progress.sensors.find((s) => s.key === sensor.key);
    if (made) {
      if (sameOrder(made.order, sensor)) continue;
      await invoke('update_sensor', { id: made.id, ...fields });
      made.order = sensor;
      continue;
    }
    const id = await invoke<number>('create_sensor', fields);
    progress.sensors.push({ key: sensor.key, id, order: sensor });
  }
  return blockId;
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
