import { describe, expect, it } from 'vitest';

import { suggestionKeyAction, type SuggestionKeyContext, type SuggestionKeyPress } from './suggestionKeys';

const offered: SuggestionKeyContext = { hasAnchor: true, candidates: 3, query: '', shaping: false };
const searching: SuggestionKeyContext = { ...offered, query: 'sl' };

const cases: { press: SuggestionKeyPress; context: SuggestionKeyContext; action: unknown }[] = [
  { press: { key: '2', code: 'Digit2', altKey: true }, context: offered, action: { kind: 'select', index: 1 } },
  { press: { key: '4', code: 'Digit4', altKey: true }, context: offered, action: null },
  { press: { key: '2', code: 'Digit2' }, context: offered, action: { kind: 'query', text: '2' } },
  { press: { key: 'ArrowDown', code: 'ArrowDown' }, context: offered, action: { kind: 'step', delta: 1 } },
  { press: { key: 'ArrowLeft', code: 'ArrowLeft' }, context: offered, action: { kind: 'step', delta: -1 } },
  { press: { key: 'Enter', code: 'Enter' }, context: offered, action: { kind: 'lay' } },
  { press: { key: 'Enter', code: 'Enter' }, context: { ...searching, candidates: 0 }, action: null },
  { press: { key: 'Tab', code: 'Tab', shiftKey: true }, context: offered, action: { kind: 'tab', delta: -1 } },
  { press: { key: 'Backspace', code: 'Backspace' }, context: searching, action: { kind: 'query', text: 's' } },
  { press: { key: 'Backspace', code: 'Backspace' }, context: offered, action: null },
  { press: { key: 'Escape', code: 'Escape' }, context: searching, action: { kind: 'query', text: '' } },
  { press: { key: 'Escape', code: 'Escape' }, context: offered, action: { kind: 'clear' } },
  { press: { key: 'Escape', code: 'Escape' }, context: { ...offered, hasAnchor: false }, action: null },
  { press: { key: ' ', code: 'Space' }, context: offered, action: null },
  { press: { key: ' ', code: 'Space' }, context: searching, action: { kind: 'query', text: 'sl ' } },
  { press: { key: 'é', code: 'Digit2' }, context: searching, action: { kind: 'query', text: 'slé' } },
  { press: { key: 'z', code: 'KeyZ', ctrlKey: true }, context: offered, action: null },
  { press: { key: 'a', code: 'KeyA', inTextField: true }, context: offered, action: null },
  { press: { key: '2', code: 'Digit2', altKey: true, inTextField: true }, context: offered, action: null },
  { press: { key: '2', code: 'Digit2', altKey: true, inTextField: true, inRadiusBar: true }, context: { ...offered, shaping: true }, action: { kind: 'select', index: 1 } },
  { press: { key: '4', code: 'Digit4', altKey: true, inTextField: true, inRadiusBar: true }, context: { ...offered, shaping: true }, action: null },
  { press: { key: '2', code: 'Digit2', inTextField: true, inRadiusBar: true }, context: { ...offered, shaping: true }, action: null },
  { press: { key: 'Shift', code: 'ShiftLeft', shiftKey: true }, context: offered, action: null },
  { press: { key: 'Enter', code: 'Enter' }, context: { hasAnchor: true, candidates: 0, query: '', shaping: true }, action: { kind: 'clear' } },
  { press: { key: 'Enter', code: 'Enter' }, context: { hasAnchor: true, candidates: 0, query: '', shaping: false }, action: null },
  // Alt+R reaches the radius field while shaping, from the view or from the bar's own field.
  { press: { key: '®', code: 'KeyR', altKey: true }, context: { ...offered, shaping: true }, action: { kind: 'focus-radius' } },
  { press: { key: 'r', code: 'KeyR', altKey: true, inTextField: true, inRadiusBar: true }, context: { ...offered, shaping: true }, action: { kind: 'focus-radius' } },
  { press: { key: 'r', code: 'KeyR', altKey: true, inTextField: true }, context: { ...offered, shaping: true }, action: null },
  { press: { key: 'r', code: 'KeyR', altKey: true, ctrlKey: true }, context: { ...offered, shaping: true }, action: null },
  { press: { key: 'r', code: 'KeyR', altKey: true }, context: offered, action: null },
  // Between a piece laid and the list of its free end: what would act on a list waits for it.
  ...[
    { key: '2', code: 'Digit2', altKey: true },
    { key: 'Enter', code: 'Enter' },
    { key: 'Tab', code: 'Tab' },
    { key: 'ArrowDown', code: 'ArrowDown' },
    { key: 'c', code: 'KeyC' },
  ].map((press) => ({ press, context: { ...offered, candidates: 0, ready: false }, action: { kind: 'hold' } })),
  { press: { key: 'z', code: 'KeyZ', ctrlKey: true }, context: { ...offered, candidates: 0, ready: false }, action: null },
  { press: { key: 'a', code: 'KeyA', inTextField: true }, context: { ...offered, candidates: 0, ready: false }, action: null },
  { press: { key: 'Enter', code: 'Enter' }, context: { ...offered, hasAnchor: false, candidates: 0, ready: false }, action: null },
];

describe('suggestionKeyAction', () => {
  it.each(cases)('$press.key $press.code with $context', ({ press, context, action }) => {
    expect(suggestionKeyAction(press, context)).toEqual(action);
  });
});
