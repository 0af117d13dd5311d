// A number field that keeps what the user types, sends only numbers it accepts, and puts a
// clean number back when the field is left.
import { useEffect, useRef, useState, type CSSProperties } from 'react';

export interface NumberInputProps {
  value: number | null | undefined;
  onChange: (value: number) => void;
  onValidityChange?: (valid: boolean) => void;
  float?: boolean;
  min?: number;
  max?: number;
  rejectOutOfRange?: boolean;
  step?: number | string;
  emptyValue?: number | null;
  disabled?: boolean;
  className?: string;
  style?: CSSProperties;
  placeholder?: string;
  id?: string;
  testId?: string;
}

const INTEGER = /^[+-]?\d+$/;
const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/** The number a text stands for, or null when it is not one (integers only unless `float`). */
export function parseNumberText(text: string, float: boolean): number | null {
  const trimmed = text.trim();
  if (!(float ? DECIMAL : INTEGER).test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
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
  rejectOutOfRange = false,
  step,
  emptyValue,
  disabled,
  className,
  style,
  placeholder,
  id,
  testId,
}: NumberInputProps) {
  const [text, setText] = useState(() => shown(value, emptyValue));
  const focused = useRef(false);

  useEffect(() => {
    if (!focused.current) setText(shown(value, emptyValue));
  }, [value, emptyValue]);

  const outOfRange = (n: number) => n < min || n > max;
  const clamp = (n: number) => Math.min(max, Math.max(min, n));

  const edit = (next: string) => {
    setText(next);
    const parsed = parseNumberText(next, float);
    if (parsed === null || (rejectOutOfRange && outOfRange(parsed))) {
      onValidityChange?.(false);
      return;
    }
    onChange(clamp(parsed));
    onValidityChange?.(true);
  };

  const leave = () => {
    focused.current = false;
    const parsed = parseNumberText(text, float);
    if (parsed === null) {
      setText(shown(value, emptyValue));
      onValidityChange?.(true);
    } else if (!(rejectOutOfRange && outOfRange(parsed))) {
      setText(String(clamp(parsed)));
    }
  };

  return (
    <input
      type="number"
      id={id}
      data-testid={testId}
      className={className}
      style={style}
      placeholder={placeholder}
      disabled={disabled}
      step={step ?? (float ? 'any' : 1)}
      min={Number.isFinite(min) ? min : undefined}
      max={Number.isFinite(max) ? max : undefined}
      value={text}
      onFocus={() => {
        focused.current = true;
      }}
      onChange={(event) => edit(event.target.value)}
      onBlur={leave}
    />
  );
}
