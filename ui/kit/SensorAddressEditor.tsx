// The editor of a sensor's hardware address: its source, its two numbers, and whether it
// reports the other way round.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Field, Row, Toggle } from './inspector';
import { NumberInput } from './NumberInput';
import { Select } from './Select';
import {
  addressKind,
  freshAddress,
  memberInvalid,
  rememberEntered,
  SENSOR_ADDRESS_KINDS,
  type SensorAddress,
  type SensorAddressType,
} from './sensorAddress';

export interface SensorAddressEditorProps {
  address: SensorAddress | null;
  onChangeAddress: (address: SensorAddress) => void;
  inverted: boolean;
  onChangeInverted: (inverted: boolean) => void;
  disabled?: boolean;
  onValidityChange?: (valid: boolean) => void;
}

export function SensorAddressEditor({
  address,
  onChangeAddress,
  inverted,
  onChangeInverted,
  disabled,
  onValidityChange,
}: SensorAddressEditorProps) {
  const { t } = useTranslation();
  const kind = addressKind(address?.type);
  // Marks of the inputs themselves: a text that is no number never reaches the address.
  const [inputInvalid, setInputInvalid] = useState<Record<string, boolean>>({});

  const invalid = (name: string) => {
    const m = kind?.members.find((x) => x.name === name);
    return Boolean(m && (inputInvalid[name] || memberInvalid(m, address?.[name])));
  };
  const valid = Boolean(kind) && !kind?.members.some((m) => invalid(m.name));
  const reported = useRef<boolean | null>(null);
  useEffect(() => {
    if (reported.current === valid) return;
    reported.current = valid;
    onValidityChange?.(valid);
  });

  const chooseType = (type: SensorAddressType) => {
    setInputInvalid({});
    const next = freshAddress(type);
    if (next) onChangeAddress(next);
  };

  return (
    <>
      <Field label={t('sensor.source')} error={kind ? undefined : t('sensor.source_required')} testId="sensor-source">
        <Select
          options={SENSOR_ADDRESS_KINDS.map((k) => ({ value: k.type, label: t(k.labelKey) }))}
          value={kind?.type ?? null}
          onChange={chooseType}
          placeholder={t('sensor.choose_source')}
          {...(disabled !== undefined ? { disabled } : {})}
        />
      </Field>
      {kind && address ? (
        <Row>
          {kind.members.map((m, i) => (
            <Field
              key={`${kind.type}-${m.name}`}
              label={t(m.labelKey)}
              {...(i === 0 && kind.hintKey ? { info: { label: t(kind.labelKey), text: t(kind.hintKey) } } : {})}
              error={invalid(m.name) ? t(m.errorKey, { min: m.min, max: m.max }) : undefined}
            >
              <NumberInput
                value={typeof address[m.name] === 'number' ? (address[m.name] as number) : null}
                min={m.min}
                max={m.max}
                {...(disabled !== undefined ? { disabled } : {})}
                testId={`sensor-address-${m.name}`}
                onValidityChange={(ok) => setInputInvalid((marks) => ({ ...marks, [m.name]: !ok }))}
                onChange={(value) => {
                  rememberEntered(m, value);
                  onChangeAddress({ ...address, [m.name]: value });
                }}
              />
            </Field>
          ))}
        </Row>
      ) : null}
      <Toggle
        label={t('sensor.is_inverted')}
        info={{ label: t('sensor.is_inverted'), text: t('sensor.is_inverted_hint') }}
        checked={inverted}
        onChange={onChangeInverted}
        {...(disabled !== undefined ? { disabled } : {})}
      />
    </>
  );
}
