// The project settings form's rules: the form filled from the mirror, the conversions of its
// speeds and radii, its checks, and the commands "Validate" sends for what changed.
import { BUILT_IN_SETTINGS } from '../../state/programSettings';
import { formatRoadSpeed, parseRoadSpeed, roadSpeedUnit, scaleFactor, SCALES, defaultAutoSpeed, type ScaleName } from '../../state/units';

export type StationModel = 'Z21' | 'ECoS' | 'Lenz';

export interface ModelInfo {
  model: StationModel;
  label: string;
  defaultId: string;
  defaultPort: number | null;
  transport: string;
}

export const STATION_MODELS: readonly ModelInfo[] = [
  { model: 'Z21', label: 'Z21', defaultId: 'z21', defaultPort: 21105, transport: 'UDP' },
  { model: 'ECoS', label: 'ECoS', defaultId: 'ecos', defaultPort: 15471, transport: 'TCP' },
  { model: 'Lenz', label: 'Lenz LZV200 (USB)', defaultId: 'lenz', defaultPort: null, transport: 'USB' },
];

/** The host of the back end's default hardware configuration, as built; the page asks the program for its own. */
export const DEFAULT_STATION_HOST = BUILT_IN_SETTINGS.defaultStationHost;

export const DEFAULT_MAX_GRADE = 3;
export const DEFAULT_MAX_GRADE_CHANGE = 1.5;
export const DEFAULT_MIN_FLEX_RADIUS = 30;
const RADIUS_TOLERANCE = 0.000001;

export function modelInfo(model: unknown): ModelInfo {
  return STATION_MODELS.find((m) => m.model === model) ?? (STATION_MODELS[0] as ModelInfo);
}

export interface StationForm {
  model: StationModel;
  id: string;
  host: string;
  portText: string;
  serialPort: string;
  xpressnetText: string;
}

export interface SettingsForm {
  name: string;
  scale: string;
  unit: string;
  speedUnit: string;
  /** The Auto-mode speed as typed, null until the user types. */
  autoSpeedText: string | null;
  divergingText: string;
  maxGrade: number;
  maxGradeChange: number;
  minFlexRadius: number;
  station: StationForm | null;
}

export type Metadata = Record<string, unknown> | null | undefined;
type Station = Record<string, unknown>;

const num = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null);
const str = (value: unknown, fallback: string): string => (typeof value === 'string' ? value : fallback);

export function firstStation(hardware: unknown): Station | null {
  const list = (hardware as { command_stations?: unknown } | null | undefined)?.command_stations;
  const first = Array.isArray(list) ? list[0] : undefined;
  return typeof first === 'object' && first !== null ? (first as Station) : null;
}

export function stationFormOf(station: Station | null, defaultHost = DEFAULT_STATION_HOST): StationForm | null {
  if (!station) return null;
  const model = modelInfo(station.kind).model;
  const lenz = model === 'Lenz';
  const address = num(station.xpressnet_address);
  return {
    model,
    id: str(station.id, ''),
    host: lenz ? defaultHost : str(station.host, ''),
    portText: lenz ? '' : num(station.port) !== null ? String(station.port) : '',
    serialPort: lenz ? str(station.serial_port, '') : '',
    xpressnetText: lenz && address !== null ? String(address) : '',
  };
}

export function formOf(metadata: Metadata, hardware: unknown, defaultHost = DEFAULT_STATION_HOST): SettingsForm {
  const m = metadata ?? {};
  const scale = str(m.scale, 'HO');
  const unit = str(m.unit, 'Mm');
  const speedUnit = str(m.speed_unit, 'Percent');
  const diverging = num(m.diverging_speed);
  return {
    name: str(m.name, ''),
    scale,
    unit,
    speedUnit,
    autoSpeedText: null,
    divergingText: diverging !== null ? formatRoadSpeed(diverging, roadSpeedUnit(speedUnit, unit), scale) : '',
    maxGrade: num(m.max_grade) ?? DEFAULT_MAX_GRADE,
    maxGradeChange: num(m.max_grade_change) ?? DEFAULT_MAX_GRADE_CHANGE,
    minFlexRadius: num(m.min_flex_radius) ?? DEFAULT_MIN_FLEX_RADIUS,
    station: stationFormOf(firstStation(hardware), defaultHost),
  };
}

export const speedUnitOf = (form: Pick<SettingsForm, 'speedUnit' | 'unit'>) => roadSpeedUnit(form.speedUnit, form.unit);

/** The Auto-mode speed shown: as typed, else the project's, else 60 km/h at its scale. */
export function autoSpeedShown(form: SettingsForm, metadata: Metadata): string {
  if (form.autoSpeedText !== null) return form.autoSpeedText;
  const current = num(metadata?.auto_speed) ?? defaultAutoSpeed(form.scale);
  return formatRoadSpeed(current, speedUnitOf(form), form.scale);
}

/** New units: a valid typed speed is written again in the unit they give. */
export function withUnits(form: SettingsForm, changes: { unit?: string; speedUnit?: string }): SettingsForm {
  const next = { ...form, ...changes };
  const before = speedUnitOf(form);
  const after = speedUnitOf(next);
  if (before === after) return next;
  const rewrite = (text: string) => {
    const mmS = parseRoadSpeed(text, before, form.scale);
    return mmS === null ? text : formatRoadSpeed(mmS, after, form.scale);
  };
  if (next.autoSpeedText !== null) next.autoSpeedText = rewrite(next.autoSpeedText);
  if (next.divergingText.trim() !== '') next.divergingText = rewrite(next.divergingText);
  return next;
}

/** Another model: a default id follows the model, the port takes the model's default. */
export function withModel(station: StationForm, model: StationModel): StationForm {
  const old = modelInfo(station.model);
  const info = modelInfo(model);
  return {
    ...station,
    model,
    id: station.id === old.defaultId ? info.defaultId : station.id,
    portText: info.defaultPort !== null ? String(info.defaultPort) : station.portText,
  };
}

export const hostValid = (host: string) => host.trim() !== '' && !/\s/.test(host.trim());

export function portValid(text: string): boolean {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return false;
  const port = Number(trimmed);
  return port >= 1 && port <= 65535;
}

export function xpressnetValid(text: string): boolean {
  const trimmed = text.trim();
  if (trimmed === '') return true;
  if (!/^\d+$/.test(trimmed)) return false;
  const address = Number(trimmed);
  return address >= 1 && address <= 31;
}

export function stationValid(station: StationForm | null): boolean {
  if (!station) return true;
  if (station.model === 'Lenz') return station.serialPort.trim() !== '' && xpressnetValid(station.xpressnetText);
  return hostValid(station.host) && portValid(station.portText);
}

export type XpressnetHint =
  | { key: 'range' }
  | { key: 'unknown' }
  | { key: 'kept'; address: number }
  | { key: 'read'; address: number }
  | null;

/** The line under the XpressNet address: its range, or what the interface reported. */
export function xpressnetHint(station: StationForm, mirrored: Station | null, details: unknown): XpressnetHint {
  if (!xpressnetValid(station.xpressnetText)) return { key: 'range' };
  if (!mirrored || modelInfo(mirrored.kind).model !== 'Lenz') return null;
  const read = num((details as Record<string, { interface_address?: unknown }> | undefined)?.[str(mirrored.id, '')]?.interface_address);
  if (read === null) return { key: 'unknown' };
  const configured = num(mirrored.xpressnet_address);
  if (configured !== null && configured !== read) return { key: 'kept', address: read };
  return { key: 'read', address: read };
}

/** The station as the configuration stores it. */
export function stationConfig(station: StationForm): Station {
  if (station.model === 'Lenz') {
    const config: Station = { id: station.id, kind: 'Lenz', serial_port: station.serialPort.trim() };
    if (station.xpressnetText.trim() !== '') config.xpressnet_address = Number(station.xpressnetText.trim());
    return config;
  }
  return { id: station.id, kind: station.model, host: station.host.trim(), port: Number(station.portText.trim()) };
}

function sameStation(a: StationForm | null, b: StationForm | null): boolean {
  if (!a || !b) return a === b;
  return (
    a.model === b.model &&
    a.id === b.id &&
    (a.model === 'Lenz' ? true : a.host.trim() === b.host.trim() && a.portText.trim() === b.portText.trim()) &&
    a.serialPort.trim() === b.serialPort.trim() &&
    a.xpressnetText.trim() === b.xpressnetText.trim()
  );
}

export interface Changes {
  metadata: boolean;
  grades: boolean;
  radius: boolean;
  station: boolean;
}

/** What differs from the mirror, part by part. */
export function changesOf(form: SettingsForm, metadata: Metadata, hardware: unknown, defaultHost = DEFAULT_STATION_HOST): Changes {
  const base = formOf(metadata, hardware, defaultHost);
  const unit = speedUnitOf(form);
  const autoChanged = form.autoSpeedText !== null && form.autoSpeedText.trim() !== autoSpeedShown({ ...form, autoSpeedText: null }, metadata);
  const baseDiverging = num(metadata?.diverging_speed);
  const divergingShown = baseDiverging !== null ? formatRoadSpeed(baseDiverging, unit, form.scale) : '';
  return {
    metadata:
      form.name !== base.name ||
      form.scale !== base.scale ||
      form.unit !== base.unit ||
      form.speedUnit !== base.speedUnit ||
      autoChanged ||
      form.divergingText.trim() !== divergingShown,
    grades: form.maxGrade !== base.maxGrade || form.maxGradeChange !== base.maxGradeChange,
    radius: Math.abs(form.minFlexRadius - base.minFlexRadius) > RADIUS_TOLERANCE,
    station: base.station !== null && !sameStation(form.station, base.station),
  };
}

export const anyChange = (c: Changes) => c.metadata || c.grades || c.radius || c.station;

export function autoSpeedValid(form: SettingsForm): boolean {
  return form.autoSpeedText === null || parseRoadSpeed(form.autoSpeedText, speedUnitOf(form), form.scale) !== null;
}

export function divergingValid(form: SettingsForm): boolean {
  return form.divergingText.trim() === '' || parseRoadSpeed(form.divergingText, speedUnitOf(form), form.scale) !== null;
}

/** The limits a grade limit is typed within, in %, and the tightest real radius in metres. */
export const GRADE_LIMIT_RANGE = { min: 0.1, max: 100 } as const;
export const MIN_REAL_RADIUS = 0.1;

/** Why a field is refused: a text key of the "project" group and, for a range, its bounds. */
export interface FieldRefusal {
  key: 'name_required' | 'grade_range' | 'radius_min' | 'host_invalid' | 'port_invalid' | 'serial_port_required';
  min?: number;
  max?: number;
}

export type SettingsRefusals = Partial<Record<'name' | 'maxGrade' | 'maxGradeChange' | 'minFlexRadius' | 'host' | 'port' | 'serialPort', FieldRefusal>>;

const gradeRefusal = (grade: number): FieldRefusal | undefined =>
  grade >= GRADE_LIMIT_RANGE.min && grade <= GRADE_LIMIT_RANGE.max ? undefined : { key: 'grade_range', ...GRADE_LIMIT_RANGE };

/** Each refused field with its reason: a value out of range is refused, never changed. */
export function settingsRefusals(form: SettingsForm): SettingsRefusals {
  const refusals: SettingsRefusals = {};
  const put = (field: keyof SettingsRefusals, refusal: FieldRefusal | undefined) => {
    if (refusal) refusals[field] = refusal;
  };
  put('name', form.name.trim() === '' ? { key: 'name_required' } : undefined);
  put('maxGrade', gradeRefusal(form.maxGrade));
  put('maxGradeChange', gradeRefusal(form.maxGradeChange));
  put('minFlexRadius', form.minFlexRadius >= MIN_REAL_RADIUS ? undefined : { key: 'radius_min', min: MIN_REAL_RADIUS });
  const station = form.station;
  if (station?.model === 'Lenz') put('serialPort', station.serialPort.trim() === '' ? { key: 'serial_port_required' } : undefined);
  else if (station) {
    put('host', hostValid(station.host) ? undefined : { key: 'host_invalid' });
    put('port', portValid(station.portText) ? undefined : { key: 'port_invalid' });
  }
  return refusals;
}

export function canValidate(form: SettingsForm, changes: Changes): boolean {
  return (
    anyChange(changes) &&
    Object.keys(settingsRefusals(form)).length === 0 &&
    stationValid(form.station) &&
    autoSpeedValid(form) &&
    divergingValid(form)
  );
}

export interface Command {
  cmd: string;
  args: Record<string, unknown>;
}

const nullWhen = (value: number, fallback: number) => (value === fallback ? null : value);

/** The commands of "Validate", in their order, each only for a part that changed. */
export function commandsFor(form: SettingsForm, metadata: Metadata, hardware: unknown, defaultHost = DEFAULT_STATION_HOST): Command[] {
  const changes = changesOf(form, metadata, hardware, defaultHost);
  const unit = speedUnitOf(form);
  const commands: Command[] = [];
  if (changes.metadata) {
    const typedAuto = form.autoSpeedText !== null ? parseRoadSpeed(form.autoSpeedText, unit, form.scale) : null;
    const divergingChanged =
      form.divergingText.trim() !== (num(metadata?.diverging_speed) !== null ? formatRoadSpeed(num(metadata?.diverging_speed) as number, unit, form.scale) : '');
    commands.push({
      cmd: 'update_project_metadata',
      args: {
        name: form.name.trim(),
        scale: form.scale,
        unit: form.unit,
        speedUnit: form.speedUnit,
        autoSpeed: typedAuto ?? num(metadata?.auto_speed),
        divergingSpeed: divergingChanged ? parseRoadSpeed(form.divergingText, unit, form.scale) : num(metadata?.diverging_speed),
      },
    });
  }
  if (changes.grades) {
    commands.push({
      cmd: 'set_grade_limits',
      args: { maxGrade: nullWhen(form.maxGrade, DEFAULT_MAX_GRADE), maxGradeChange: nullWhen(form.maxGradeChange, DEFAULT_MAX_GRADE_CHANGE) },
    });
  }
  if (changes.radius) {
    const rounded = Math.round(form.minFlexRadius * 1000) / 1000;
    commands.push({
      cmd: 'set_min_flex_radius',
      args: { minFlexRadius: Math.abs(form.minFlexRadius - DEFAULT_MIN_FLEX_RADIUS) <= RADIUS_TOLERANCE ? null : rounded },
    });
  }
  if (changes.station && form.station) {
    const config = (typeof hardware === 'object' && hardware !== null ? hardware : {}) as { command_stations?: unknown[] };
    const stations = [...(config.command_stations ?? [])];
    stations[0] = stationConfig(form.station);
    commands.push({ cmd: 'update_hardware_config', args: { config: { ...config, command_stations: stations } } });
  }
  return commands;
}

/** The scales of the placed pieces (a piece without one counts as the project's), in HO, N, Z order. */
export function scalesInUse(
  tracks: readonly { definition: number }[],
  definitions: Record<string, { scale?: unknown }> | undefined,
  projectScale: string,
): ScaleName[] {
  const used = new Set<unknown>();
  for (const track of tracks) used.add(definitions?.[String(track.definition)]?.scale ?? projectScale);
  if (used.size === 0) used.add(projectScale);
  return SCALES.filter((s) => used.has(s.value)).map((s) => s.value);
}

/** The tightest real radius (m) at a scale, in the project's length unit: mm whole, inches to 0.1. */
export function radiusAtScale(metres: number, scale: unknown, unit: string): number {
  const mm = (metres * 1000) / scaleFactor(scale);
  if (unit === 'Inch') return Math.round((mm / 25.4) * 10) / 10;
  return Math.round(mm);
}

/** The real radius (m) for a radius typed at a scale in the length unit. */
export function realRadius(value: number, scale: unknown, unit: string): number {
  const mm = unit === 'Inch' ? value * 25.4 : value;
  return (mm * scaleFactor(scale)) / 1000;
}

/** A serial port as the list shows it. */
export function serialPortLabel(port: { path: string; description?: string | null }): string {
  return port.description ? `${port.path} (${port.description})` : port.path;
}
