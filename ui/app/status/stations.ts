// What the status bar, the sidebar's dot and the power alert say about the command stations:
// read from the mirror only, as the execution loop publishes it.
import { stationSummary, type StationSummary } from '../sidebar/sidebarState';

export type StationStatus = StationSummary;
export type TrackPowerState = 'on' | 'off' | 'short-circuit' | 'emergency-stop';

export interface StationConfig {
  id: string;
  kind?: string;
  host?: string;
  port?: number;
  serial_port?: string;
}

export type StationSymbol = 'check' | 'cross' | 'dots' | 'ring';

const SYMBOLS: Record<StationStatus, StationSymbol> = {
  online: 'check',
  offline: 'cross',
  connecting: 'dots',
  simulated: 'ring',
};

export function stationSymbol(status: StationStatus): StationSymbol {
  return SYMBOLS[status];
}

/** The configured stations; anything but a list of objects with an id counts as none. */
export function stationsOf(hardware: unknown): StationConfig[] {
  const list = (hardware as { command_stations?: unknown } | null | undefined)?.command_stations;
  if (!Array.isArray(list)) return [];
  return list.filter((s): s is StationConfig => typeof s === 'object' && s !== null && typeof (s as StationConfig).id === 'string');
}

/** One station's status as shown: "simulated" in Simulation, "connecting" until one is reported. */
export function displayStatus(execMode: unknown, station: StationConfig, statuses: Record<string, unknown> | undefined): StationStatus {
  if (execMode === 'Simulation') return 'simulated';
  const status = statuses?.[station.id];
  return status === 'online' || status === 'offline' || status === 'connecting' ? status : 'connecting';
}

export function overallStatus(execMode: unknown, stations: readonly StationConfig[], statuses: Record<string, unknown> | undefined): StationStatus {
  return stationSummary(execMode, stations, statuses);
}

export function stationName(station: StationConfig): string {
  return station.id.toUpperCase();
}

/** Where the station is reached: its serial port for Lenz, else host and port. */
export function stationWhere(station: StationConfig): string {
  if (station.kind === 'Lenz') return station.serial_port ?? '';
  return `${station.host ?? ''}:${station.port ?? ''}`;
}

export interface StationItem {
  id: string;
  name: string;
  kind: string;
  where: string;
  status: StationStatus;
}

export type StationItems =
  | { layout: 'none' }
  | { layout: 'each'; stations: StationItem[] }
  | { layout: 'summary'; stations: StationItem[]; online: number; total: number; simulated: boolean };

/** Up to two stations are shown one by one; more are summed up in one item. */
export function stationItems(execMode: unknown, stations: readonly StationConfig[], statuses: Record<string, unknown> | undefined): StationItems {
  if (stations.length === 0) return { layout: 'none' };
  const items = stations.map((station) => ({
    id: station.id,
    name: stationName(station),
    kind: station.kind ?? '',
    where: stationWhere(station),
    status: displayStatus(execMode, station, statuses),
  }));
  if (items.length <= 2) return { layout: 'each', stations: items };
  return {
    layout: 'summary',
    stations: items,
    online: items.filter((s) => s.status === 'online').length,
    total: items.length,
    simulated: execMode === 'Simulation',
  };
}

function powerState(value: unknown): TrackPowerState | null {
  return value === 'on' || value === 'off' || value === 'short-circuit' || value === 'emergency-stop' ? value : null;
}

export interface PowerItem {
  id: string;
  name: string;
  power: TrackPowerState;
}

/** The track power of each station that reported one, in Normal mode only. */
export function trackPowerItems(execMode: unknown, stations: readonly StationConfig[], powers: Record<string, unknown> | undefined): PowerItem[] {
  if (execMode !== 'Normal') return [];
  const items: PowerItem[] = [];
  for (const station of stations) {
    const power = powerState(powers?.[station.id]);
    if (power) items.push({ id: station.id, name: stationName(station), power });
  }
  return items;
}

/** The station the power alert is about: the first in short circuit, else the first without power. */
export function powerAlert(execMode: unknown, stations: readonly StationConfig[], powers: Record<string, unknown> | undefined): PowerItem | null {
  const items = trackPowerItems(execMode, stations, powers);
  return items.find((i) => i.power === 'short-circuit') ?? items.find((i) => i.power === 'off') ?? null;
}
