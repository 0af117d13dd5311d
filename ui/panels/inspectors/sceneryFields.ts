// The fields of each kind of scenery object in its inspector, by the member they edit.
import type { SceneryKind } from '../../view/scenery/sceneryTypes';

export type FieldType = 'length' | 'count' | 'angle' | 'density' | 'color' | 'choice' | 'toggle';

export interface KindField {
  key: string;
  label: string;
  type: FieldType;
  /** Choices and the key prefix of their texts. */
  options?: { values: string[]; textKey: string };
  /** Bounds of a number; a typed value beyond them is not taken. */
  min?: number;
  max?: number;
  /** The text that says why a number beyond the bounds is refused, when the kind has its own. */
  rangeReason?: string;
}

const length = (key: string, label = key, min = 1): KindField => ({ key, label: `scenery.field.${label}`, type: 'length', min });
const color = (key: string, label = key): KindField => ({ key, label: `scenery.field.${label}`, type: 'color' });
const choice = (key: string, values: string[], textKey: string, label = key): KindField => ({ key, label: `scenery.field.${label}`, type: 'choice', options: { values, textKey } });
const toggle = (key: string): KindField => ({ key, label: `scenery.field.${key}`, type: 'toggle' });

export const KIND_FIELDS: Record<SceneryKind['type'], KindField[]> = {
  House: [
    length('width'),
    length('depth'),
    { key: 'floors', label: 'scenery.field.floors', type: 'count', min: 1, max: 60, rangeReason: 'scenery.error.invalid_floors' },
    length('floor_height'),
    choice('roof', ['Flat', 'Gable', 'Hip'], 'scenery.roof'),
    { key: 'roof_pitch', label: 'scenery.field.roof_pitch', type: 'angle', min: 0, max: 75, rangeReason: 'scenery.error.invalid_roof_pitch' },
    color('wall_color'),
    color('roof_color'),
  ],
  Tree: [choice('variant', ['Conifer', 'Deciduous', 'Poplar', 'Bush'], 'scenery.variant'), length('height'), color('color')],
  Forest: [{ key: 'density', label: 'scenery.field.density', type: 'density', min: 0.1, max: 1000, rangeReason: 'scenery.error.invalid_density' }, length('min_height'), length('max_height')],
  Road: [length('width'), color('color'), choice('center_line', ['None', 'Dashed', 'Solid'], 'scenery.road_line'), toggle('edge_lines'), toggle('smooth')],
  Fence: [choice('style', ['Wood', 'Picket', 'Wire', 'Wall', 'Hedge'], 'scenery.fence_style'), length('height'), length('post_spacing')],
  River: [length('width'), length('depth', 'water_depth', 0.1), color('color'), toggle('smooth')],
  Lake: [length('depth', 'water_depth', 0.1), color('color'), toggle('smooth')],
};

/** The kind with one member changed; a number is kept to 0.1 mm (whole floors). */
export function withField(kind: SceneryKind, field: KindField, value: unknown): SceneryKind {
  let next = value;
  if (typeof value === 'number') next = field.type === 'count' ? Math.round(value) : Math.round(value * 10) / 10;
  return { ...kind, [field.key]: next } as SceneryKind;
}
