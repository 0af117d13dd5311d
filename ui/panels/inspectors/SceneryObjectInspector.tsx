// The inspector of one scenery object: its name, turn and the members of its kind, stored by
// Validate in one change; delete and duplicate act at once.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { ActionFooter, EmptyNote, Field, SelectFrame, Section, Toggle } from '../../kit/inspector';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { useMirror } from '../../state/mirror';
import type { SceneryObject } from '../../view/scenery/sceneryTypes';
import { LengthInput } from './fields';
import { KIND_FIELDS, withField, type KindField } from './sceneryFields';

const DUPLICATE_OFFSET = { x: 20, y: -20 };

export function SceneryObjectInspector({ id, onClose }: { id: number; onClose: () => void }) {
  const { t } = useTranslation();
  const store = useEditStore();
  const editing = useEditState((s) => s.appMode === 'Edit');
  const stored = useMirror((m) => m.scenery.objects.entities[String(id)]) as SceneryObject | undefined;
  const [draft, setDraft] = useState<SceneryObject | undefined>(stored);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => setDraft(stored), [stored]);
  const dirty = Boolean(stored && draft && JSON.stringify(stored) !== JSON.stringify(draft));
  useEffect(() => {
    store.getState().actions.setIsSelectionDirty(dirty);
  }, [dirty, store]);
  if (!stored || !draft) return <EmptyNote>{t('scenery.not_found')}</EmptyNote>;

  const run = async (call: () => Promise<unknown>) => {
    setFailure(null);
    try {
      await call();
      store.getState().actions.setIsSelectionDirty(false);
    } catch (error) {
      setFailure(errorText(error as never, t as unknown as Translate));
    }
  };
  const save = () => run(() => invoke('update_scenery_object', { object: draft }));
  const remove = () => run(() => invoke('delete_scenery_objects', { ids: [id] })).then(onClose);
  const duplicate = () => run(() => invoke('duplicate_scenery_objects', { ids: [id], offset: DUPLICATE_OFFSET }));

  return (
    <div className="vli-form properties-form" data-testid="scenery-inspector">
      <Section title={t('scenery.section.placement')} storageKey="velmora-scenery-section-placement">
        <Field label={t('scenery.field.name')}>
          <input type="text" value={draft.name ?? ''} disabled={!editing} data-testid="scenery-name" onChange={(e) => setDraft({ ...draft, name: e.target.value })} />
        </Field>
        <Field label={t('scenery.field.rotation')}>
          <NumberField value={draft.rotation} disabled={!editing} testId="scenery-rotation" onChange={(v) => setDraft({ ...draft, rotation: ((v % 360) + 360) % 360 })} />
        </Field>
      </Section>
      <Section title={t(`scenery.kind.${draft.kind.type}`)} storageKey="velmora-scenery-section-kind">
        {KIND_FIELDS[draft.kind.type].map((field) => {
          const value = (draft.kind as unknown as Record<string, unknown>)[field.key];
          const change = (v: unknown) => setDraft({ ...draft, kind: withField(draft.kind, field, v) });
          if (field.type === 'toggle') {
            return <Toggle key={field.key} label={t(field.label)} checked={value === true} disabled={!editing} testId={`scenery-field-${field.key}`} onChange={change} />;
          }
          return (
            <Field key={field.key} label={t(field.label)}>
              <KindInput field={field} value={value} disabled={!editing} onChange={change} />
            </Field>
          );
        })}
      </Section>
      {failure ? <div className="vli-error properties-failure" role="alert">{failure}</div> : null}
      {editing ? (
        <ActionFooter dirty={dirty} dirtyLabel={t('common.unsaved_short')} onDelete={() => void remove()} deleteLabel={t('scenery.delete')} deleteTestId="scenery-delete">
          <button type="button" className="vli-btn" data-testid="scenery-duplicate" onClick={() => void duplicate()}>
            {t('scenery.duplicate')}
          </button>
          <button type="button" className="vli-btn" disabled={!dirty} onClick={() => setDraft(stored)}>
            {t('common.cancel')}
          </button>
          <button type="button" className="vli-btn vli-btn--primary" disabled={!dirty} data-testid="scenery-validate" onClick={() => void save()}>
            {t('common.validate')}
          </button>
        </ActionFooter>
      ) : null}
    </div>
  );
}

function NumberField({ value, onChange, disabled, testId }: { value: number; onChange: (v: number) => void; disabled: boolean; testId?: string }) {
  const [text, setText] = useState(String(value));
  useEffect(() => setText(String(value)), [value]);
  return (
    <input
      type="number"
      value={text}
      disabled={disabled}
      {...(testId ? { 'data-testid': testId } : {})}
      onChange={(e) => {
        setText(e.target.value);
        const v = Number(e.target.value);
        if (e.target.value.trim() !== '' && Number.isFinite(v)) onChange(v);
      }}
    />
  );
}

function KindInput({ field, value, onChange, disabled }: { field: KindField; value: unknown; onChange: (v: unknown) => void; disabled: boolean }) {
  const { t } = useTranslation();
  const testId = `scenery-field-${field.key}`;
  switch (field.type) {
    case 'length':
      return <LengthInput mm={typeof value === 'number' ? value : null} min={0} disabled={disabled} testId={testId} onChange={onChange} />;
    case 'count':
    case 'angle':
    case 'density':
      return <NumberField value={typeof value === 'number' ? value : 0} disabled={disabled} testId={testId} onChange={onChange} />;
    case 'color':
      return <input type="color" value={typeof value === 'string' && /^#[0-9a-f]{6}$/i.test(value) ? value : '#808080'} disabled={disabled} data-testid={testId} onChange={(e) => onChange(e.target.value)} />;
    case 'toggle':
      return null;
    case 'choice':
      return (
        <SelectFrame value={String(value)} disabled={disabled} data-testid={testId} onChange={(e) => onChange(e.target.value)}>
          {field.options!.values.map((v) => (
            <option key={v} value={v}>
              {t(`${field.options!.textKey}.${v}`)}
            </option>
          ))}
        </SelectFrame>
      );
  }
}
