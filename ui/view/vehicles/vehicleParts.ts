// The parts a vehicle is drawn with, each one instance of a shape shared by every vehicle: where
// it sits in the vehicle's frame, how far a rounded body is stretched, and what it looks like.
// The procedural locomotive and the wagon are built from a few shapes (box, wheel, lamp, rounded
// bodies), a file model is one shape of its own, so any number of vehicles draws in a few calls.
import { Color, Euler, Matrix4, Quaternion, Vector3 } from 'three';

import { Colors, gaugeRatio } from '../scene';
import { builtinModel, DEFAULT_WAGON_COLOUR, locomotiveBodyLength, wagonBodyLength, type Representation } from './vehicleLook';

/** The shared shapes; a file model's shape is named by its model id. */
export type ShapeKey = 'box' | 'wheel' | 'lamp' | 'locomotiveBody' | 'cabin' | 'wagonBody' | `model:${string}`;

/** The rounded bodies are drawn from one short shape whose two halves are pushed apart. */
export const ROUNDED = {
  locomotiveBody: { length: 0.04, width: 0.18, height: 0.12, radius: 0.015 },
  cabin: { length: 0.25, width: 0.17, height: 0.12, radius: 0.02 },
  wagonBody: { length: 0.04, width: 0.18, height: 0.16, radius: 0.015 },
} as const;

export interface VehicleLook {
  /** Translucent and glowing in its colour: a preview. */
  ghost: boolean;
  /** The colour a ghost glows in, when not its own. */
  ghostColour?: string;
  /** Drawn solid but out of the pointer's way: a composition's preview. */
  inert?: boolean;
  faded: boolean;
  selected: boolean;
  hovered: boolean;
  running: boolean;
}

export interface PartLook {
  colour: string;
  opacity: number;
  emissive: string;
  intensity: number;
}

export interface VehiclePart {
  shape: ShapeKey;
  /** The part in the vehicle's frame. */
  matrix: Matrix4;
  /** How far each half of a rounded body is pushed out along its length, in the shape's units. */
  stretch: number;
  look: PartLook;
}

export interface VehicleSpec {
  kind: 'locomotive' | 'wagon';
  representation: Representation;
  lengthMm: number | undefined;
  scale: unknown;
}

const NO_GLOW = '#000000';

function plain(colour: string, opacity: number): PartLook {
  return { colour, opacity, emissive: NO_GLOW, intensity: 0 };
}

/** The glow of a body: a ghost in its given colour, else selection or hover. */
export function bodyLook(
  colour: string,
  look: VehicleLook,
  ghost: { opacity: number; glow?: number },
  lit: { selected?: number; hovered?: number } = {},
): PartLook {
  if (look.ghost) return { colour, opacity: ghost.opacity, emissive: look.ghostColour ?? colour, intensity: ghost.glow ?? 0.5 };
  const opacity = look.faded ? Colors.OPACITY_FADED : 1;
  if (look.selected) return { colour, opacity, emissive: Colors.SELECTION, intensity: lit.selected ?? Colors.INTENSITY_SELECTED };
  if (look.hovered) return { colour, opacity, emissive: Colors.HIGHLIGHT, intensity: lit.hovered ?? Colors.INTENSITY_HOVERED };
  return plain(colour, opacity);
}

function partOpacity(look: VehicleLook, ghost: number): number {
  if (look.ghost) return ghost;
  return look.faded ? Colors.OPACITY_FADED : 1;
}

const compose = (position: [number, number, number], size: [number, number, number] = [1, 1, 1], rotation?: Euler) =>
  new Matrix4().compose(new Vector3(...position), new Quaternion().setFromEuler(rotation ?? new Euler()), new Vector3(...size));

const WHEEL_TURN = new Euler(Math.PI / 2, 0, 0);

/** A bogie's frame and its two wheelsets, at x in the (unscaled) frame `outer`. */
function bogie(outer: Matrix4, x: number, length: number, wheelset: number, look: VehicleLook): VehiclePart[] {
  const frame = { shape: 'box' as const, matrix: outer.clone().multiply(compose([x, 0, 0.035], [length, 0.1, 0.04])), stretch: 0, look: plain('#64748b', partOpacity(look, 0.3)) };
  const wheelLook: PartLook = { colour: '#cbd5e0', opacity: partOpacity(look, 0.2), emissive: '#475569', intensity: 0.8 };
  const wheels = [-wheelset, wheelset].flatMap((wx) =>
    [-0.045, 0.045].map((wy) => ({ shape: 'wheel' as const, matrix: outer.clone().multiply(compose([x + wx, wy, 0.035], [1, 1, 1], WHEEL_TURN)), stretch: 0, look: wheelLook })),
  );
  return [frame, ...wheels];
}

/** The default locomotive, in N dimensions scaled by the gauge ratio of its scale. */
export function proceduralLocomotiveParts(colour: string, lengthMm: number | undefined, scale: unknown, look: VehicleLook): VehiclePart[] {
  const k = gaugeRatio(scale);
  const outer = new Matrix4().makeScale(k, k, k);
  const body = locomotiveBodyLength(lengthMm, scale);
  const half = body / 2;
  const bogieX = Math.max(half - 0.13, 0.11);
  const cabinX = -Math.min((0.1 * body) / 0.7, Math.max(half - 0.125, 0));
  const at = (position: [number, number, number], size?: [number, number, number]) => outer.clone().multiply(compose(position, size));
  const windows: PartLook = {
    colour: '#0f172a',
    opacity: look.ghost ? 0.1 : look.faded ? 0.8 * Colors.OPACITY_FADED : 1,
    emissive: '#1e293b',
    intensity: look.running ? 1.5 : 0.3,
  };
  const lampOpacity = partOpacity(look, 0.8);
  const glow = look.running ? 2 : 0;
  return [
    ...bogie(outer, -bogieX, 0.22, 0.07, look),
    ...bogie(outer, bogieX, 0.22, 0.07, look),
    { shape: 'locomotiveBody', matrix: at([0, 0, 0.13]), stretch: (body - ROUNDED.locomotiveBody.length) / 2, look: bodyLook(colour, look, { opacity: 0.4 }) },
    { shape: 'cabin', matrix: at([cabinX, 0, 0.23]), stretch: 0, look: bodyLook(colour, look, { opacity: 0.6, glow: 0.2 }, { selected: 0.8, hovered: 0.6 }) },
    { shape: 'box', matrix: at([cabinX, 0.086, 0.23], [0.12, 0.002, 0.06]), stretch: 0, look: windows },
    { shape: 'box', matrix: at([cabinX, -0.086, 0.23], [0.12, 0.002, 0.06]), stretch: 0, look: windows },
    { shape: 'box', matrix: at([cabinX + 0.127, 0, 0.23], [0.002, 0.12, 0.06]), stretch: 0, look: windows },
    { shape: 'lamp', matrix: at([half, 0.05, 0.13]), stretch: 0, look: { colour: '#fef08a', opacity: lampOpacity, emissive: '#fef08a', intensity: glow } },
    { shape: 'lamp', matrix: at([half, -0.05, 0.13]), stretch: 0, look: { colour: '#fef08a', opacity: lampOpacity, emissive: '#fef08a', intensity: glow } },
    { shape: 'lamp', matrix: at([-half, 0, 0.13]), stretch: 0, look: { colour: '#8e1010', opacity: lampOpacity, emissive: '#8e1010', intensity: glow } },
  ];
}

/** Where the lamps' lights of a procedural locomotive stand in its frame, and how bright, when it runs. */
export function lampLights(lengthMm: number | undefined, scale: unknown, look: VehicleLook): { head: Vector3; tail: Vector3; headIntensity: number; tailIntensity: number } | null {
  if (!look.running) return null;
  const k = gaugeRatio(scale);
  const half = locomotiveBodyLength(lengthMm, scale) / 2;
  return {
    head: new Vector3(half * k, 0.05 * k, 0.13 * k),
    tail: new Vector3(-half * k, 0, 0.13 * k),
    headIntensity: look.ghost ? 1 : 2,
    tailIntensity: look.ghost ? 0.5 : 1,
  };
}

export function wagonParts(representation: Representation, lengthMm: number | undefined, scale: unknown, look: VehicleLook): VehiclePart[] {
  const k = gaugeRatio(scale);
  const f = wagonBodyLength(lengthMm, scale);
  const bogieX = Math.max(f / 2 - 0.12 * k, 0);
  const colour = representation.type === 'Default' && representation.color ? representation.color : DEFAULT_WAGON_COLOUR;
  const outer = new Matrix4().makeScale(k, k, k);
  return [
    ...bogie(outer, -bogieX / k, 0.18, 0.06, look),
    ...bogie(outer, bogieX / k, 0.18, 0.06, look),
    { shape: 'wagonBody', matrix: outer.clone().multiply(compose([0, 0, 0.15])), stretch: (f / k - ROUNDED.wagonBody.length) / 2, look: bodyLook(colour, look, { opacity: 0.3 }) },
  ];
}

/** A file model's one part: its placement is worked out once its file is loaded. */
export function fileModelPart(model: string | undefined, look: VehicleLook, placement: Matrix4): VehiclePart {
  const info = builtinModel(model);
  // The model's own colours are its textures': the look only dims, fades or lights it.
  const own = bodyLook('#ffffff', { ...look, ghostColour: look.ghostColour ?? Colors.ACTIVE }, { opacity: 0.4 });
  return { shape: `model:${info.id}`, matrix: placement, stretch: 0, look: own };
}

const scratch = new Color();

/** A look as the batch's attributes hold it: colour, emissive already times its intensity, opacity. */
export function lookValues(look: PartLook, out: Float32Array, at: number): void {
  scratch.set(look.colour);
  out[at] = scratch.r;
  out[at + 1] = scratch.g;
  out[at + 2] = scratch.b;
  scratch.set(look.emissive).multiplyScalar(look.intensity);
  out[at + 3] = scratch.r;
  out[at + 4] = scratch.g;
  out[at + 5] = scratch.b;
  out[at + 6] = look.opacity;
}
