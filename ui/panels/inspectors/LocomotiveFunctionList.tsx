// The DCC functions of a locomotive: edited in Edit mode on the inspector's working copy, and
// each key pressed to try the function on the locomotive in any mode.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { ControlFrame, Field, Segmented, SelectFrame, Toggle } from '../../kit/inspector';
import './inspectors.css';
import { NumberInput } from '../../kit/NumberInput';
import { useRefusals } from '../../kit/fieldRefusal';
import { LocoFunctionIconMap, locoFunctionIcon, PencilIcon, PlusIcon, TrashIcon } from '../../kit/icons';
import { invoke } from '../../state/bridge';
import { SortableList } from '../../kit/SortableList';
import { nextFunctionNumber, saveFunction } from './functionList';
import { moveEntry } from '../../kit/listMove';
import type { LocoFunction } from './locomotiveForm';

const ICON_NAMES = Object.keys(LocoFunctionIconMap);

export interface FunctionListProps {
  functions: LocoFunction[];
  setFunctions: (functions: LocoFunction[]) => void;
  isEditMode: boolean;
  locomotiveId?: number | undefined;
}

export function LocomotiveFunctionList({ functions, setFunctions, isEditMode, locomotiveId }: FunctionListProps) {
  const { t } = useTranslation();
  const [draft, setDraft] = useState<LocoFunction | null>(null);
  const [editing, setEditing] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [on, setOn] = useState<Set<number>>(new Set());
  const draftRefusals = useRefusals();
  useEffect(() => setOn(new Set()), [locomotiveId]);

  const switchTo = (num: number, active: boolean) => {
    if (locomotiveId === undefined) return;
    invoke('set_locomotive_function', { id: locomotiveId, index: num, active }).then(
      () =>
        setOn((current) => {
          const next = new Set(current);
          if (active) next.add(num);
          else next.delete(num);
          return next;
        }),
      (failure: unknown) => console.error('Failed to test function:', failure),
    );
  };

  const openForm = (fn: LocoFunction | null) => {
    setError(null);
    setEditing(fn ? fn.f_num : null);
    setDraft(fn ? { ...fn } : { f_num: nextFunctionNumber(functions), label: '', func_type: 'Toggle', icon: 'Lightbulb', show_number: true });
  };
  const closeForm = () => {
    setDraft(null);
    setEditing(null);
    setError(null);
  };
  const save = () => {
    if (!draft) return;
    const result = saveFunction(functions, draft, editing);
    if ('error' in result) {
      setError(t(result.error));
      return;
    }
    setFunctions(result.functions);
    closeForm();
  };
  const remove = (num: number) => {
    setFunctions(functions.filter((f) => f.f_num !== num));
    if (editing === num) closeForm();
  };

  const addButton = (
    <button type="button" className="vli-btn vli-btn--block" data-assist="loco-function-add" onClick={() => openForm(null)}>
      <PlusIcon />
      {t('locomotive.add_function')}
    </button>
  );

  return (
    <div className="fn-list">
      {functions.length === 0 && !draft ? (
        <>
          <div className="vli-empty">{t('locomotive.no_functions')}</div>
          {isEditMode ? addButton : null}
        </>
      ) : (
        <div className="vli-list">
          <SortableList
            ids={functions.map((fn) => `fn-${fn.f_num}`)}
            disabled={!isEditMode}
            gripLabel={t('common.drag_to_reorder')}
            onMove={(from, to) => setFunctions(moveEntry(functions, from, to))}
            renderRow={(_id, index, grip) => {
              const fn = functions[index] as LocoFunction;
              const Icon = locoFunctionIcon(fn.icon);
              const active = on.has(fn.f_num);
              const live = locomotiveId !== undefined;
              const keyClass = ['vli-fkey', active && 'is-on', !live && 'is-static'].filter(Boolean).join(' ');
              const keyHandlers = !live
                ? {}
                : fn.func_type === 'Toggle'
                  ? { onClick: () => switchTo(fn.f_num, !active) }
                  : {
                      onPointerDown: () => switchTo(fn.f_num, true),
                      onPointerUp: () => switchTo(fn.f_num, false),
                      onPointerLeave: () => {
                        if (active) switchTo(fn.f_num, false);
                      },
                    };
              return (
                <div key={fn.f_num} className={editing === fn.f_num ? 'vli-list__row vli-list__row--dense is-selected' : 'vli-list__row vli-list__row--dense'}>
                  {grip}
                  <button
                    type="button"
                    className={keyClass}
                    data-testid={`loco-fkey-${fn.f_num}`}
                    title={live ? t('locomotive.test_function', { num: fn.f_num }) : undefined}
                    {...keyHandlers}
                  >
                    F{fn.f_num}
                  </button>
                  <Icon size={14} />
                  <span className="fn-list__label">{fn.label}</span>
                  <span className="fn-list__type">{t(fn.func_type === 'Momentary' ? 'locomotive.func_type_momentary' : 'locomotive.func_type_toggle')}</span>
                  {isEditMode ? (
                    <>
                      <button type="button" className="vli-icon-btn" aria-label={t('locomotive.edit_function', { num: fn.f_num })} title={t('locomotive.edit_function', { num: fn.f_num })} onClick={() => openForm(fn)}>
                        <PencilIcon />
                      </button>
                      <button type="button" className="vli-icon-btn vli-icon-btn--danger" aria-label={t('locomotive.delete_function', { num: fn.f_num })} title={t('locomotive.delete_function', { num: fn.f_num })} onClick={() => remove(fn.f_num)}>
                        <TrashIcon />
                      </button>
                    </>
                  ) : null}
                </div>
              );
            }}
          />
        </div>
      )}
      {isEditMode && draft ? (
        <draftRefusals.Scope>
          <div className="vli-subform" data-testid="dcc-function-form">
            <Field label={t('locomotive.func_number')} error={error}>
              <ControlFrame numeric>
                {/* Unbounded on purpose: a number out of range reaches the save, which says why it is refused. */}
                <NumberInput value={draft.f_num} onChange={(f_num) => setDraft({ ...draft, f_num })} testId="dcc-function-number" />
              </ControlFrame>
            </Field>
            <Field label={t('locomotive.func_label')}>
              <ControlFrame>
                <input value={draft.label} placeholder={t('locomotive.func_label_placeholder')} onChange={(e) => setDraft({ ...draft, label: e.target.value })} />
              </ControlFrame>
            </Field>
            <Field label={t('locomotive.func_type')}>
              <Segmented
                fit
                options={[
                  { value: 'Toggle' as const, label: t('locomotive.func_type_toggle') },
                  { value: 'Momentary' as const, label: t('locomotive.func_type_momentary') },
                ]}
                value={draft.func_type}
                onChange={(func_type) => setDraft({ ...draft, func_type })}
              />
            </Field>
            <Field label={t('locomotive.icon')}>
              <SelectFrame value={ICON_NAMES.includes(draft.icon) ? draft.icon : 'Lightbulb'} onChange={(e) => setDraft({ ...draft, icon: e.target.value })}>
                {ICON_NAMES.map((name) => (
                  <option key={name} value={name}>
                    {t(`locomotive.icon_${name.toLowerCase()}`)}
                  </option>
                ))}
              </SelectFrame>
            </Field>
            <Toggle label={t('locomotive.show_number_short')} checked={draft.show_number} onChange={(show_number) => setDraft({ ...draft, show_number })} />
            <div className="vli-subform__actions">
              <button type="button" className="vli-btn" onClick={closeForm}>
                {t('locomotive.cancel_edit')}
              </button>
              <button type="button" className="vli-btn vli-btn--primary" disabled={draftRefusals.refused} onClick={save}>
                {editing === null ? t('common.add') : t('locomotive.update_function')}
              </button>
            </div>
          </div>
        </draftRefusals.Scope>
      ) : isEditMode && functions.length > 0 ? (
        addButton
      ) : null}
    </div>
  );
}
