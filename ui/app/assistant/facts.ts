// What the assistant knows about the project and the editing state, derived from plain data so
// that every rule over it is a pure function.
import { DEFAULT_STATION_HOST } from '../../panels/settings/projectSettings';

export type Hand = 'positioning' | 'frame' | 'shaping' | 'creating' | 'piece' | 'tool' | 'none';
export type StationShown = 'simulated' | 'online' | 'offline' | 'connecting';

export interface AssistantFacts {
  /** The project shown, or null without one or while its tracks cannot be read yet. */
  projectId: string | null;
  appMode: string;
  execMode: string;
  hand: Hand;
  creating: string | null;
  hasFrame: boolean;
  frameShape: string | null;
  frameOutline: string | null;
  frameSized: boolean;
  tracks: number;
  freeEnds: number;
  turnouts: number;
  turnoutsMissingAddress: number[];
  actuatorsMissingAddress: number[];
  motorsMissingAddress: number;
  firstTurnout: number | null;
  locos: number;
  firstLoco: number | null;
  firstLocoAddress: number | null;
  trains: number;
  trainsPlaced: number;
  trainsInBlock: number;
  firstUnplacedLoco: number | null;
  firstPlacedLoco: number | null;
  drivenLocoFunctions: number;
  moving: boolean;
  drove: boolean;
  blocks: number;
  blocksWithoutSensor: number;
  sensorsToSet: number[];
  freeSensors: number[];
  firstBlockSensor: number | null;
  sceneryObjects: number;
  roads: number;
  hasTerrain: boolean;
  terrainEdits: number;
  travels: number;
  travelled: boolean;
  station: { isFactoryDefault: boolean; status: StationShown };
}

type Table = Record<string, unknown> | null | undefined;

/** Everything the facts are made from, as the mirror and the editing state hold it. */
export interface FactsInput {
  /** The project's key (its session and metadata id); null without a project. */
  projectKey: string | null;
  appMode: string;
  execMode: string;
  edit: {
    isLocoPositioning?: boolean;
    assigningLocoId?: number | null;
    pathEditingTrackId?: number | null;
    creationMode?: string | null;
    selectedTrackDef?: unknown;
    sceneryTool?: string | null;
  };
  drawingFrame: boolean;
  baseboard: unknown;
  tracks: Table;
  definitions: Table;
  connections: unknown;
  actuators: Table;
  locomotives: Table;
  trains: Table;
  trackToBlock: Table;
  blocks: Table;
  sensors: Table;
  sceneryObjects: Table;
  terrain: unknown;
  terrainEdits: number;
  travels: { queued?: unknown; active?: { entities?: Table }; finished?: unknown } | null | undefined;
  hardware: unknown;
  stationStatus: Table;
  stored: { drove: boolean; frameSized?: boolean; travelled?: boolean };
  defaultStationHost?: string;
}

type Entity = Record<string, unknown> & { id: number };

const num = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);

/** The entities of a table that carry a numeric id, in ascending id order. */
function entities(table: Table): Entity[] {
  if (!table || typeof table !== 'object') return [];
  return Object.values(table)
    .filter((e): e is Entity => typeof e === 'object' && e !== null && num((e as Entity).id) !== null)
    .sort((a, b) => a.id - b.id);
}

const length = (v: unknown) => (Array.isArray(v) ? v.length : 0);

export function handOf(edit: FactsInput['edit'], drawingFrame: boolean): Hand {
  if (edit.isLocoPositioning || (edit.assigningLocoId ?? null) !== null) return 'positioning';
  if (drawingFrame) return 'frame';
  if ((edit.pathEditingTrackId ?? null) !== null) return 'shaping';
  if ((edit.creationMode ?? null) !== null) return 'creating';
  if (edit.selectedTrackDef !== null && edit.selectedTrackDef !== undefined) return 'piece';
  if ((edit.sceneryTool ?? null) !== null) return 'tool';
  return 'none';
}

/** JSON text with the members of every object sorted, so equal addresses compare equal. */
export function sortedJson(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(sortedJson).join(',')}]`;
  if (value && typeof value === 'object') {
    const keys = Object.keys(value).sort();
    return `{${keys.map((k) => `${JSON.stringify(k)}:${sortedJson((value as Record<string, unknown>)[k])}`).join(',')}}`;
  }
  return JSON.stringify(value ?? null);
}

const SYSTEM_OF_STATION: Record<string, string> = { Z21: 'RBus', ECoS: 'S88', Lenz: 'RS' };

/** Whether the first station reads sensors of this address system (all without a station). */
export function stationReads(station: Record<string, unknown> | null, system: unknown): boolean {
  if (!station) return true;
  if (system === 'Wio') return true;
  return SYSTEM_OF_STATION[String(station.kind)] === system;
}

function firstStationOf(hardware: unknown): Record<string, unknown> | null {
  const list = (hardware as { command_stations?: unknown } | null | undefined)?.command_stations;
  const first = Array.isArray(list) ? list[0] : undefined;
  return typeof first === 'object' && first !== null ? (first as Record<string, unknown>) : null;
}

function stationFacts(input: FactsInput): AssistantFacts['station'] {
  const station = firstStationOf(input.hardware);
  const host = input.defaultStationHost ?? DEFAULT_STATION_HOST;
  const isFactoryDefault = !station || (station.kind === 'Z21' && station.host === host && station.port === 21105);
  if (input.execMode === 'Simulation') return { isFactoryDefault, status: 'simulated' };
  const status = station ? input.stationStatus?.[String(station.id)] : undefined;
  return { isFactoryDefault, status: status === 'online' || status === 'offline' || status === 'connecting' ? status : 'connecting' };
}

const missing = (actuator: Entity) => (num(actuator.address) ?? 0) <= 0 || actuator.address_chosen !== true;

function turnoutFacts(input: FactsInput, placed: Entity[], definitions: Record<string, Record<string, unknown>>) {
  const turnoutIds = placed.filter((t) => definitions[String(t.definition)]?.track_type === 'Turnout').map((t) => t.id);
  const actuators = entities(input.actuators);
  const turnoutsMissingAddress: number[] = [];
  const actuatorsMissingAddress: number[] = [];
  let withoutActuator = 0;
  for (const id of turnoutIds) {
    const own = actuators.filter((a) => a.track_id === id);
    const bad = own.filter(missing);
    if (own.length === 0) withoutActuator += 1;
    if (own.length === 0 || bad.length > 0) turnoutsMissingAddress.push(id);
    actuatorsMissingAddress.push(...bad.map((a) => a.id));
  }
  return {
    turnouts: turnoutIds.length,
    turnoutsMissingAddress,
    actuatorsMissingAddress,
    motorsMissingAddress: actuatorsMissingAddress.length + withoutActuator,
    firstTurnout: turnoutsMissingAddress[0] ?? turnoutIds[0] ?? null,
  };
}

function freeEndsOf(placed: Entity[], definitions: Record<string, Record<string, unknown>>, connections: unknown): number {
  const used = new Set<string>();
  if (Array.isArray(connections)) {
    for (const pair of connections) {
      if (!Array.isArray(pair)) continue;
      for (const end of pair) {
        const e = end as { track?: unknown; port?: unknown } | null;
        if (e) used.add(`${String(e.track)}:${String(e.port)}`);
      }
    }
  }
  let free = 0;
  for (const track of placed) {
    const ports = definitions[String(track.definition)]?.ports;
    if (!Array.isArray(ports)) continue;
    for (const port of ports) if (!used.has(`${track.id}:${String(port)}`)) free += 1;
  }
  return free;
}

const locomotivesIn = (train: Entity): number[] =>
  (Array.isArray(train.composition) ? (train.composition as { type?: unknown; id?: unknown }[]) : [])
    .filter((v) => v.type === 'Locomotive' && num(v.id) !== null)
    .map((v) => v.id as number);

function trainFacts(input: FactsInput) {
  const trains = entities(input.trains);
  const placed = trains.filter((t) => t.status !== 'OffNetwork');
  const inBlock = placed.filter((t) => {
    const track = (t.position as { track_id?: unknown } | undefined)?.track_id;
    return track !== undefined && input.trackToBlock?.[String(track)] !== undefined && input.trackToBlock?.[String(track)] !== null;
  });
  const unplaced = trains.find((t) => t.status === 'OffNetwork');
  return {
    trains: trains.length,
    trainsPlaced: placed.length,
    trainsInBlock: inBlock.length,
    firstUnplacedLoco: unplaced ? (locomotivesIn(unplaced)[0] ?? null) : null,
    firstPlacedLoco: placed[0] ? (locomotivesIn(placed[0])[0] ?? null) : null,
    placedLocos: new Set(placed.flatMap(locomotivesIn)),
  };
}

function sensorFacts(input: FactsInput) {
  const blocks = entities(input.blocks);
  const sensors = entities(input.sensors);
  const inBlock = (s: Entity) => num(s.block_id) !== null;
  const named = new Set(sensors.filter(inBlock).map((s) => s.block_id as number));
  const station = firstStationOf(input.hardware);
  const addressCount = new Map<string, number>();
  for (const s of sensors) {
    const key = sortedJson(s.address);
    addressCount.set(key, (addressCount.get(key) ?? 0) + 1);
  }
  const toSet = sensors
    .filter(inBlock)
    .filter((s) => (addressCount.get(sortedJson(s.address)) ?? 0) > 1 || !stationReads(station, (s.address as { type?: unknown } | null)?.type))
    .sort((a, b) => (a.block_id as number) - (b.block_id as number) || a.id - b.id);
  return {
    blocks: blocks.length,
    blocksWithoutSensor: blocks.filter((b) => !named.has(b.id)).length,
    sensorsToSet: toSet.map((s) => s.id),
    freeSensors: sensors.filter((s) => !inBlock(s)).map((s) => s.id),
    firstBlockSensor: sensors.find(inBlock)?.id ?? null,
  };
}

function travelCounts(travels: FactsInput['travels']) {
  const finished = length(travels?.finished);
  const active = Object.keys(travels?.active?.entities ?? {}).length;
  return { started: finished + active, all: finished + active + length(travels?.queued) };
}

export function deriveFacts(input: FactsInput): AssistantFacts {
  const definitions = (input.definitions ?? {}) as Record<string, Record<string, unknown>>;
  const catalogueLoaded = input.definitions !== null && input.definitions !== undefined && Object.keys(definitions).length > 0;
  const placed = entities(input.tracks);
  const baseboard = input.baseboard as { outline?: unknown; template?: { type?: string } | null } | null | undefined;
  const hasFrame = Boolean(baseboard);
  const locos = entities(input.locomotives);
  const trains = trainFacts(input);
  const driven = locos.find((l) => l.id === trains.firstPlacedLoco) ?? locos[0];
  const station = stationFacts(input);
  const stationLive = input.execMode !== 'Normal' || station.status === 'online';
  const moving =
    input.appMode === 'Manual' &&
    stationLive &&
    locos.some(
      (l) => (input.execMode === 'Normal' || trains.placedLocos.has(l.id)) && ((num(l.speed) ?? 0) !== 0 || (num(l.target_speed) ?? 0) !== 0),
    );
  const objects = entities(input.sceneryObjects);
  const travels = travelCounts(input.travels);
  return {
    projectId: input.projectKey !== null && (placed.length === 0 || catalogueLoaded) ? input.projectKey : null,
    appMode: input.appMode,
    execMode: input.execMode,
    hand: handOf(input.edit, input.drawingFrame),
    creating: input.edit.creationMode ?? null,
    hasFrame,
    frameShape: hasFrame ? (baseboard?.template?.type ?? 'Free') : null,
    frameOutline: hasFrame ? JSON.stringify(baseboard?.outline ?? null) : null,
    frameSized: hasFrame && input.stored.frameSized === true,
    tracks: placed.length,
    freeEnds: catalogueLoaded ? freeEndsOf(placed, definitions, input.connections) : 0,
    ...turnoutFacts(input, placed, definitions),
    locos: locos.length,
    firstLoco: locos[0]?.id ?? null,
    firstLocoAddress: locos[0] ? num(locos[0].address) : null,
    trains: trains.trains,
    trainsPlaced: trains.trainsPlaced,
    trainsInBlock: trains.trainsInBlock,
    firstUnplacedLoco: trains.firstUnplacedLoco,
    firstPlacedLoco: trains.firstPlacedLoco,
    drivenLocoFunctions: driven ? length(driven.functions) : 0,
    moving,
    drove: input.stored.drove || moving,
    ...sensorFacts(input),
    sceneryObjects: objects.length,
    roads: objects.filter((o) => (o.kind as { type?: unknown } | undefined)?.type === 'Road').length,
    hasTerrain: input.terrain !== null && input.terrain !== undefined,
    terrainEdits: input.terrainEdits,
    travels: travels.all,
    travelled: input.stored.travelled === true || travels.started > 0,
    station,
  };
}

export const circuitClosed = (f: AssistantFacts) => f.tracks >= 3 && f.freeEnds === 0;

export type TopicId = 'frame' | 'tracks' | 'turnouts' | 'rolling' | 'manual' | 'auto' | 'scenery' | 'real';

/** The topic the assistant suggests next, or null when nothing is left to suggest. */
export function suggestedTopic(f: AssistantFacts): TopicId | null {
  if (f.tracks === 0) return f.hasFrame ? 'tracks' : 'frame';
  if (f.execMode === 'Normal' && f.turnoutsMissingAddress.length > 0) return 'turnouts';
  if (f.trainsPlaced === 0) return 'rolling';
  if (!f.drove && !f.travelled) return 'manual';
  if (f.travelled) return f.sceneryObjects === 0 && !f.hasTerrain ? 'scenery' : null;
  return 'auto';
}
