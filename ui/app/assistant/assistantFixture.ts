// Small projects for the assistant's tests: the facts' inputs with a tiny catalogue of a
// straight piece (two ports) and a turnout (three ports).
import { deriveFacts, type AssistantFacts, type FactsInput } from './facts';

export const DEFINITIONS = {
  '1': { id: 1, ports: [11, 12], track_type: 'Fixed' },
  '2': { id: 2, ports: [21, 22, 23], track_type: 'Turnout' },
};

export function factsInput(change: Partial<FactsInput> = {}): FactsInput {
  return {
    projectKey: '1/default-id',
    appMode: 'Edit',
    execMode: 'Simulation',
    edit: {},
    drawingFrame: false,
    baseboard: null,
    tracks: {},
    definitions: DEFINITIONS,
    connections: [],
    actuators: {},
    locomotives: {},
    trains: {},
    trackToBlock: {},
    blocks: {},
    sensors: {},
    sceneryObjects: {},
    terrain: null,
    terrainEdits: 0,
    travels: { queued: [], active: { entities: {} }, finished: [] },
    hardware: { command_stations: [] },
    stationStatus: {},
    stored: { drove: false },
    defaultStationHost: '192.168.0.111',
    ...change,
  };
}

export const facts = (change: Partial<FactsInput> = {}): AssistantFacts => deriveFacts(factsInput(change));

/** Placed tracks by id: [id, definition] pairs. */
export const tracks = (...list: [number, number][]) =>
  Object.fromEntries(list.map(([id, definition]) => [String(id), { id, definition, position: { x: 0, y: 0 }, rotation: 0 }]));

export const link = (a: [number, number], b: [number, number]) => [
  { track: a[0], port: a[1] },
  { track: b[0], port: b[1] },
];

/** Three straight pieces joined in a ring: no free end. */
export const closedRing = { tracks: tracks([1, 1], [2, 1], [3, 1]), connections: [link([1, 12], [2, 11]), link([2, 12], [3, 11]), link([3, 12], [1, 11])] };

export const table = <T extends { id: number }>(...rows: T[]) => Object.fromEntries(rows.map((r) => [String(r.id), r]));

export const loco = (id: number, more: Record<string, unknown> = {}) => ({ id, name: `L${id}`, address: id + 2, functions: [], target_speed: 0, ...more });
export const train = (id: number, locoId: number, status: unknown, trackId = 1) => ({
  id,
  composition: [{ type: 'Locomotive', id: locoId, reversed: false }],
  status,
  position: { track_id: trackId, path_id: 0, abscissa: 0 },
});

/** Facts with these members changed, for the rules that read only a few. */
export const withFacts = (change: Partial<AssistantFacts>): AssistantFacts => ({ ...facts(), ...change });
