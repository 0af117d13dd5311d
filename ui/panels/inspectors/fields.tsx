// Fields the inspectors share: the speed limit, a length in the project's unit, and a height
// chosen from the levels or typed freely.
import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { ControlFrame, Field, InlineRow, SelectFrame } from '../../kit/inspector';
import { NumberInput } from '../../kit/NumberInput';
import type { Level } from '../../state/levelHelpers';
import { useLengthFormat } from '../../state/useLengthFormat';
import { fromUnit, toUnit } from '../../state/units';
import { levelAtHeight } from './heightRules';
import { speedLimitState, type SpeedLimitState, type SpeedUnits } from './speedLimit';

export interface SpeedLimitFieldProps {
  label: string;
  explanation: string;
  state: SpeedLimitState;
  units: SpeedUnits;
  onText: (text: string) => void;
  disabled?: boolean;
  testId?: string;
  inline?: boolean;
}

export function SpeedLimitField({ label, explanation, state, units, onText, disabled, testId, inline }: SpeedLimitFieldProps) {
  const { t } = useTranslation();
  const id = useId();
  const control = (
    <ControlFrame unit={units.label} numeric {...(disabled !== undefined ? { disabled } : {})}>
      <input
        id={id}
        type="text"
        inputMode="decimal"
        placeholder={t('speed_limit.none')}
        value={state.text}
        disabled={disabled}
        data-testid={testId}
        onChange={(event) => onText(event.target.value)}
      />
    </ControlFrame>
  );
  const info = { label, text: explanation };
  if (inline) {
    return (
      <>
        <InlineRow label={label} htmlFor={id} info={info} invalid={!state.valid}>
          {control}
        </InlineRow>
        {!state.valid ? <div className="vli-error">{t('common.positive_speed')}</div> : null}
      </>
    );
  }
  return (
    <Field label={label} htmlFor={id} info={info} error={state.valid ? undefined : t('common.positive_speed')}>
      {control}
    </Field>
  );
}

/** A speed-limit field's text and what it stands for, against the text it started with. */
export function useSpeedLimit(startText: string, units: SpeedUnits) {
  const [text, setText] = useState(startText);
  const [start, setStart] = useState(startText);
  if (start !== startText) {
    // The limit changed in the project while the form was open: start again from it.
    setStart(startText);
    setText(startText);
  }
  return { state: speedLimitState(text, startText, units), setText };
}

export interface LengthInputProps {
  mm: number | null;
  onChange: (mm: number) => void;
  onValidity?: (valid: boolean) => void;
  min?: number;
  step?: number | string;
  placeholder?: string;
  disabled?: boolean;
  testId?: string;
  id?: string;
}

/** A length typed in the project's unit and handed on in millimetres. */
export function LengthInput({ mm, onChange, onValidity, min, step, placeholder, disabled, testId, id }: LengthInputProps) {
  const { unit } = useLengthFormat();
  const decimals = unit === 'in' ? 2 : 1;
  return (
    <ControlFrame unit={unit} numeric {...(disabled !== undefined ? { disabled } : {})}>
      <NumberInput
        float
        value={mm === null ? null : toUnit(mm, unit, decimals)}
        {...(min !== undefined ? { min: toUnit(min, unit, 4) } : {})}
        {...(step !== undefined ? { step } : {})}
        {...(placeholder !== undefined ? { placeholder } : {})}
        {...(disabled !== undefined ? { disabled } : {})}
        {...(testId !== undefined ? { testId } : {})}
        {...(id !== undefined ? { id } : {})}
        {...(onValidity ? { onValidityChange: onValidity } : {})}
        onChange={(value) => onChange(fromUnit(value, unit))}
      />
    </ControlFrame>
  );
}

export function levelOptionText(level: Level, t: (key: string, options: Record<string, unknown>) => string, format: (mm: number) => string, unit: string) {
  return t('levels.option', { name: level.name ?? '', altitude: format(level.altitude ?? 0), unit });
}

/** The levels as options of a list, each with its height, and one more choice after them. */
export function LevelOptions({ levels, extra }: { levels: Level[]; extra?: { value: string; label: string } }) {
  const { t } = useTranslation();
  const { unit, format } = useLengthFormat();
  return (
    <>
      {levels.map((l) => (
        <option key={l.id} value={String(l.id)}>
          {levelOptionText(l, t as never, format, unit)}
        </option>
      ))}
      {extra ? <option value={extra.value}>{extra.label}</option> : null}
    </>
  );
}

const FREE = 'free';

export interface HeightFieldProps {
  label: string;
  levels: Level[];
  height: number;
  free: boolean;
  onChange: (height: number, free: boolean) => void;
  onValidity?: (valid: boolean) => void;
  info?: string;
  disabled?: boolean;
  testId?: string;
}

/** A height: one of the levels, or free and typed; typing makes it free. */
export function HeightField({ label, levels, height, free, onChange, onValidity, info, disabled, testId }: HeightFieldProps) {
  const { t } = useTranslation();
  const level = free ? null : levelAtHeight(height, levels);
  const showInput = free || levels.length === 0 || !level;
  return (
    <Field label={label} {...(info ? { info: { label, text: info } } : {})} {...(testId ? { testId } : {})}>
      {levels.length > 0 ? (
        <SelectFrame
          value={level ? String(level.id) : FREE}
          disabled={disabled}
          data-testid={testId ? `${testId}-level` : undefined}
          onChange={(event) => {
            const chosen = levels.find((l) => String(l.id) === event.target.value);
            if (chosen) onChange(chosen.altitude ?? 0, false);
            else onChange(height, true);
          }}
        >
          <LevelOptions levels={levels} extra={{ value: FREE, label: t('track.free_height') }} />
        </SelectFrame>
      ) : null}
      {showInput ? (
        <LengthInput
          mm={height}
          onChange={(mm) => onChange(mm, true)}
          {...(onValidity ? { onValidity } : {})}
          {...(disabled !== undefined ? { disabled } : {})}
          {...(testId ? { testId: `${testId}-input` } : {})}
        />
      ) : null}
    </Field>
  );
}
