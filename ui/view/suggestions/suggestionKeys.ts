// The keys of the next-rail suggestions, taken before the view's own: Alt and a digit picks a
// suggestion, the arrows step through them, Enter lays the current one, Tab turns it to another
// end or port, and typed characters search. Pure: the caller carries the action out.
// Between a piece laid and the list of its free end, the keys that would act on the list are held
// and taken once the list is there: a quick hand acts on the end it sees coming, never on the
// list of the end before.

export interface SuggestionKeyPress {
  key: string;
  code: string;
  altKey?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
  shiftKey?: boolean;
  inTextField?: boolean;
  /** The focus is in the radius field of the suggestion bar. */
  inRadiusBar?: boolean;
}

export interface SuggestionKeyContext {
  hasAnchor: boolean;
  candidates: number;
  query: string;
  shaping: boolean;
  /** The candidates are those of the current anchor (false while its list is being worked out). */
  ready?: boolean;
}

export type SuggestionKeyAction =
  | { kind: 'select'; index: number }
  | { kind: 'step'; delta: 1 | -1 }
  | { kind: 'lay' }
  | { kind: 'tab'; delta: 1 | -1 }
  | { kind: 'query'; text: string }
  | { kind: 'clear' }
  | { kind: 'focus-radius' }
  /** Kept until the list of the current end is there, then taken against it. */
  | { kind: 'hold' };

const STEPS: Record<string, 1 | -1> = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

/** The most chips the bar offers a number for: a held key is judged against a full list. */
const MOST_OFFERED = 9;

export function suggestionKeyAction(press: SuggestionKeyPress, context: SuggestionKeyContext): SuggestionKeyAction | null {
  if (context.hasAnchor && context.ready === false) {
    return suggestionKeyAction(press, { ...context, ready: true, candidates: MOST_OFFERED }) === null ? null : { kind: 'hold' };
  }
  const mod = Boolean(press.ctrlKey || press.metaKey);
  const plain = !mod && !press.altKey && !press.shiftKey;
  const nothingOffered = context.candidates === 0 && context.query === '';
  if (context.shaping && press.altKey && !mod && press.code === 'KeyR' && (!press.inTextField || press.inRadiusBar)) return { kind: 'focus-radius' };
  if (context.shaping && nothingOffered && plain && !press.inTextField && (press.key === 'Enter' || press.key === 'Escape')) {
    return { kind: 'clear' };
  }
  if (!context.hasAnchor || nothingOffered) return null;
  const digit = /^Digit([1-9])$/.exec(press.code);
  // The radius field is a text field, yet Alt and a number still picks the piece laid after the bend.
  const pickFromBar = press.inRadiusBar && press.altKey && digit;
  if (mod || (press.inTextField && !pickFromBar)) return null;
  if (press.altKey) {
    if (!digit) return null;
    const index = Number(digit[1]) - 1;
    return index < context.candidates ? { kind: 'select', index } : null;
  }
  const step = STEPS[press.key];
  if (step) return { kind: 'step', delta: step };
  if (press.key === 'Enter') return context.candidates > 0 ? { kind: 'lay' } : null;
  if (press.key === 'Tab') return { kind: 'tab', delta: press.shiftKey ? -1 : 1 };
  if (press.key === 'Backspace') return context.query === '' ? null : { kind: 'query', text: context.query.slice(0, -1) };
  if (press.key === 'Escape') return context.query === '' ? { kind: 'clear' } : { kind: 'query', text: '' };
  if ([...press.key].length === 1 && (press.key !== ' ' || context.query !== '')) return { kind: 'query', text: context.query + press.key };
  return null;
}
