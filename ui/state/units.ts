// Lengths and speeds as the interface shows them: the model works in millimetres and in model
// millimetres per second, the user in the project's units and in prototype speeds.

import type { Translate } from './errors';

export type ScaleName = 'HO' | 'N' | 'Z';

export const SCALES: readonly { value: ScaleName; factor: number; label: string }[] = [
  { value: 'HO', factor: 87, label: 'HO (1:87)' },
  { value: 'N', factor: 160, label: 'N (1:160)' },
  { value: 'Z', factor: 220, label: 'Z (1:220)' },
];

export const DEFAULT_SCALE: ScaleName = 'HO';

/** The model-to-prototype ratio; an unknown scale counts as HO. */
export function scaleFactor(scale: unknown): number {
  return SCALES.find((s) => s.value === scale)?.factor ?? 87;
}

export type LengthUnit = 'mm' | 'in';

const MM_PER_INCH = 25.4;

export function lengthUnit(projectUnit: unknown): LengthUnit {
  return projectUnit === 'Inch' ? 'in' : 'mm';
}

const defaultDecimals = (unit: LengthUnit) => (unit === 'in' ? 2 : 0);

export function toUnit(mm: number, unit: LengthUnit, decimals = defaultDecimals(unit)): number {
  const value = unit === 'in' ? mm / MM_PER_INCH : mm;
  const power = 10 ** decimals;
  const rounded = Math.round(value * power) / power;
  return Object.is(rounded, -0) ? 0 : rounded;
}

export function fromUnit(value: number, unit: LengthUnit): number {
  return unit === 'in' ? value * MM_PER_INCH : value;
}

/** A number format in the interface language, or the engine's default for a tag it does not know. */
export function numberFormat(language: string, options: Intl.NumberFormatOptions): Intl.NumberFormat {
  try {
    return new Intl.NumberFormat(language, options);
  } catch {
    // A tag the engine does not know (the "C" of a bare environment) formats as its default.
    return new Intl.NumberFormat(undefined, options);
  }
}

export function formatLength(mm: number, unit: LengthUnit, language: string, decimals = defaultDecimals(unit)): string {
  return numberFormat(language, { maximumFractionDigits: decimals, useGrouping: false }).format(toUnit(mm, unit, decimals));
}

export function formatLengthWithUnit(mm: number, unit: LengthUnit, language: string): string {
  return `${formatLength(mm, unit, language, unit === 'in' ? 1 : 0)} ${unit}`;
}

export type SpeedUnit = 'Percent' | 'KmH' | 'MpH' | 'SpeedSteps' | string;

const KMH_PER_PROTOTYPE_MM_S = 0.0036;
const KM_PER_MILE = 1.609;

/** A model speed in the unit shown; `max` (the locomotive's top speed) serves "Percent" only. */
export function toDisplaySpeed(mmS: number, unit: SpeedUnit, scale: unknown, max: number): number {
  const magnitude = Math.abs(mmS);
  if (magnitude < 0.1) return 0;
  const factor = scaleFactor(scale);
  let shown: number;
  if (unit === 'Percent') shown = (magnitude / max) * 100;
  else if (unit === 'KmH') shown = magnitude * factor * KMH_PER_PROTOTYPE_MM_S;
  else if (unit === 'MpH') shown = (magnitude * factor * KMH_PER_PROTOTYPE_MM_S) / KM_PER_MILE;
  else shown = magnitude;
  return Math.sign(mmS) * shown;
}

export function fromDisplaySpeed(value: number, unit: SpeedUnit, scale: unknown, max: number): number {
  const magnitude = Math.abs(value);
  if (magnitude < 0.01) return 0;
  const factor = scaleFactor(scale);
  let mmS: number;
  if (unit === 'Percent') mmS = (magnitude / 100) * max;
  else if (unit === 'KmH') mmS = magnitude / (factor * KMH_PER_PROTOTYPE_MM_S);
  else if (unit === 'MpH') mmS = (magnitude * KM_PER_MILE) / (factor * KMH_PER_PROTOTYPE_MM_S);
  else mmS = magnitude;
  return Math.sign(value) * mmS;
}

export type RoadSpeedUnit = 'KmH' | 'MpH';

/** The unit automatic speeds and limits are typed in. */
export function roadSpeedUnit(speedUnit: unknown, projectLengthUnit: unknown): RoadSpeedUnit {
  if (speedUnit === 'KmH' || speedUnit === 'MpH') return speedUnit;
  return projectLengthUnit === 'Inch' ? 'MpH' : 'KmH';
}

export function roadSpeedLabel(unit: unknown): string {
  return unit === 'MpH' ? 'mph' : 'km/h';
}

export function formatRoadSpeed(mmS: number, unit: RoadSpeedUnit, scale: unknown): string {
  return String(Math.round(toDisplaySpeed(mmS, unit, scale, 1)));
}

/** A typed road speed in mm/s, or null for anything but a finite number above 0. */
export function parseRoadSpeed(text: string, unit: RoadSpeedUnit, scale: unknown): number | null {
  const trimmed = text.trim().replace(',', '.');
  if (trimmed === '') return null;
  const value = Number(trimmed);
  if (!Number.isFinite(value) || value <= 0) return null;
  return fromDisplaySpeed(value, unit, scale, 1);
}

/** The prototype's 60 km/h at the scale, in mm/s. */
export function defaultAutoSpeed(scale: unknown): number {
  return fromDisplaySpeed(60, 'KmH', scale, 1);
}

/** The label of a speed unit; steps are named in the interface's language. */
export function speedUnitLabel(unit: SpeedUnit, t: Translate): string {
  if (unit === 'Percent') return '%';
  if (unit === 'KmH') return 'km/h';
  if (unit === 'MpH') return 'mph';
  if (unit === 'SpeedSteps') return t('locomotive.unit_step', {});
  return 'mm/s';
}

export interface SpeedLocomotive {
  id: number;
  scale?: unknown;
  max_speed?: number | null;
}

export type InvokeFn = <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

/** A locomotive's speed in the unit shown; DCC steps come from the back end. */
export async function locomotiveDisplaySpeed(
  mmS: number,
  unit: SpeedUnit,
  locomotive: SpeedLocomotive,
  invoke: InvokeFn,
): Promise<number> {
  if (unit !== 'SpeedSteps') return toDisplaySpeed(mmS, unit, locomotive.scale, locomotive.max_speed || 200);
  if (Math.abs(mmS) < 0.1) return 0;
  try {
    const step = await invoke<number>('get_locomotive_speed_steps', { id: locomotive.id, speedMms: Math.abs(mmS) });
    return Math.sign(mmS) * step;
  } catch {
    return 0;
  }
}
