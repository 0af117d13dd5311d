// The train form's rules: a new wagon per scale, the composition's length, the cruise speed
// typed, and the preview asked for a short while after the last change.
import { parseRoadSpeed, scaleFactor, type RoadSpeedUnit } from '../../state/units';

export interface WagonEntry {
  type: 'Wagon';
  representation: { type: string; color?: string; model?: string };
  length_mm: number;
  triggers_sensors: boolean;
}

export interface LocomotiveEntry {
  type: 'Locomotive';
  id: number;
  reversed: boolean;
}

export type CompositionEntry = WagonEntry | LocomotiveEntry;

export const WAGON_COLOUR = '#8b5e3c';

/** A 14 m wagon at the scale. */
export function newWagon(scale: unknown): WagonEntry {
  return { type: 'Wagon', representation: { type: 'Default', color: WAGON_COLOUR }, length_mm: Math.round(14000 / scaleFactor(scale)), triggers_sensors: true };
}

export function totalLength(composition: CompositionEntry[], locomotives: Record<string, { length_mm?: number | null }>): number {
  return composition.reduce((sum, v) => sum + (v.type === 'Wagon' ? v.length_mm : (locomotives[String(v.id)]?.length_mm ?? 0)), 0);
}

/** The cruise text: empty means the project's speed (null); otherwise a positive number in mm/s. */
export function cruiseOf(text: string, unit: RoadSpeedUnit, scale: unknown): { valid: boolean; mmS: number | null } {
  if (text.trim() === '') return { valid: true, mmS: null };
  const mmS = parseRoadSpeed(text, unit, scale);
  return mmS === null ? { valid: false, mmS: null } : { valid: true, mmS };
}

/** Locomotives a composition may add: those not in it, by name. */
export function addableLocomotives<L extends { id: number; name?: string }>(composition: CompositionEntry[], locomotives: L[], compare: (a: string, b: string) => number): L[] {
  const inside = new Set(composition.filter((v): v is LocomotiveEntry => v.type === 'Locomotive').map((v) => v.id));
  return locomotives.filter((l) => !inside.has(l.id)).sort((a, b) => compare(a.name ?? '', b.name ?? ''));
}

/**
 * Asks for a preview `delay` ms after the last change; an answer that arrives after a newer
 * change was made is dropped, so the view never shows an older composition over a newer one.
 */
export function createPreviewer<A, R>(
  ask: (args: A) => Promise<R>,
  show: (preview: R | null) => void,
  delay = 150,
  timers: { set: (fn: () => void, ms: number) => unknown; clear: (handle: unknown) => void } = {
    set: (fn, ms) => setTimeout(fn, ms),
    clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  },
) {
  let generation = 0;
  let pending: unknown = null;
  const cancel = () => {
    generation += 1;
    if (pending !== null) timers.clear(pending);
    pending = null;
  };
  return {
    request(args: A) {
      cancel();
      const mine = generation;
      pending = timers.set(() => {
        pending = null;
        ask(args).then(
          (answer) => mine === generation && show(answer),
          () => mine === generation && show(null),
        );
      }, delay);
    },
    clear() {
      cancel();
      show(null);
    },
  };
}
