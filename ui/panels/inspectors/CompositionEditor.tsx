// The ordered vehicles of a train, front first: locomotives and wagons with their settings,
// moved, duplicated, removed and added.
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { ControlFrame, Field, SelectFrame, Toggle } from '../../kit/inspector';
import { NumberInput } from '../../kit/NumberInput';
import { CopyIcon, PlusIcon, TrashIcon } from '../../kit/icons';
import { SortableList } from '../../kit/SortableList';
import { useEditState } from '../../state/edit/EditProvider';
import { addressConflicts, type LocomotiveLike, type Vehicle } from '../../state/trainHelpers';
import { fromUnit, lengthUnit, toUnit } from '../../state/units';
import { textCollator } from '../../app/sidebar/lists';
import { moveEntry } from '../../kit/listMove';
import { addableLocomotives, newWagon, type CompositionEntry, type WagonEntry } from './trainForm';

export interface CompositionEditorProps {
  composition: CompositionEntry[];
  onChange: (composition: CompositionEntry[]) => void;
  locomotives: Record<string, LocomotiveLike>;
  scale: unknown;
  disabled: boolean;
}

export function CompositionEditor({ composition, onChange, locomotives, scale, disabled }: CompositionEditorProps) {
  const { t, i18n } = useTranslation();
  const metadata = useEditState((s) => s.projectMetadata) as { unit?: unknown } | null;
  const unit = lengthUnit(metadata?.unit);
  // Stable row keys, renewed when the number of vehicles changes from outside.
  const keys = useRef<string[]>([]);
  const counter = useRef(0);
  if (keys.current.length !== composition.length) keys.current = composition.map(() => `vehicle-${(counter.current += 1)}`);
  const change = (next: CompositionEntry[], nextKeys: string[]) => {
    keys.current = nextKeys;
    onChange(next);
  };
  const set = (index: number, entry: CompositionEntry) => change(composition.map((v, i) => (i === index ? entry : v)), keys.current);
  const move = (from: number, to: number) => change(moveEntry(composition, from, to), moveEntry(keys.current, from, to));
  const remove = (index: number) => change(composition.filter((_, i) => i !== index), keys.current.filter((_, i) => i !== index));
  const duplicate = (index: number) => {
    const next = [...composition];
    next.splice(index + 1, 0, structuredClone(composition[index] as CompositionEntry));
    const nextKeys = [...keys.current];
    nextKeys.splice(index + 1, 0, `vehicle-${(counter.current += 1)}`);
    change(next, nextKeys);
  };
  const append = (entry: CompositionEntry) => change([...composition, entry], [...keys.current, `vehicle-${(counter.current += 1)}`]);
  const locoCount = composition.filter((v) => v.type === 'Locomotive').length;
  const offered = addableLocomotives(composition, Object.values(locomotives) as (LocomotiveLike & { name?: string })[], textCollator(i18n.language).compare);
  const conflicts = addressConflicts(composition as Vehicle[], locomotives);

  return (
    <div className="composition-editor">
      <SortableList
        ids={keys.current}
        disabled={disabled}
        gripLabel={t('common.drag_to_reorder')}
        onMove={move}
        renderRow={(key, index, grip) => {
          const vehicle = composition[index] as CompositionEntry;
          const name = vehicle.type === 'Locomotive' ? locomotives[String(vehicle.id)]?.name || `#${vehicle.id}` : t('train.composition.generic_wagon');
          const wagon = vehicle.type === 'Wagon' ? (vehicle as WagonEntry) : null;
          const colour = wagon && wagon.representation.type === 'Default' && wagon.representation.color ? wagon.representation.color : '#808080';
          return (
            <div key={key} className="composition-row" data-testid={`composition-vehicle-${index}`}>
              <div className="composition-row__head">
                <span className="composition-row__index">{index + 1}</span>
                <span className="composition-row__name">{name}</span>
                {!disabled ? (
                  <>
                    {grip}
                    {wagon ? (
                      <button type="button" className="vli-icon-btn" aria-label={t('train.composition.duplicate')} title={t('train.composition.duplicate')} onClick={() => duplicate(index)}>
                        <CopyIcon />
                      </button>
                    ) : null}
                    {wagon || locoCount > 1 ? (
                      <button type="button" className="vli-icon-btn vli-icon-btn--danger" data-testid={`composition-remove-${index}`} aria-label={t('train.composition.remove')} title={t('train.composition.remove')} onClick={() => remove(index)}>
                        <TrashIcon />
                      </button>
                    ) : null}
                  </>
                ) : null}
              </div>
              {wagon ? (
                <>
                  <div className="vli-row">
                    <Field label={t('train.composition.color')}>
                      <ControlFrame disabled={disabled}>
                        <input type="color" value={colour} disabled={disabled} onChange={(e) => set(index, { ...wagon, representation: { type: 'Default', color: e.target.value } })} />
                        <input value={colour} disabled={disabled} onChange={(e) => set(index, { ...wagon, representation: { type: 'Default', color: e.target.value } })} />
                      </ControlFrame>
                    </Field>
                    <Field label={t('train.composition.length')}>
                      <ControlFrame unit={unit} numeric disabled={disabled}>
                        <NumberInput
                          value={toUnit(wagon.length_mm, unit, 2)}
                          float
                          min={unit === 'in' ? 0.04 : 1}
                          step={unit === 'in' ? 0.1 : 1}
                          disabled={disabled}
                          testId={`composition-wagon-length-${index}`}
                          onChange={(value) => set(index, { ...wagon, length_mm: fromUnit(value, unit) })}
                        />
                      </ControlFrame>
                    </Field>
                  </div>
                  <Toggle
                    label={t('train.composition.detected')}
                    info={{ label: t('common.more_info'), text: t('rolling.detected_help') }}
                    checked={wagon.triggers_sensors}
                    disabled={disabled}
                    onChange={(triggers_sensors) => set(index, { ...wagon, triggers_sensors })}
                  />
                </>
              ) : vehicle.type === 'Locomotive' ? (
                <Toggle
                  label={t('train.composition.reversed')}
                  info={{ label: t('common.more_info'), text: t('rolling.reversed_help') }}
                  checked={vehicle.reversed === true}
                  disabled={disabled}
                  onChange={(reversed) => set(index, { ...vehicle, reversed })}
                />
              ) : null}
            </div>
          );
        }}
      />
      {conflicts.map((conflict) => {
        const names = conflict.locomotives.map((l) => l.name || `#${l.id}`);
        return (
          <div key={conflict.address} className="vehicle-note vehicle-note--warning">
            <div>{t('rolling.shared_address', { names: names.join(', '), address: conflict.address, lead: names[0] })}</div>
            {conflict.directionConflict ? <div>{t('rolling.shared_direction')}</div> : null}
            {conflict.speedConflict ? <div>{t('rolling.shared_speed', { lead: names[0] })}</div> : null}
          </div>
        );
      })}
      {!disabled ? (
        <div className="composition-add">
          <button type="button" className="vli-btn" data-testid="composition-add-wagon" title={t('train.composition.add_wagon')} onClick={() => append(newWagon(scale))}>
            <PlusIcon />
            {t('train.composition.add_wagon_short')}
          </button>
          <SelectFrame
            value=""
            data-testid="composition-add-locomotive"
            onChange={(e) => {
              if (e.target.value !== '') append({ type: 'Locomotive', id: Number(e.target.value), reversed: false });
            }}
          >
            <option value="">{t('train.composition.add_locomotive')}</option>
            {offered.map((l) => (
              <option key={l.id} value={l.id}>
                {l.name || `#${l.id}`}
              </option>
            ))}
          </SelectFrame>
        </div>
      ) : null}
    </div>
  );
}
