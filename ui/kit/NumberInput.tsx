// A number field that keeps what the user types and sends only numbers it accepts. A text it
// refuses (not a number, or outside the bounds) stays as typed, is reported invalid, and its
// reason is shown beside the field that holds it; the value is sent once the text is valid.
import { useEffect, useRef, useState, type CSSProperties } from 'react';

import { useReportedRefusal } from './fieldRefusal';
import { readNumberText, type NumberRefusal } from './numberRefusal';

export interface NumberInputProps {
  value: number | null | undefined;
  onChange: (value: number) => void;
  onValidityChange?: (valid: boolean) => void;
  float?: boolean;
  min?: number;
  max?: number;
  step?: number | string;
  emptyValue?: number | null;
  disabled?: boolean;
  className?: string;
  style?: CSSProperties;
  placeholder?: string;
  id?: string;
  testId?: string;
  ariaLabel?: string;
  /** Says why a number beyond the bounds is refused, in place of the bounds themselves. */
  rangeReason?: string;
}

function shown(value: number | null | undefined, emptyValue: number | null | undefined): string {
  if (value === null || value === undefined || Number.isNaN(value)) return '';
  if (emptyValue !== undefined && value === emptyValue) return '';
  return String(value);
}

export function NumberInput({
  value,
  onChange,
  onValidityChange,
  float = false,
  min = -Infinity,
  max = Infinity,
  step,
  emptyValue,
  disabled,
  className,
  style,
  placeholder,
  id,
  testId,
  ariaLabel,
  rangeReason,
}: NumberInputProps) {
  const [text, setText] = useState(() => shown(value, emptyValue));
  const [refusal, setRefusal] = useState<NumberRefusal | null>(null);
  const focused = useRef(false);
  const reason = useReportedRefusal(refusal, rangeReason);

  // A value that comes from outside while the field is left replaces whatever was typed.
  useEffect(() => {
    if (focused.current) return;
    setText(shown(value, emptyValue));
    setRefusal(null);
  }, [value, emptyValue]);

  const edit = (next: string) => {
    setText(next);
    const reading = readNumberText(next, { float, min, max, emptyValue });
    if ('refusal' in reading) {
      setRefusal(reading.refusal);
      onValidityChange?.(false);
      return;
    }
    setRefusal(null);
    onChange(reading.value);
    onValidityChange?.(true);
  };

  const leave = () => {
    focused.current = false;
    const reading = readNumberText(text, { float, min, max, emptyValue });
    // An accepted text is written as the number it gave ("007" reads "7"); a refused one stays.
    if ('value' in reading) setText(shown(reading.value, emptyValue));
  };

  return (
    <input
      type="number"
      id={id}
      data-testid={testId}
      aria-label={ariaLabel}
      className={className}
      style={style}
      placeholder={placeholder}
      disabled={disabled}
      step={step ?? (float ? 'any' : 1)}
      min={Number.isFinite(min) ? min : undefined}
      max={Number.isFinite(max) ? max : undefined}
      aria-invalid={refusal !== null ? true : undefined}
      title={reason ?? undefined}
      value={text}
      onFocus={() => {
        focused.current = true;
      }}
      onChange={(event) => edit(event.target.value)}
      onBlur={leave}
    />
  );
}
