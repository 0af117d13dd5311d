// The inspector of one scenery object: its name, place, turn, height and the members of its
// kind, edited on a copy the view previews and stored by Validate in one change; delete and
// duplicate act at once.
import { Fragment, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useRefusals } from '../../kit/fieldRefusal';
import { useDialog } from '../../kit/DialogProvider';
import { ActionFooter, ControlFrame, EmptyNote, Field, ReadOnlyValue, SelectFrame, Section, Toggle } from '../../kit/inspector';
import { NumberInput } from '../../kit/NumberInput';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { sortedLevels, type LevelTable } from '../../state/levelHelpers';
import { useMirror } from '../../state/mirror';
import { useLengthFormat } from '../../state/useLengthFormat';
import { ROAD_COLORS } from '../../view/scenery/presets';
import { lineLength, shownLine } from '../../view/scenery/shapes';
import { kindPoints, type SceneryKind, type SceneryObject, type TreeVariant } from '../../view/scenery/sceneryTypes';
import { LengthInput } from './fields';
import { HeightChoiceField, PointsHeightField } from './SceneryHeightFields';
import { hasPointHeights, regeneratedSeed, roadSurface, toggledVariant, withPointHeights, type RoadSurface } from './sceneryHeights';
import { KIND_FIELDS, withField, type KindField } from './sceneryFields';

const DUPLICATE_OFFSET = { x: 20, y: -20 };
const VARIANTS: TreeVariant[] = ['Conifer', 'Deciduous', 'Poplar', 'Bush'];
const tenth = (v: number) => Math.round(v * 10) / 10;

type Kind<T extends SceneryKind['type']> = Extract<SceneryKind, { type: T }>;

/** The length a road, fence or river shows: along its smoothed curve when it is drawn smooth. */
function shownLength(kind: SceneryKind): number | null {
  if (kind.type === 'Fence') return lineLength(kind.points);
  if (kind.type === 'Road' || kind.type === 'River') return lineLength(shownLine(kind.points, kind.smooth, false));
  return null;
}

export function SceneryObjectInspector({ id, onClose }: { id: number; onClose: () => void }) {
  const { t } = useTranslation();
  const dialog = useDialog();
  const store = useEditStore();
  const { unit, format } = useLengthFormat();
  const editing = useEditState((s) => s.appMode === 'Edit');
  const pointsEdited = useEditState((s) => s.editingSceneryPointsId === id);
  const stored = useMirror((m) => m.scenery.objects.entities[String(id)]) as SceneryObject | undefined;
  const levels = sortedLevels(useMirror((m) => m.infra.levels) as LevelTable | undefined);
  const hasRelief = useMirror((m) => Boolean(m.scenery.terrain));
  const [draft, setDraft] = useState<SceneryObject | undefined>(stored);
  const [failure, setFailure] = useState<string | null>(null);
  const refusals = useRefusals();
  useEffect(() => setDraft(stored), [stored]);
  const dirty = Boolean(stored && draft && JSON.stringify(stored) !== JSON.stringify(draft));
  useEffect(() => {
    const { actions } = store.getState();
    actions.setIsSelectionDirty(dirty);
    actions.setSceneryPreview(dirty ? draft : null);
  }, [dirty, draft, store]);
  useEffect(() => () => store.getState().actions.setSceneryPreview(null), [store]);
  if (!stored || !draft) return <EmptyNote>{t('scenery.not_found')}</EmptyNote>;

  const run = async (call: () => Promise<unknown>) => {
    setFailure(null);
    try {
      const answer = await call();
      store.getState().actions.setIsSelectionDirty(false);
      return { done: true, answer };
    } catch (error) {
      setFailure(errorText(error as never, t as unknown as Translate));
      return { done: false, answer: null };
    }
  };
  const save = () => run(() => invoke('update_scenery_object', { object: draft }));
  const remove = async () => {
    const ok = await dialog.confirm({ title: t('scenery.delete_title'), message: t('scenery.delete_message'), tone: 'danger', confirmLabel: t('common.delete') });
    if (!ok) return;
    const { done } = await run(() => invoke('delete_scenery_objects', { ids: [id] }));
    if (done) {
      store.getState().actions.setIsSelectionDirty(false);
      onClose();
    }
  };
  const duplicate = async () => {
    store.getState().actions.setIsSelectionDirty(false);
    const { done, answer } = await run(() => invoke('duplicate_scenery_objects', { ids: [id], offset: DUPLICATE_OFFSET }));
    if (done && Array.isArray(answer)) await store.getState().actions.setScenerySelection(answer.map(Number));
  };

  const kind = draft.kind;
  const setKind = (next: SceneryKind) => setDraft({ ...draft, kind: next });
  const points = kindPoints(kind);
  const drawn = kind.type !== 'House' && kind.type !== 'Tree';
  const length = shownLength(kind);
  const fields = KIND_FIELDS[kind.type].filter((f) => !(kind.type === 'House' && kind.roof === 'Flat' && f.key === 'roof_pitch'));

  return (
    <refusals.Scope>
      <div className="vli-form properties-form" data-testid="scenery-inspector">
        <Section title={t('scenery.section.placement')} storageKey="velmora-scenery-section-placement">
          <Field label={t('scenery.field.name')}>
            <input
              type="text"
              value={draft.name ?? ''}
              placeholder={t(`scenery.kind.${kind.type}`)}
              disabled={!editing}
              data-testid="scenery-name"
              onChange={(e) => setDraft({ ...draft, name: e.target.value })}
            />
          </Field>
          <Field label="X">
            <LengthInput mm={draft.position.x} disabled={!editing} testId="scenery-x" onChange={(mm) => setDraft({ ...draft, position: { ...draft.position, x: tenth(mm) } })} />
          </Field>
          <Field label="Y">
            <LengthInput mm={draft.position.y} disabled={!editing} testId="scenery-y" onChange={(mm) => setDraft({ ...draft, position: { ...draft.position, y: tenth(mm) } })} />
          </Field>
          <Field label={t('scenery.field.rotation')}>
            <NumberField value={draft.rotation} disabled={!editing} testId="scenery-rotation" onChange={(v) => setDraft({ ...draft, rotation: ((v % 360) + 360) % 360 })} />
          </Field>
        </Section>
        <Section title={t('scenery.section.height')} storageKey="velmora-scenery-section-height">
          {hasPointHeights(kind) ? (
            <PointsHeightField
              label={t(kind.type === 'River' ? 'scenery.field.water_height' : 'scenery.field.points_height')}
              levels={levels}
              relief={hasRelief}
              onTerrain={draft.on_terrain === true}
              points={points}
              disabled={!editing}
              testId="scenery-height"
              onChange={(onTerrain, heights) => setDraft({ ...draft, on_terrain: onTerrain, kind: withPointHeights(kind, heights) })}
            />
          ) : (
            <HeightChoiceField
              label={t(kind.type === 'Lake' ? 'scenery.field.water_height' : 'scenery.field.level')}
              levels={levels}
              relief={hasRelief}
              onTerrain={draft.on_terrain === true}
              height={draft.altitude ?? 0}
              disabled={!editing}
              testId="scenery-height"
              onChange={(onTerrain, height) => setDraft({ ...draft, on_terrain: onTerrain, altitude: tenth(height) })}
            />
          )}
        </Section>
        <Section title={t(`scenery.kind.${kind.type}`)} storageKey={`velmora-scenery-section-${kind.type.toLowerCase()}`}>
          {kind.type === 'Forest' ? <VariantToggles kind={kind} disabled={!editing} onChange={setKind} /> : null}
          {fields.map((field) => {
            const value = (kind as unknown as Record<string, unknown>)[field.key];
            const change = (v: unknown) => setKind(withField(kind, field, v));
            if (field.type === 'toggle') {
              return <Toggle key={field.key} label={t(field.label)} checked={value === true} disabled={!editing} testId={`scenery-field-${field.key}`} onChange={change} />;
            }
            return (
              <Fragment key={field.key}>
                {kind.type === 'Road' && field.key === 'color' ? <SurfaceField kind={kind} disabled={!editing} onChange={setKind} /> : null}
                <Field label={t(field.label)}>
                  <KindInput field={field} value={value} disabled={!editing} onChange={change} />
                </Field>
              </Fragment>
            );
          })}
          {kind.type === 'Forest' ? (
            <button type="button" className="vli-btn" disabled={!editing} data-testid="scenery-regenerate" onClick={() => setKind({ ...kind, seed: regeneratedSeed() })}>
              {t('scenery.regenerate')}
            </button>
          ) : null}
          {length !== null ? (
            <Field label={t('scenery.field.length')}>
              <ReadOnlyValue>
                <span data-testid="scenery-length">{`${format(Math.round(length), 0)} ${unit}`}</span>
              </ReadOnlyValue>
            </Field>
          ) : null}
          {drawn && editing ? (
            <button
              type="button"
              className="vli-btn"
              disabled={dirty}
              data-testid="scenery-edit-points"
              aria-pressed={pointsEdited}
              onClick={() => store.getState().actions.setEditingSceneryPointsId(pointsEdited ? null : id)}
            >
              {t(pointsEdited ? 'scenery.points_done' : 'scenery.edit_points')}
            </button>
          ) : null}
        </Section>
        {failure ? <div className="vli-error properties-failure" role="alert">{failure}</div> : null}
        {editing ? (
          <ActionFooter dirty={dirty} dirtyLabel={t('common.unsaved_short')} onDelete={() => void remove()} deleteLabel={t('scenery.delete')} deleteTestId="scenery-delete">
            <button type="button" className="vli-btn" data-testid="scenery-duplicate" onClick={() => void duplicate()}>
              {t('scenery.duplicate')}
            </button>
            <button type="button" className="vli-btn" disabled={!dirty} data-testid="scenery-cancel" onClick={() => setDraft(stored)}>
              {t('common.cancel')}
            </button>
            <button type="button" className="vli-btn vli-btn--primary" disabled={!dirty || refusals.refused} data-testid="scenery-validate" onClick={() => void save()}>
              {t('common.validate')}
            </button>
          </ActionFooter>
        ) : null}
      </div>
    </refusals.Scope>
  );
}

/** The named surfaces of a road; choosing one paints the road in its colour. */
function SurfaceField({ kind, disabled, onChange }: { kind: Kind<'Road'>; disabled: boolean; onChange: (kind: SceneryKind) => void }) {
  const { t } = useTranslation();
  const surface = roadSurface(kind.color);
  return (
    <Field label={t('scenery.field.surface')}>
      <SelectFrame
        value={surface ?? ''}
        disabled={disabled}
        data-testid="scenery-field-surface"
        onChange={(e) => {
          const name = e.target.value as RoadSurface;
          if (ROAD_COLORS[name]) onChange({ ...kind, color: ROAD_COLORS[name] });
        }}
      >
        {surface ? null : <option value="">—</option>}
        {(Object.keys(ROAD_COLORS) as RoadSurface[]).map((name) => (
          <option key={name} value={name}>
            {t(`scenery.surface.${name}`)}
          </option>
        ))}
      </SelectFrame>
    </Field>
  );
}

/** One switch per tree variant; the last one on cannot be switched off. */
function VariantToggles({ kind, disabled, onChange }: { kind: Kind<'Forest'>; disabled: boolean; onChange: (kind: SceneryKind) => void }) {
  const { t } = useTranslation();
  return (
    <Field label={t('scenery.field.variant')}>
      {VARIANTS.map((variant) => {
        const on = kind.variants.includes(variant);
        return (
          <Toggle
            key={variant}
            label={t(`scenery.variant.${variant}`)}
            checked={on}
            disabled={disabled || (on && kind.variants.length === 1)}
            testId={`scenery-variant-${variant}`}
            onChange={() => onChange({ ...kind, variants: toggledVariant(kind.variants, variant) })}
          />
        );
      })}
    </Field>
  );
}

function NumberField({
  value,
  onChange,
  disabled,
  testId,
  min,
  max,
  rangeReason,
  float = true,
}: {
  value: number;
  onChange: (v: number) => void;
  disabled: boolean;
  testId?: string;
  min?: number;
  max?: number;
  rangeReason?: string | undefined;
  float?: boolean;
}) {
  return (
    <NumberInput
      float={float}
      value={value}
      disabled={disabled}
      {...(min !== undefined ? { min } : {})}
      {...(max !== undefined ? { max } : {})}
      {...(rangeReason !== undefined ? { rangeReason } : {})}
      {...(testId ? { testId } : {})}
      onChange={onChange}
    />
  );
}

function KindInput({ field, value, onChange, disabled }: { field: KindField; value: unknown; onChange: (v: unknown) => void; disabled: boolean }) {
  const { t } = useTranslation();
  const testId = `scenery-field-${field.key}`;
  const bounds = {
    ...(field.min !== undefined ? { min: field.min } : {}),
    ...(field.max !== undefined ? { max: field.max } : {}),
    ...(field.rangeReason !== undefined ? { rangeReason: t(field.rangeReason) } : {}),
  };
  switch (field.type) {
    case 'length':
      return <LengthInput mm={typeof value === 'number' ? value : null} {...(field.min !== undefined ? { min: field.min } : {})} disabled={disabled} testId={testId} onChange={onChange} />;
    case 'count':
      return <NumberField value={typeof value === 'number' ? value : 0} float={false} disabled={disabled} testId={testId} onChange={onChange} {...bounds} />;
    case 'angle':
      return <NumberField value={typeof value === 'number' ? value : 0} disabled={disabled} testId={testId} onChange={onChange} {...bounds} />;
    case 'density':
      return (
        <ControlFrame unit={t('scenery.unit.per_m2')} numeric disabled={disabled}>
          <NumberField value={typeof value === 'number' ? value : 0} disabled={disabled} testId={testId} onChange={onChange} {...bounds} />
        </ControlFrame>
      );
    case 'color':
      // An empty colour shows as white until one is picked.
      return <input type="color" value={typeof value === 'string' && /^#[0-9a-f]{6}$/i.test(value) ? value.toLowerCase() : '#ffffff'} disabled={disabled} data-testid={testId} onChange={(e) => onChange(e.target.value)} />;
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
