// What a number field makes of its text: the number it stands for, or why it is refused. A
// number outside the field's bounds is refused as typed, never moved to the nearest bound, so
// that nothing is saved that the user did not write.

const INTEGER = /^[+-]?\d+$/;
const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/** The number a text stands for, or null when it is not one (integers only unless `float`). */
export function parseNumberText(text: string, float: boolean): number | null {
  const trimmed = text.trim();
  if (!(float ? DECIMAL : INTEGER).test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
}

/** Why a text is refused: a key of the "common.number" texts and, for a range, its bounds. */
export type NumberRefusal =
  | { key: 'required' }
  | { key: 'whole' }
  | { key: 'at_least'; min: number }
  | { key: 'at_most'; max: number }
  | { key: 'between'; min: number; max: number };

export interface NumberRules {
  float: boolean;
  min: number;
  max: number;
  /** The value an empty text stands for; without one an empty field is refused. */
  emptyValue?: number | null | undefined;
}

export type NumberReading = { value: number } | { refusal: NumberRefusal };

function rangeRefusal(min: number, max: number): NumberRefusal {
  if (!Number.isFinite(max)) return { key: 'at_least', min };
  if (!Number.isFinite(min)) return { key: 'at_most', max };
  return { key: 'between', min, max };
}

/** The number a field's text gives (an empty text its empty value), or why it is refused. */
export function readNumberText(text: string, rules: NumberRules): NumberReading {
  if (text.trim() === '') {
    if (typeof rules.emptyValue === 'number') return { value: rules.emptyValue };
    return { refusal: { key: 'required' } };
  }
  const value = parseNumberText(text, rules.float);
  if (value === null) {
    const decimal = !rules.float && parseNumberText(text, true) !== null;
    return { refusal: { key: decimal ? 'whole' : 'required' } };
  }
  if (value < rules.min || value > rules.max) return { refusal: rangeRefusal(rules.min, rules.max) };
  return { value };
}
