// A length typed in the project's unit: the text is the user's while the field has focus and is
// rewritten from the value when it is left.
import { useState } from 'react';

import { ControlFrame } from '../../../kit/inspector';
import type { LengthUnit } from '../../../state/units';
import { lengthText, parseLength } from './baseboardPanel';

export interface LengthFieldProps {
  value: number | null | undefined;
  unit: LengthUnit;
  /** Each accepted text while typing; null when an optional field is emptied. */
  onInput: (mm: number | null) => void;
  onLeave: () => void;
  optional?: boolean;
  placeholder?: string;
  disabled?: boolean;
  testId?: string;
  label: string;
}

export function LengthField({ value, unit, onInput, onLeave, optional, placeholder, disabled, testId, label }: LengthFieldProps) {
  const [text, setText] = useState<string | null>(null);
  return (
    <ControlFrame unit={unit} numeric disabled={disabled === true}>
      <input
        type="text"
        inputMode="decimal"
        aria-label={label}
        data-testid={testId}
        disabled={disabled}
        placeholder={placeholder}
        value={text ?? lengthText(value, unit)}
        onFocus={() => setText(lengthText(value, unit))}
        onChange={(event) => {
          setText(event.target.value);
          if (optional && event.target.value.trim() === '') onInput(null);
          else {
            const mm = parseLength(event.target.value, unit);
            if (mm !== null) onInput(mm);
          }
        }}
        onKeyDown={(event) => {
          if (event.key === 'Enter') event.currentTarget.blur();
        }}
        onBlur={() => {
          setText(null);
          onLeave();
        }}
      />
    </ControlFrame>
  );
}
