// What a vehicle looks like in the view, from its mirrored values: the colour of its status,
// the sizes of the built-in and procedural models, and how full its speed bar is.
import { gaugeRatio } from '../scene';
import { scaleFactor } from '../../state/units';

export const UNKNOWN_COLOUR = '#6b7280';
export const UNKNOWN_EMISSIVE = '#2a2a3a';
export const DEFAULT_LOCOMOTIVE_COLOUR = '#6b7280';
export const DEFAULT_WAGON_COLOUR = '#808080';

/** The ghost of a place being picked, and of a place picked but not saved yet. */
export const PICKING_COLOUR = '#3b82f6';
export const PENDING_PLACE_COLOUR = '#10b981';

/** A ghost locomotive: translucent, lights on, out of the pointer's way. */
export const GHOST_LOOK = { ghost: true, faded: false, selected: false, hovered: false, running: true } as const;

const STATUS_COLOURS: Record<string, string> = { Running: '#3b82f6', Stopped: '#64748b', Derailed: '#dc2626' };

/** A status is a name or an object keyed by its name; anything else counts as derailed. */
export function statusName(status: unknown): string {
  if (typeof status === 'string') return status;
  if (typeof status === 'object' && status !== null) return Object.keys(status)[0] ?? 'Derailed';
  return 'Derailed';
}

export function statusColour(status: unknown): string {
  return STATUS_COLOURS[statusName(status)] ?? UNKNOWN_COLOUR;
}

export function statusEmissive(status: unknown): string {
  return STATUS_COLOURS[statusName(status)] ?? UNKNOWN_EMISSIVE;
}

/**
 * The speed bar's fill: the view's speed is in model mm/s, so it is measured against the
 * locomotive's own top speed (200 mm/s when it has none), never past full.
 */
export function speedFraction(speed: unknown, maxSpeed: unknown): number {
  const value = typeof speed === 'number' && Number.isFinite(speed) ? Math.abs(speed) : 0;
  const max = typeof maxSpeed === 'number' && maxSpeed > 0 ? maxSpeed : 200;
  return Math.min(1, value / max);
}

export interface BuiltinModel {
  id: string;
  /** Real length, width and height in metres. */
  size: [number, number, number];
  brightness: number;
  backwards: boolean;
}

export const BUILTIN_MODELS: readonly BuiltinModel[] = [
  { id: 'BB67000', size: [17.09, 2.94, 4.14], brightness: 1.8, backwards: false },
  { id: 'EAD-X', size: [21.2, 2.85, 3.74], brightness: 2, backwards: false },
  { id: '141-R', size: [24.13, 3.1, 4.28], brightness: 2, backwards: true },
];

/** A model id the table does not know draws the first model. */
export function builtinModel(id: unknown): BuiltinModel {
  return BUILTIN_MODELS.find((m) => m.id === id) ?? (BUILTIN_MODELS[0] as BuiltinModel);
}

/** The scene size (length, width, height) of a built-in model: 10 scene units per real metre at the scale. */
export function builtinModelSize(id: unknown, scale: unknown): [number, number, number] {
  const ratio = scaleFactor(scale);
  const [l, w, h] = builtinModel(id).size;
  return [(l / ratio) * 10, (w / ratio) * 10, (h / ratio) * 10];
}

/** The procedural locomotive's body length in N units, before scaling by the gauge ratio. */
export function locomotiveBodyLength(lengthMm: unknown, scale: unknown): number {
  if (typeof lengthMm !== 'number' || !(lengthMm > 0)) return 0.7;
  return Math.max((lengthMm * 0.01) / gaugeRatio(scale) - 0.02, 0.3);
}

/** The wagon's body length in scene units. */
export function wagonBodyLength(lengthMm: unknown, scale: unknown): number {
  const length = typeof lengthMm === 'number' && lengthMm > 0 ? lengthMm : 0;
  return Math.max(length * 0.01 - 0.02 * gaugeRatio(scale), 0.1);
}

export interface Representation {
  type: 'Default' | 'Glb';
  color?: string;
  model?: string;
}

export function representationOf(value: unknown): Representation {
  const r = value as Partial<Representation> | null | undefined;
  if (r?.type === 'Glb') return { type: 'Glb', model: String(r.model ?? '') };
  return { type: 'Default', color: typeof r?.color === 'string' ? r.color : DEFAULT_LOCOMOTIVE_COLOUR };
}
