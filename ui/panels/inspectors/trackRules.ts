// The rules of the track inspector: turnout actuators (their kind, the state a test moves to,
// their address), the heights and grades of a track, and the order in which Validate sends
// what changed.
import { LEVEL_TOLERANCE_MM, pathGrade, pathLength, type Level, type PlacedTrack } from '../../state/levelHelpers';

export type ActuatorKind = 'Binary' | 'Mapping' | 'Discrete';

export interface ActuatorCopy {
  id: number;
  role: string;
  kind: ActuatorKind | string;
  label: string;
  address: number;
  is_inverted: boolean;
  mapping: Record<string, number>;
  state: string;
}

export interface RequiringPath {
  id: number;
  from_port: number;
  to_port: number;
  length: number;
  required_settings?: Record<string, string> | null;
}

/** The distinct states the paths require of a role, in the order the paths come. */
export function requiredStates(role: string, paths: readonly RequiringPath[]): string[] {
  const states: string[] = [];
  for (const path of paths) {
    const state = path.required_settings?.[role];
    if (state !== undefined && !states.includes(state)) states.push(state);
  }
  return states;
}

/**
 * The actuator with the kind its paths call for: no state is "Discrete", one or two of
 * "Straight" and "Thrown" is "Binary", anything else is "Mapping", where each missing state
 * gets its place in the collected order as its value.
 */
export function repairedActuator(actuator: ActuatorCopy, paths: readonly RequiringPath[]): ActuatorCopy {
  const states = requiredStates(actuator.role, paths);
  if (states.length === 0) return actuator.kind === 'Discrete' ? actuator : { ...actuator, kind: 'Discrete' };
  const binary = states.length <= 2 && states.every((s) => s === 'Straight' || s === 'Thrown');
  if (binary) return actuator.kind === 'Binary' ? actuator : { ...actuator, kind: 'Binary' };
  const mapping = { ...actuator.mapping };
  let added = false;
  states.forEach((state, index) => {
    if (mapping[state] === undefined) {
      mapping[state] = index;
      added = true;
    }
  });
  if (actuator.kind === 'Mapping' && !added) return actuator;
  return { ...actuator, kind: 'Mapping', mapping };
}

/** The state after the current one among the required states, cyclically; null when there are none. */
export function nextActuatorState(current: string, states: readonly string[]): string | null {
  if (states.length === 0) return null;
  const index = states.indexOf(current);
  return states[index < 0 ? 0 : (index + 1) % states.length] ?? null;
}

/** Whether the settings that `configure_actuator` sends differ (the state is not one of them). */
export function actuatorSettingsDiffer(a: ActuatorCopy, b: ActuatorCopy): boolean {
  if (a.label !== b.label || a.address !== b.address || a.kind !== b.kind || a.is_inverted !== b.is_inverted) return true;
  const keys = new Set([...Object.keys(a.mapping), ...Object.keys(b.mapping)]);
  for (const key of keys) if (a.mapping[key] !== b.mapping[key]) return true;
  return false;
}

export function configureArgs(actuator: ActuatorCopy, commit: boolean) {
  return {
    id: actuator.id,
    label: actuator.label,
    address: actuator.address,
    kind: actuator.kind,
    isInverted: actuator.is_inverted,
    mapping: actuator.mapping ?? {},
    commit,
  };
}

export interface AddressEntry {
  valid: boolean;
  /** 0 stands for no address. */
  address: number;
}

/** A typed accessory address: empty (or 0) is none, else a whole number from 1 to `highest`. */
export function parseAccessoryAddress(text: string, highest: number): AddressEntry {
  const trimmed = text.trim();
  if (trimmed === '') return { valid: true, address: 0 };
  if (!/^\d+$/.test(trimmed)) return { valid: false, address: 0 };
  const value = Number(trimmed);
  if (value === 0) return { valid: true, address: 0 };
  return value <= highest ? { valid: true, address: value } : { valid: false, address: 0 };
}

/** The first level (in the ordered list) every height lies on, within 0.5 mm. */
export function levelOfHeights(heights: readonly number[], levels: readonly Level[]): Level | null {
  if (heights.length === 0) return null;
  return levels.find((level) => heights.every((h) => Math.abs(h - (level.altitude ?? 0)) <= LEVEL_TOLERANCE_MM)) ?? null;
}

export interface GradeLine {
  pathId: number;
  from: number;
  to: number;
  grade: number;
  steep: boolean;
}

/**
 * The grade of every path that climbs or falls: the rise over the real length when there is
 * one, else over the drawn length; steep beyond the project's steepest grade (percent, 3 by
 * default).
 */
export function gradeLines(track: PlacedTrack, paths: readonly RequiringPath[], maxGradePercent: number | null | undefined): GradeLine[] {
  const limit = (maxGradePercent ?? 3) / 100 + 1e-9;
  const lines: GradeLine[] = [];
  for (const path of paths) {
    const grade = pathGrade(track, path);
    if (Math.abs(grade) < 1e-6) continue;
    lines.push({ pathId: path.id, from: path.from_port, to: path.to_port, grade, steep: Math.abs(grade) > limit });
  }
  return lines;
}

/** The drawn length of a path: its length (or the flexible length) less both ends' trimming. */
export function drawnLength(track: PlacedTrack, path: RequiringPath): number {
  return pathLength(track, path);
}

/** The non-zero values of a table by port id, in ascending port id. */
export function nonZeroByPort(values: Record<string, number>): Record<string, number> {
  const out: Record<string, number> = {};
  for (const key of Object.keys(values).sort((a, b) => Number(a) - Number(b))) {
    const value = values[key];
    if (value !== undefined && value !== 0) out[key] = value;
  }
  return out;
}

function sameTable(a: Record<string, number>, b: Record<string, number>): boolean {
  const x = nonZeroByPort(a);
  const y = nonZeroByPort(b);
  const keys = Object.keys(x);
  return keys.length === Object.keys(y).length && keys.every((k) => Math.abs((x[k] ?? 0) - (y[k] ?? 0)) < 1e-9);
}

export interface TrackForm {
  offsets: Record<string, number>;
  altitudes: Record<string, number>;
  realLength: number | null;
  trackLimit: { dirty: boolean; speed: number | null };
  divergingLimit: { dirty: boolean; speed: number | null } | null;
  actuators: ActuatorCopy[];
}

export interface TrackStored {
  port_offsets?: Record<string, number> | null;
  port_altitudes?: Record<string, number> | null;
  real_length?: number | null;
}

export interface Step {
  command: string;
  args: Record<string, unknown>;
}

/**
 * What Validate sends, in its fixed order: offsets, real length, heights, limits, actuators.
 * An actuator a test or a path change sent uncommitted (`previewed`) is committed when the form
 * changed it, else put back as it opened, so that no uncommitted setting outlives the form.
 */
export function validateSteps(
  id: number,
  form: TrackForm,
  stored: TrackStored,
  openedActuators: readonly ActuatorCopy[],
  previewed: ReadonlySet<number> = new Set(),
): Step[] {
  const steps: Step[] = [];
  if (!sameTable(form.offsets, stored.port_offsets ?? {})) {
    steps.push({ command: 'update_track_offsets', args: { id, offsets: nonZeroByPort(form.offsets) } });
  }
  if ((form.realLength ?? null) !== (stored.real_length ?? null)) {
    steps.push({ command: 'set_tracks_real_length', args: { ids: [id], total: form.realLength } });
  }
  if (!sameTable(form.altitudes, stored.port_altitudes ?? {})) {
    steps.push({ command: 'set_track_altitudes', args: { id, altitudes: nonZeroByPort(form.altitudes) } });
  }
  if (form.trackLimit.dirty) steps.push({ command: 'set_track_speed_limit', args: { id, speed: form.trackLimit.speed } });
  if (form.divergingLimit?.dirty) {
    steps.push({ command: 'set_diverging_speed_limit', args: { id, speed: form.divergingLimit.speed } });
  }
  for (const actuator of form.actuators) {
    const opened = openedActuators.find((a) => a.id === actuator.id);
    if (!opened || actuatorSettingsDiffer(actuator, opened)) {
      steps.push({ command: 'configure_actuator', args: configureArgs(actuator, true) });
    } else if (previewed.has(actuator.id)) {
      steps.push({ command: 'configure_actuator', args: configureArgs(opened, false) });
    }
  }
  return steps;
}

export type Invoke = <T = unknown>(command: string, args?: Record<string, unknown>) => Promise<T>;

export interface StepsOutcome {
  /** How many steps went through. */
  done: number;
  failure?: { step: Step; error: unknown };
}

/** Sends the steps one after another and stops at the first that fails. */
export async function runSteps(steps: readonly Step[], invoke: Invoke): Promise<StepsOutcome> {
  let done = 0;
  for (const step of steps) {
    try {
      await invoke(step.command, step.args);
    } catch (error) {
      return { done, failure: { step, error } };
    }
    done += 1;
  }
  return { done };
}
