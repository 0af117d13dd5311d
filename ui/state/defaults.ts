// What a new locomotive and a new project start with, in the interface.
import type { Translate } from './errors';
import { DEFAULT_SCALE } from './units';


export const LOCOMOTIVE_DEFAULTS = {
  address: 3,
  speedSteps: 28,
  scale: DEFAULT_SCALE,
  maxSpeed: 200,
  gradeSensitivity: 5,
  color: '#6b7280',
} as const;

export function defaultLocomotiveFunctions(t: Translate) {
  return [
    {
      f_num: 0,
      label: t('locomotive.default_function_lights', {}),
      func_type: 'Toggle',
      icon: 'Lightbulb',
      show_number: true,
    },
  ];
}

/** "Locomotive n" with the smallest n whose name is not taken yet. */
export function newLocomotiveName(existing: Iterable<{ name?: string }>, t: Translate): string {
  const taken = new Set([...existing].map((l) => (l.name ?? '').trim()));
  for (let n = 1; ; n += 1) {
    const name = t('locomotive.new_default_name', { n });
    if (!taken.has(name.trim())) return name;
  }
}

