// The form of a train: its name and composition (Edit mode), its speed in Auto mode (any mode)
// with why it runs slower, and the way to its lead locomotive. While the composition is being
// edited the view shows the train as it would stand.
import { useEffect, useMemo, useRef, useState } from 'react';
import { Trans, useTranslation } from 'react-i18next';

import { useRefusals } from '../../kit/fieldRefusal';
import { ActionFooter, ControlFrame, Field, InspectorHeader, Section } from '../../kit/inspector';
import { TrainIcon } from '../../kit/icons';
import { LimitText, type AutoSpeed, type LimitCause } from '../../app/sidebar/lists';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { useMirror } from '../../state/mirror';
import { leadLocomotiveId, type LocomotiveLike, type Vehicle } from '../../state/trainHelpers';
import { defaultAutoSpeed, formatLengthWithUnit, formatRoadSpeed, lengthUnit, roadSpeedLabel, roadSpeedUnit } from '../../state/units';
import { statusName } from '../../view/vehicles/vehicleLook';
import { CompositionEditor } from './CompositionEditor';
import { createPreviewer, cruiseOf, totalLength, type CompositionEntry } from './trainForm';
import './inspectors.css';

interface TrainEntry {
  id: number;
  name?: string;
  composition?: CompositionEntry[];
  status?: unknown;
  cruise_speed?: number | null;
}

interface LocoEntry extends LocomotiveLike {
  length_mm?: number | null;
  scale?: unknown;
}

export function TrainInspector({ id, onClose }: { id: number; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const tr = t as unknown as Translate;
  const store = useEditStore();
  const isEdit = useEditState((s) => s.appMode === 'Edit');
  const metadata = useEditState((s) => s.projectMetadata) as { scale?: unknown; unit?: unknown; speed_unit?: unknown; auto_speed?: number | null } | null;
  const train = useMirror((m) => m.trains.entities[String(id)]) as unknown as TrainEntry | undefined;
  const locomotives = useMirror((m) => m.locomotives.entities) as unknown as Record<string, LocoEntry>;
  const auto = useMirror((m) => (m.autoSpeeds as Record<string, AutoSpeed> | undefined)?.[String(id)]);
  const unit = roadSpeedUnit(metadata?.speed_unit, metadata?.unit);
  const scale = metadata?.scale;
  const shownCruise = train?.cruise_speed ? formatRoadSpeed(train.cruise_speed, unit, scale) : '';

  const [name, setName] = useState(train?.name ?? '');
  const [composition, setComposition] = useState<CompositionEntry[]>(train?.composition ?? []);
  const [cruise, setCruise] = useState(shownCruise);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const refusals = useRefusals();
  const trainComposition = JSON.stringify(train?.composition ?? []);
  useEffect(() => {
    setName(train?.name ?? '');
    setComposition(JSON.parse(trainComposition) as CompositionEntry[]);
    setError(null);
  }, [id, train?.name, trainComposition]);
  useEffect(() => setCruise(shownCruise), [shownCruise]);

  const nameChanged = name !== (train?.name ?? '');
  const compositionChanged = JSON.stringify(composition) !== trainComposition;
  const cruiseChanged = cruise.trim() !== shownCruise;
  const cruiseValue = cruiseOf(cruise, unit, scale);
  const dirty = (isEdit && (nameChanged || compositionChanged)) || cruiseChanged;
  useEffect(() => store.getState().actions.setIsSelectionDirty(dirty), [dirty, store]);

  const previewer = useMemo(
    () => createPreviewer((composition: CompositionEntry[]) => invoke('preview_train_composition', { trainId: id, composition }), (preview) => store.getState().actions.setEditingTrainPreview(preview)),
    [id, store],
  );
  const previewing = isEdit && compositionChanged;
  useEffect(() => {
    if (previewing) previewer.request(composition);
    else previewer.clear();
  }, [previewing, composition, previewer]);
  const clear = useRef(previewer);
  clear.current = previewer;
  useEffect(() => () => clear.current.clear(), []);

  if (!train) {
    return (
      <div className="vehicle-form">
        <InspectorHeader category="train" icon={<TrainIcon />} title={t('train.label')} onClose={onClose} closeLabel={t('common.close')} />
        <div className="vli-empty">{t('train.error.train_not_found')}</div>
      </div>
    );
  }

  const projectSpeed = metadata?.auto_speed ?? defaultAutoSpeed(scale);
  const lead = leadLocomotiveId({ id, composition: composition as Vehicle[] });
  const leadScale = lead !== null ? locomotives[String(lead)]?.scale : undefined;
  const wagons = composition.filter((v) => v.type === 'Wagon').length;
  const canSave = !busy && dirty && name.trim() !== '' && cruiseValue.valid && !refusals.refused;

  const save = async () => {
    setBusy(true);
    setError(null);
    try {
      if (isEdit && nameChanged) await invoke('set_train_name', { trainId: id, name });
      if (isEdit && compositionChanged) await invoke('set_train_composition', { trainId: id, composition });
      if (cruiseChanged) await invoke('set_train_cruise_speed', { trainId: id, speed: cruiseValue.mmS });
      store.getState().actions.setIsSelectionDirty(false);
      onClose();
    } catch (failure) {
      setError(errorText(failure, tr));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="vehicle-form" data-testid="train-inspector">
      <InspectorHeader category="train" icon={<TrainIcon />} title={train.name ?? t('train.label')} subtitle={t('train.label')} onClose={onClose} closeLabel={t('common.close')} />
      <div className="vehicle-form__body">
        <Section title={t('train.section_identity')} storageKey="velmora-train-section-identity">
          <Field label={t('train.name')}>
            <ControlFrame disabled={!isEdit}>
              <input data-testid="train-name" value={name} disabled={!isEdit} onChange={(e) => setName(e.target.value)} />
            </ControlFrame>
          </Field>
        </Section>
        <Section
          title={t('train.composition.title')}
          meta={t('train.composition.summary', { count: wagons, length: formatLengthWithUnit(totalLength(composition, locomotives), lengthUnit(metadata?.unit), i18n.language) })}
          storageKey="velmora-train-section-composition"
        >
          <div className="vehicle-note">{isEdit ? t('rolling.composition_hint_edit') : t('rolling.composition_hint_view')}</div>
          <refusals.Scope>
            <CompositionEditor composition={composition} onChange={setComposition} locomotives={locomotives} scale={leadScale ?? scale ?? 'HO'} disabled={!isEdit} />
          </refusals.Scope>
        </Section>
        <Section title={t('train.section_driving')} storageKey="velmora-train-section-driving">
          <Field
            label={t('train.auto_speed.title')}
            info={{ label: t('common.more_info'), text: t('train.auto_speed.help', { speed: formatRoadSpeed(projectSpeed, unit, scale), unit: roadSpeedLabel(unit) }) }}
          >
            <ControlFrame unit={roadSpeedLabel(unit)} numeric>
              <input data-testid="train-auto-speed" value={cruise} placeholder={formatRoadSpeed(projectSpeed, unit, scale)} onChange={(e) => setCruise(e.target.value)} />
            </ControlFrame>
          </Field>
          {!cruiseValue.valid ? (
            <div className="vli-error">{t('common.positive_speed')}</div>
          ) : auto?.cause?.type === 'Limit' ? (
            <LimitText auto={auto} cause={auto.cause as LimitCause} closing={false} />
          ) : auto?.cause?.type === 'Locomotive' ? (
            <LocomotiveCause auto={auto} asked={cruise.trim() || formatRoadSpeed(projectSpeed, unit, scale)} locomotives={locomotives} />
          ) : null}
        </Section>
        <Section
          title={t('train.section_position')}
          meta={statusName(train.status) === 'OffNetwork' ? t('train.off_network') : undefined}
          storageKey="velmora-train-section-position"
        >
          <div className="vehicle-note">{t('rolling.train_place_hint')}</div>
          {lead !== null ? (
            <button type="button" className="vli-btn vli-btn--block" data-testid="train-open-lead" onClick={() => void store.getState().actions.setSelection({ type: 'locomotive', id: lead })}>
              {t('train.open_lead')}
            </button>
          ) : null}
        </Section>
      </div>
      {isEdit || cruiseChanged ? (
        <div className="vehicle-form__footer">
          {error ? <div className="vli-error">{error}</div> : null}
          <ActionFooter dirty={dirty} dirtyLabel={t('common.unsaved_short')}>
            <div className="vehicle-form__buttons">
              <button type="button" className="vli-btn" disabled={!dirty} onClick={onClose}>
                {t('common.cancel')}
              </button>
              <button type="button" className="vli-btn vli-btn--primary" data-testid="train-save" disabled={!canSave} onClick={() => void save()}>
                {t('common.validate')}
              </button>
            </div>
          </ActionFooter>
        </div>
      ) : null}
    </div>
  );
}

function LocomotiveCause({ auto, asked, locomotives }: { auto: AutoSpeed; asked: string; locomotives: Record<string, LocoEntry> }) {
  const store = useEditStore();
  const metadata = useEditState((s) => s.projectMetadata) as { speed_unit?: unknown; unit?: unknown; scale?: unknown } | null;
  const unit = roadSpeedUnit(metadata?.speed_unit, metadata?.unit);
  const locoId = (auto.cause as { id?: number } | undefined)?.id ?? null;
  const name = locoId !== null ? locomotives[String(locoId)]?.name || `#${locoId}` : '';
  return (
    <div className="train-limit-note">
      <Trans
        i18nKey="train.auto_speed.explain_locomotive"
        values={{ speed: formatRoadSpeed(auto.speed ?? 0, unit, metadata?.scale), asked, unit: roadSpeedLabel(unit), name }}
        components={{
          loco: (
            <a
              href="#"
              data-testid="train-auto-speed-locomotive"
              onClick={(event) => {
                event.preventDefault();
                if (locoId !== null) void store.getState().actions.setSelection({ type: 'locomotive', id: locoId });
              }}
            />
          ),
        }}
      />
    </div>
  );
}
