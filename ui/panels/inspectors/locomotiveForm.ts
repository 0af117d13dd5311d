// The locomotive form's rules: defaults for a new locomotive, lengths per scale, the decoder's
// highest step, calibration points, what counts as a change, and the save that creates or
// updates and then places it.
import { defaultLocomotiveFunctions, LOCOMOTIVE_DEFAULTS, newLocomotiveName } from '../../state/defaults';
import type { Translate } from '../../state/errors';
import { scaleFactor, type ScaleName } from '../../state/units';
import { BUILTIN_MODELS, builtinModel, statusName } from '../../view/vehicles/vehicleLook';

export interface LocoFunction {
  f_num: number;
  label: string;
  func_type: 'Toggle' | 'Momentary';
  icon: string;
  show_number: boolean;
}

export interface CalibrationPoint {
  dcc_step: number;
  mm_s: number;
}

export interface LocoForm {
  name: string;
  address: number;
  scale: ScaleName;
  representation: 'Default' | 'Glb';
  color: string;
  model: string;
  /** The length typed for the default body, in mm. */
  lengthMm: number;
  trackId: number;
  pathId: number;
  abscissa: number;
  forward: boolean;
  speedSteps: number;
  maxSpeed: number;
  decoderReversed: boolean;
  gradeSensitivity: number;
  calibration: CalibrationPoint[];
  functions: LocoFunction[];
}

export const SPEED_STEP_CHOICES = [14, 28, 128] as const;

/** A 20 m real vehicle at the scale. */
export function defaultBodyLength(scale: unknown): number {
  return Math.round(20000 / scaleFactor(scale));
}

/** A built-in model's length at the scale, in whole millimetres. */
export function modelLength(model: unknown, scale: unknown): number {
  return Math.round((builtinModel(model).size[0] * 1000) / scaleFactor(scale));
}

/** The highest DCC step a decoder of that many speed steps drives. */
export function highestStep(speedSteps: number): number {
  if (speedSteps === 14) return 14;
  if (speedSteps === 28) return 28;
  if (speedSteps === 128) return 126;
  return speedSteps > 0 ? speedSteps - 1 : 0;
}

/** The typed length follows a change of scale, to 0.1 mm. */
export function lengthForScale(lengthMm: number, from: unknown, to: unknown): number {
  return Math.round(((lengthMm * scaleFactor(from)) / scaleFactor(to)) * 10) / 10;
}

export function savedLength(form: LocoForm): number {
  return form.representation === 'Glb' ? modelLength(form.model, form.scale) : form.lengthMm;
}

const asScale = (value: unknown): ScaleName => (value === 'N' || value === 'Z' || value === 'HO' ? value : 'HO');

export function newLocoForm(existing: Iterable<{ name?: string }>, projectScale: unknown, t: Translate): LocoForm {
  const scale = asScale(projectScale ?? LOCOMOTIVE_DEFAULTS.scale);
  return {
    name: newLocomotiveName(existing, t),
    address: LOCOMOTIVE_DEFAULTS.address,
    scale,
    representation: 'Default',
    color: LOCOMOTIVE_DEFAULTS.color,
    model: BUILTIN_MODELS[0]?.id ?? '',
    lengthMm: defaultBodyLength(scale),
    trackId: 0,
    pathId: 0,
    abscissa: 0,
    forward: true,
    speedSteps: LOCOMOTIVE_DEFAULTS.speedSteps,
    maxSpeed: LOCOMOTIVE_DEFAULTS.maxSpeed,
    decoderReversed: false,
    gradeSensitivity: LOCOMOTIVE_DEFAULTS.gradeSensitivity,
    calibration: [],
    functions: defaultLocomotiveFunctions(t) as LocoFunction[],
  };
}

export interface LoadedLocomotive {
  name?: string;
  address?: number;
  position?: { track_id: number; path_id: number; abscissa: number } | null;
  forward_direction?: boolean;
  status?: unknown;
  scale?: unknown;
  length_mm?: number | null;
  speed_steps?: number;
  decoder_reversed?: boolean;
  grade_sensitivity?: number;
  max_speed?: number;
  calibration_table?: CalibrationPoint[];
  functions?: LocoFunction[];
  representation?: { type?: string; color?: string; model?: string } | null;
}

/** The form of a locomotive as `get_locomotive` answers it; what is missing takes the defaults. */
export function formOfLocomotive(loco: LoadedLocomotive, t: Translate): LocoForm {
  const scale = asScale(loco.scale);
  const glb = loco.representation?.type === 'Glb';
  return {
    name: loco.name ?? '',
    address: loco.address ?? LOCOMOTIVE_DEFAULTS.address,
    scale,
    representation: glb ? 'Glb' : 'Default',
    color: !glb && loco.representation?.color ? loco.representation.color : LOCOMOTIVE_DEFAULTS.color,
    model: glb ? builtinModel(loco.representation?.model).id : (BUILTIN_MODELS[0]?.id ?? ''),
    lengthMm: typeof loco.length_mm === 'number' && loco.length_mm > 0 ? loco.length_mm : defaultBodyLength(scale),
    trackId: loco.position?.track_id ?? 0,
    pathId: loco.position?.path_id ?? 0,
    abscissa: loco.position?.abscissa ?? 0,
    forward: loco.forward_direction !== false,
    speedSteps: loco.speed_steps ?? LOCOMOTIVE_DEFAULTS.speedSteps,
    maxSpeed: loco.max_speed ?? LOCOMOTIVE_DEFAULTS.maxSpeed,
    decoderReversed: loco.decoder_reversed ?? false,
    gradeSensitivity: loco.grade_sensitivity ?? LOCOMOTIVE_DEFAULTS.gradeSensitivity,
    calibration: loco.calibration_table ?? [],
    functions: loco.functions ?? (defaultLocomotiveFunctions(t) as LocoFunction[]),
  };
}

/** Whether the form differs from the locomotive as loaded, in what the user can change. */
export function formChanged(loaded: LocoForm, form: LocoForm): boolean {
  const look = (f: LocoForm) => (f.representation === 'Glb' ? ['Glb', f.model] : ['Default', f.color, f.lengthMm]);
  const rest = (f: LocoForm) => [
    f.name, f.address, f.trackId, f.pathId, f.abscissa, f.forward, f.scale, f.speedSteps, f.decoderReversed,
    f.gradeSensitivity, f.maxSpeed, f.calibration, f.functions,
  ];
  return JSON.stringify([look(loaded), rest(loaded)]) !== JSON.stringify([look(form), rest(form)]);
}

export function calibrationInvalid(form: LocoForm): boolean {
  const max = highestStep(form.speedSteps);
  return form.calibration.some((p) => p.dcc_step > max);
}

export type CalibrationResult = { table: CalibrationPoint[] } | { error: 'negative' | 'exceeds' | 'exists'; max: number };

export function addCalibrationPoint(table: CalibrationPoint[], step: number, mmS: number, speedSteps: number): CalibrationResult {
  const max = highestStep(speedSteps);
  if (step < 0) return { error: 'negative', max };
  if (step > max) return { error: 'exceeds', max };
  if (table.some((p) => p.dcc_step === step)) return { error: 'exists', max };
  return { table: [...table, { dcc_step: step, mm_s: mmS }].sort((a, b) => a.dcc_step - b.dcc_step) };
}

export function locomotiveArgs(form: LocoForm): Record<string, unknown> {
  return {
    name: form.name.trim(),
    address: form.address,
    forwardDirection: form.forward,
    scale: form.scale,
    speedSteps: form.speedSteps,
    maxSpeed: form.maxSpeed,
    calibrationTable: form.calibration,
    functions: form.functions,
    representation: form.representation === 'Glb' ? { type: 'Glb', model: form.model } : { type: 'Default', color: form.color },
    lengthMm: savedLength(form),
    decoderReversed: form.decoderReversed,
    gradeSensitivity: form.gradeSensitivity,
  };
}

/** The path saved: the one chosen when the track's definition has it, else its first path. */
export function pathOfForm(pathId: number, paths: { id: number }[] | null): number {
  if (!paths || paths.length === 0 || paths.some((p) => p.id === pathId)) return pathId;
  return (paths[0] as { id: number }).id;
}

/** On the network: placed in the form, or an existing locomotive whose status is not off it. */
export function isPlaced(placeChanged: boolean, exists: boolean, status: unknown): boolean {
  return placeChanged || (exists && statusName(status) !== 'OffNetwork');
}

type Invoke = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

/**
 * Creates the locomotive (or updates it), then places it. The id is handed back as soon as it
 * exists: when the placement then fails, the caller keeps it, and saving again updates that
 * locomotive and retries the placement instead of creating a second one.
 */
export async function saveLocomotive(
  form: LocoForm,
  known: { id: number | null; placed: boolean },
  invoke: Invoke,
  onId: (id: number) => void,
): Promise<number> {
  let id = known.id;
  if (id === null) {
    id = await invoke<number>('create_locomotive', locomotiveArgs(form));
    onId(id);
  } else {
    await invoke('update_locomotive', { id, ...locomotiveArgs(form) });
  }
  if (known.placed) {
    await invoke('assign_locomotive', {
      locoId: id,
      pos: { track_id: form.trackId, path_id: form.pathId, abscissa: form.abscissa },
      forward: form.forward,
    });
  }
  return id;
}
