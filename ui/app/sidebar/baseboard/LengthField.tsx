// A length typed in the project's unit: the text is the user's while the field has focus and is
// rewritten from the value when it is left, unless it is refused: then it stays as typed and the
// field says why.
import { useState } from 'react';

import { useReportedRefusal } from '../../../kit/fieldRefusal';
import { ControlFrame } from '../../../kit/inspector';
import type { NumberRefusal } from '../../../kit/numberRefusal';
import { toUnit, type LengthUnit } from '../../../state/units';
import { lengthText, parseLength } from './baseboardPanel';

export interface LengthFieldProps {
  value: number | null | undefined;
  unit: LengthUnit;
  /** Each accepted text while typing; null when an optional field is emptied. */
  onInput: (mm: number | null) => void;
  onLeave: () => void;
  optional?: boolean;
  /** The least length, in millimetres. */
  min?: number;
  placeholder?: string;
  disabled?: boolean;
  testId?: string;
  label: string;
}

/** Why a typed length is refused, or null when it is taken. */
function lengthRefusal(text: string, unit: LengthUnit, optional: boolean, min: number | undefined): NumberRefusal | null {
  if (optional && text.trim() === '') return null;
  const mm = parseLength(text, unit);
  if (mm === null) return { key: 'required' };
  if (min !== undefined && mm < min) return { key: 'at_least', min: toUnit(min, unit) };
  return null;
}

export function LengthField({ value, unit, onInput, onLeave, optional, min, placeholder, disabled, testId, label }: LengthFieldProps) {
  const [text, setText] = useState<string | null>(null);
  const [refusal, setRefusal] = useState<NumberRefusal | null>(null);
  return (
    <ControlFrame unit={unit} numeric disabled={disabled === true}>
      <Reported refusal={refusal} />
      <input
        type="text"
        inputMode="decimal"
        aria-label={label}
        data-testid={testId}
        disabled={disabled}
        placeholder={placeholder}
        value={text ?? lengthText(value, unit)}
        onFocus={() => setText(lengthText(value, unit))}
        aria-invalid={refusal !== null ? true : undefined}
        onChange={(event) => {
          const typed = event.target.value;
          setText(typed);
          const refused = lengthRefusal(typed, unit, optional === true, min);
          setRefusal(refused);
          if (refused) return;
          onInput(optional && typed.trim() === '' ? null : (parseLength(typed, unit) as number));
        }}
        onKeyDown={(event) => {
          if (event.key === 'Enter') event.currentTarget.blur();
        }}
        onBlur={() => {
          if (refusal === null) setText(null);
          onLeave();
        }}
      />
    </ControlFrame>
  );
}

/** Inside the control frame, so that the reason's bounds carry the frame's unit. */
function Reported({ refusal }: { refusal: NumberRefusal | null }) {
  useReportedRefusal(refusal);
  return null;
}
