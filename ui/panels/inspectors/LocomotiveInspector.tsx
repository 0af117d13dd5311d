// The form of one locomotive, or of a new one: identity, look, place on the layout (picked in
// the view), DCC functions, driving settings and speed calibration. Saving sends the whole
// locomotive, then places it.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useDialog } from '../../kit/DialogProvider';
import { ActionFooter, Chip, ControlFrame, Field, InspectorHeader, ReadOnlyValue, Section, Segmented, SelectFrame, Toggle } from '../../kit/inspector';
import { NumberInput } from '../../kit/NumberInput';
import { useRefusals } from '../../kit/fieldRefusal';
import { LocomotiveIcon, PlusIcon, TargetIcon, TrashIcon } from '../../kit/icons';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { useMirror } from '../../state/mirror';
import { overhangWarning, trainOfLocomotive, type TrainLike } from '../../state/trainHelpers';
import { fromDisplaySpeed, roadSpeedLabel, roadSpeedUnit, SCALES, toDisplaySpeed, type ScaleName } from '../../state/units';
import type { NetworkPosition } from '../../view/geometry';
import { BUILTIN_MODELS, statusName } from '../../view/vehicles/vehicleLook';
import { LocomotiveFunctionList } from './LocomotiveFunctionList';
import {
  addCalibrationPoint,
  calibrationInvalid,
  formChanged,
  formOfLocomotive,
  highestStep,
  isPlaced,
  lengthForScale,
  modelLength,
  newLocoForm,
  pathOfForm,
  saveLocomotive,
  savedLength,
  SPEED_STEP_CHOICES,
  type LocoForm,
} from './locomotiveForm';
import './inspectors.css';

const EMPTY = {};

interface MirrorLoco {
  name?: string;
  status?: unknown;
  position?: NetworkPosition | null;
  forward_direction?: boolean;
  grade_factor?: number;
}

export interface LocomotiveInspectorProps {
  id?: number;
  isNew: boolean;
  onClose: () => void;
}

function calibrationUnit(metadata: Record<string, unknown> | null): string {
  const unit = metadata?.speed_unit;
  if (unit === 'KmH' || unit === 'MpH' || unit === 'Percent') return unit;
  return unit === undefined || unit === null ? 'Percent' : 'MmS';
}

const UNIT_LABELS: Record<string, string> = { Percent: '%', KmH: 'km/h', MpH: 'mph', MmS: 'mm/s' };

export function LocomotiveInspector({ id: givenId, isNew, onClose }: LocomotiveInspectorProps) {
  const { t } = useTranslation();
  const tr = t as unknown as Translate;
  const dialog = useDialog();
  const store = useEditStore();
  const appMode = useEditState((s) => s.appMode);
  const isEdit = appMode === 'Edit';
  const metadata = useEditState((s) => s.projectMetadata);
  const positioning = useEditState((s) => s.isLocoPositioning);
  const picked = useEditState((s) => s.pendingLocoPosition) as NetworkPosition | null;
  const positioningForward = useEditState((s) => s.locoPositioningForward);
  const assigningId = useEditState((s) => s.assigningLocoId);
  const locomotives = useMirror((m) => m.locomotives.entities) as unknown as Record<string, MirrorLoco>;
  const trains = useMirror((m) => m.trains.entities) as unknown as Record<string, TrainLike>;
  const activeTravels = useMirror((m) => m.travels.active.entities) as unknown as Record<string, unknown>;
  const tracks = useMirror((m) => m.infra.tracks.entities) as unknown as Record<string, { definition: number }>;
  const definitions = useMirror((m) => m.infra.definitions ?? EMPTY) as Record<string, { paths?: number[] }>;
  const paths = useMirror((m) => m.infra.paths ?? EMPTY) as Record<string, { from_port: number; to_port: number }>;
  const ports = useMirror((m) => m.infra.ports ?? EMPTY) as Record<string, { label?: string }>;

  // A locomotive created by a save whose placement then failed keeps its id here.
  const [createdId, setCreatedId] = useState<number | null>(null);
  const id = givenId ?? createdId ?? undefined;
  const live = id !== undefined ? locomotives[String(id)] : undefined;

  const [form, setForm] = useState<LocoForm | null>(null);
  const [loaded, setLoaded] = useState<LocoForm | null>(null);
  const [loadError, setLoadError] = useState(false);
  const [placeChanged, setPlaceChanged] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [block, setBlock] = useState<{ name?: string } | null>(null);
  const [calibrationDraft, setCalibrationDraft] = useState({ step: 0, speed: 0 });
  const [calibrationError, setCalibrationError] = useState<string | null>(null);
  // A field that refuses its text holds the save back; the new calibration point holds only its adding.
  const formRefusals = useRefusals();
  const calibrationRefusals = useRefusals();

  const projectScale = metadata?.scale;
  useEffect(() => {
    setPlaceChanged(false);
    setError(null);
    if (isNew && givenId === undefined) {
      const fresh = newLocoForm(Object.values(useMirror.getState().locomotives.entities) as { name?: string }[], projectScale, tr);
      setForm(fresh);
      setLoaded(fresh);
      return undefined;
    }
    if (givenId === undefined) return undefined;
    let current = true;
    setForm(null);
    setLoadError(false);
    invoke<Record<string, unknown>>('get_locomotive', { id: givenId }).then(
      (loco) => {
        if (!current) return;
        const next = formOfLocomotive(loco, tr);
        setForm(next);
        setLoaded(next);
      },
      (failure: unknown) => {
        console.error('Failed to fetch locomotive:', failure);
        if (current) setLoadError(true);
      },
    );
    return () => {
      current = false;
    };
    // The texts only name a new locomotive; a change of language keeps the form.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [givenId, isNew, projectScale]);

  // Outside Edit mode the form follows the locomotive as it runs.
  useEffect(() => {
    if (isEdit || !live || !form) return;
    const position = live.position;
    if (!position) return;
    setForm((f) => (f ? { ...f, trackId: position.track_id, pathId: position.path_id, abscissa: Math.round(position.abscissa), forward: live.forward_direction !== false } : f));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isEdit, live?.position, live?.forward_direction]);

  const status = live?.status ?? 'OffNetwork';
  const placed = isPlaced(placeChanged, id !== undefined, status);
  const dirty = isEdit && !!form && !!loaded && (createdId !== null || formChanged(loaded, form));
  useEffect(() => store.getState().actions.setIsSelectionDirty(dirty), [dirty, store]);

  const pathOptions = useMemo(() => {
    if (!form) return null;
    const track = tracks[String(form.trackId)];
    const definition = track ? definitions[String(track.definition)] : undefined;
    if (!definition) return null;
    return (definition.paths ?? []).map((pathId) => {
      const path = paths[`${track?.definition}_${pathId}`];
      const label = (port: number | undefined) => (port !== undefined ? ports[String(port)]?.label : undefined);
      const from = label(path?.from_port);
      const to = label(path?.to_port);
      return { id: pathId, label: from && to ? `${from} → ${to}` : String(pathId) };
    });
  }, [form, tracks, definitions, paths, ports]);

  // The view previews the edited place and look.
  useEffect(() => {
    const actions = store.getState().actions;
    if (form && dirty && placed) {
      actions.setEditingLocoPosition({ track_id: form.trackId, path_id: pathOfForm(form.pathId, pathOptions), abscissa: form.abscissa, forward: form.forward });
      actions.setEditingLocoRepresentation(form.representation === 'Glb' ? { type: 'Glb', model: form.model } : { type: 'Default', color: form.color });
      actions.setEditingLocoScale(form.scale);
      actions.setEditingLocoLengthMm(savedLength(form));
    } else {
      actions.setEditingLocoPosition(null);
    }
  }, [form, dirty, placed, pathOptions, store]);
  useEffect(
    () => () => {
      const actions = store.getState().actions;
      actions.setEditingLocoPosition(null);
      actions.setIsLocoPositioning(false);
      actions.setPendingLocoPosition(null);
      actions.setIsSelectionDirty(false);
    },
    [store],
  );

  const trackId = form?.trackId;
  useEffect(() => {
    if (!placed || trackId === undefined) {
      setBlock(null);
      return undefined;
    }
    let current = true;
    invoke<{ name?: string } | null>('get_block_at_position', { trackId }).then(
      (found) => current && setBlock(found ?? null),
      () => current && setBlock(null),
    );
    return () => {
      current = false;
    };
  }, [placed, trackId, status]);

  // While picking, the form's orientation follows the view's.
  useEffect(() => {
    if (positioning) setForm((f) => (f ? { ...f, forward: positioningForward } : f));
  }, [positioning, positioningForward]);

  // A place picked in the view.
  const pickedRef = useRef<NetworkPosition | null>(null);
  useEffect(() => {
    if (!positioning || !picked || pickedRef.current === picked || !form) return;
    pickedRef.current = picked;
    const actions = store.getState().actions;
    const placeForm = (f: LocoForm): LocoForm => ({ ...f, trackId: picked.track_id, pathId: picked.path_id, abscissa: picked.abscissa, forward: positioningForward });
    if (appMode !== 'Edit' && id !== undefined) {
      invoke('assign_locomotive', { locoId: id, pos: picked, forward: positioningForward }).then(
        () => setLoaded((l) => (l ? placeForm(l) : l)),
        (failure: unknown) => {
          console.error('Failed to assign locomotive in manual mode:', failure);
          void dialog.alert({ title: t('locomotive.assign_failed'), message: errorText(failure, tr), tone: 'warning' });
        },
      );
    }
    setForm((f) => (f ? placeForm(f) : f));
    setPlaceChanged(true);
    actions.setIsLocoPositioning(false);
    actions.setPendingLocoPosition(null);
  }, [positioning, picked, form, appMode, id, positioningForward, store, dialog, t, tr]);


  if (loadError) return <Shell title={t('locomotive.label')} onClose={onClose}><div className="vli-empty">{t('rolling.load_failed')}</div></Shell>;
  if (!form || !loaded) return <Shell title={t('locomotive.label')} onClose={onClose}><div className="vli-empty">{t('common.loading')}</div></Shell>;

  const update = (change: Partial<LocoForm>) => setForm({ ...form, ...change });
  const hasTravel = id !== undefined && Object.hasOwn(activeTravels ?? {}, String(trainOfLocomotive(trains, id)?.id ?? id));
  const auto = appMode === 'Auto';
  const assigning = id !== undefined && assigningId === id;
  const picking = auto ? assigning : positioning;
  const placeDisabled = (auto && id === undefined) || (hasTravel && !assigning);
  const togglePicking = () => {
    const actions = store.getState().actions;
    if (auto) {
      if (id === undefined) return;
      actions.setAssigningLocoId(assigning ? null : id);
      // Taking an id turns the positioning forward again: the form's orientation comes after.
      if (!assigning) actions.setLocoPositioningForward(form.forward);
      return;
    }
    if (!positioning) {
      actions.setLocoPositioningForward(form.forward);
      actions.setEditingLocoRepresentation(form.representation === 'Glb' ? { type: 'Glb', model: form.model } : { type: 'Default', color: form.color });
      actions.setEditingLocoScale(form.scale);
      actions.setEditingLocoLengthMm(savedLength(form));
    }
    pickedRef.current = null;
    actions.setIsLocoPositioning(!positioning);
  };
  const placeLabel = picking ? t('locomotive.cancel_selection') : auto ? t('rolling.assign_to_block') : t('locomotive.select_from_view');

  const road = roadSpeedUnit(metadata?.speed_unit, metadata?.unit);
  const maxShown = Math.round(toDisplaySpeed(form.maxSpeed, road, form.scale, 1));
  const calUnit = calibrationUnit(metadata);
  const toCal = (mmS: number) => (calUnit === 'MmS' ? mmS : toDisplaySpeed(mmS, calUnit, form.scale, form.maxSpeed));
  const fromCal = (value: number) => (calUnit === 'MmS' ? value : fromDisplaySpeed(value, calUnit, form.scale, form.maxSpeed));
  const maxStep = highestStep(form.speedSteps);
  const stepsInvalid = isEdit && calibrationInvalid(form);
  const train = id !== undefined ? trainOfLocomotive(trains, id) : null;
  const gradeFactor = live?.grade_factor ?? 1;
  const invalid = !(form.address >= 1 && form.address <= 10239) || !(form.maxSpeed > 0) || !(form.lengthMm >= 1);
  const canSave = !busy && (isNew || dirty) && form.name.trim() !== '' && !invalid && !stepsInvalid && !formRefusals.refused;

  const save = async () => {
    if (form.name.trim() === '') {
      setError(t('rolling.name_required'));
      return;
    }
    setBusy(true);
    setError(null);
    try {
      await saveLocomotive({ ...form, pathId: pathOfForm(form.pathId, pathOptions) }, { id: id ?? null, placed }, invoke, setCreatedId);
      store.getState().actions.setIsSelectionDirty(false);
      onClose();
    } catch (failure) {
      setError(errorText(failure, tr));
    } finally {
      setBusy(false);
    }
  };
  const remove = async () => {
    if (id === undefined) return;
    if (!(await dialog.confirmDelete(t('locomotive.delete_title', { name: form.name })))) return;
    try {
      await invoke('delete_locomotive', { id });
      store.getState().actions.setIsSelectionDirty(false);
      onClose();
    } catch (failure) {
      setError(errorText(failure, tr));
    }
  };
  const takeOff = async () => {
    if (id === undefined) return;
    const ok = await dialog.confirm({
      title: t('locomotive.remove_from_network_dialog.title', { name: form.name }),
      message: t('rolling.remove_message'),
      confirmLabel: t('locomotive.remove_from_network'),
      tone: 'warning',
    });
    if (!ok) return;
    try {
      await invoke('remove_locomotive_from_network', { id });
      onClose();
    } catch (failure) {
      console.error('Failed to remove locomotive from network:', failure);
    }
  };
  const addPoint = () => {
    const result = addCalibrationPoint(form.calibration, calibrationDraft.step, fromCal(calibrationDraft.speed), form.speedSteps);
    if ('error' in result) {
      setCalibrationError(t(`rolling.step_${result.error}`, { max: result.max }));
      return;
    }
    setCalibrationError(null);
    update({ calibration: result.table });
    setCalibrationDraft({ step: 0, speed: 0 });
  };

  const chip = statusName(status) === 'OffNetwork' && !placeChanged ? t('locomotive.off_network') : block?.name ?? t('locomotive.outside_blocks');
  const title = isNew && id === undefined ? t('locomotive.new_title') : form.name || t('locomotive.label');

  return (
    <formRefusals.Scope>
      <Shell title={title} subtitle={t('locomotive.subtitle', { address: form.address })} onClose={onClose}>
        <Section title={t('locomotive.section_identity')} storageKey="velmora-loco-section-identity" assist="loco-identity">
          <Field label={t('locomotive.name')}>
            <ControlFrame disabled={!isEdit}>
              <input data-testid="loco-name" value={form.name} placeholder={t('rolling.name_placeholder')} disabled={!isEdit} onChange={(e) => update({ name: e.target.value })} />
            </ControlFrame>
          </Field>
          <div className="vli-row">
            <Field label={t('locomotive.dcc_address')} invalid={!(form.address >= 1 && form.address <= 10239)}>
              <ControlFrame numeric disabled={!isEdit}>
                <NumberInput value={form.address} min={1} max={10239} disabled={!isEdit} onChange={(address) => update({ address })} testId="loco-address" />
              </ControlFrame>
            </Field>
            <Field label={t('locomotive.scale')}>
              <SelectFrame value={form.scale} disabled={!isEdit} onChange={(e) => update({ scale: e.target.value as ScaleName, lengthMm: lengthForScale(form.lengthMm, form.scale, e.target.value) })}>
                {SCALES.map((s) => (
                  <option key={s.value} value={s.value}>
                    {s.label}
                  </option>
                ))}
              </SelectFrame>
            </Field>
          </div>
          {isNew && id === undefined ? <div className="vehicle-note">{t('rolling.train_created_hint')}</div> : null}
        </Section>

        <Section title={t('locomotive.section_appearance')} storageKey="velmora-loco-section-appearance">
          <Field label={t('rolling.representation')}>
            <Segmented
              fit
              disabled={!isEdit}
              options={[
                { value: 'Default' as const, label: t('rolling.representation_default') },
                { value: 'Glb' as const, label: t('rolling.representation_model'), testId: 'loco-representation-model' },
              ]}
              value={form.representation}
              onChange={(representation) => update({ representation })}
            />
          </Field>
          {form.representation === 'Default' ? (
            <div className="vli-row">
              <Field label={t('locomotive.primary_color')}>
                <ControlFrame disabled={!isEdit}>
                  <input type="color" value={form.color} disabled={!isEdit} onChange={(e) => update({ color: e.target.value })} />
                  <input value={form.color} disabled={!isEdit} onChange={(e) => update({ color: e.target.value })} />
                </ControlFrame>
              </Field>
              <Field label={t('locomotive.length')} invalid={!(form.lengthMm >= 1)}>
                <ControlFrame numeric disabled={!isEdit}>
                  {/* A length carried over from another scale has many decimals: a tenth of a millimetre is shown. */}
                  <NumberInput value={Math.round(form.lengthMm * 10) / 10} float min={1} disabled={!isEdit} onChange={(lengthMm) => update({ lengthMm })} testId="loco-length" />
                </ControlFrame>
              </Field>
            </div>
          ) : (
            <div className="vli-row">
              <Field label={t('rolling.model')}>
                <SelectFrame value={form.model} disabled={!isEdit} onChange={(e) => update({ model: e.target.value })} data-testid="loco-model">
                  {BUILTIN_MODELS.map((m) => (
                    <option key={m.id} value={m.id}>
                      {m.id}
                    </option>
                  ))}
                </SelectFrame>
              </Field>
              <Field label={t('locomotive.length')}>
                <ReadOnlyValue>{modelLength(form.model, form.scale)} mm</ReadOnlyValue>
              </Field>
            </div>
          )}
        </Section>

        <Section
          title={t('rolling.location')}
          meta={<Chip tone={placed ? 'accent' : 'neutral'} title={t('rolling.block_chip', { value: chip })}>{chip}</Chip>}
          storageKey="velmora-loco-section-position"
          assist="loco-position"
          testId="loco-section-position"
        >
          {train && overhangWarning(train) ? <div className="vehicle-note vehicle-note--warning">{t('rolling.overhang')}</div> : null}
          <button
            type="button"
            className={picking ? 'vli-btn vli-btn--block is-active' : 'vli-btn vli-btn--block'}
            data-assist="loco-place"
            data-testid="loco-place"
            disabled={placeDisabled}
            onClick={togglePicking}
          >
            <TargetIcon />
            {placeLabel}
          </button>
          {picking ? (
            <div className="vehicle-note">
              {auto ? t('rolling.assign_hint') : t('locomotive.place_locomotive_hint')} {t('rolling.flip_hint')}
            </div>
          ) : null}
          {hasTravel ? <div className="vehicle-note vehicle-note--warning">{t('rolling.travel_active')}</div> : null}
          <div className="vli-row">
            <Field label={t('locomotive.track')}>
              <ControlFrame numeric disabled={!isEdit}>
                <NumberInput value={form.trackId} min={0} disabled={!isEdit} onChange={(trackId) => { update({ trackId }); setPlaceChanged(true); }} testId="loco-track" />
              </ControlFrame>
            </Field>
            <Field label={t('locomotive.position')}>
              <ControlFrame unit="mm" numeric disabled={!isEdit}>
                <NumberInput value={Math.round(form.abscissa)} min={0} disabled={!isEdit} onChange={(abscissa) => { update({ abscissa }); setPlaceChanged(true); }} testId="loco-abscissa" />
              </ControlFrame>
            </Field>
          </div>
          {pathOptions === null ? (
            <Field label={t('locomotive.path')}>
              <ControlFrame numeric disabled={!isEdit}>
                <NumberInput value={form.pathId} min={0} disabled={!isEdit} onChange={(pathId) => update({ pathId })} />
              </ControlFrame>
            </Field>
          ) : pathOptions.length > 1 ? (
            <Field label={t('locomotive.path')}>
              <SelectFrame value={pathOptions.some((p) => p.id === form.pathId) ? form.pathId : pathOptions[0]?.id} disabled={!isEdit} onChange={(e) => update({ pathId: Number(e.target.value) })}>
                {pathOptions.map((p) => (
                  <option key={p.id} value={p.id}>
                    {p.label}
                  </option>
                ))}
              </SelectFrame>
            </Field>
          ) : null}
          <Field label={t('locomotive.orientation')}>
            <Segmented
              fit
              disabled={!isEdit}
              options={[
                { value: true, label: t('locomotive.forward') },
                { value: false, label: t('locomotive.backward') },
              ]}
              value={form.forward}
              onChange={(forward) => update({ forward })}
            />
          </Field>
          {id !== undefined && statusName(status) !== 'OffNetwork' ? (
            <button type="button" className="vli-btn vli-btn--block" title={t('rolling.remove_help')} onClick={() => void takeOff()}>
              {t('locomotive.remove_from_network')}
            </button>
          ) : null}
        </Section>

        <Section
          title={t('locomotive.dcc_functions')}
          meta={form.functions.length > 0 ? String(form.functions.length) : undefined}
          storageKey="velmora-loco-properties-dcc-functions-expanded"
          assist="loco-functions-section"
        >
          <LocomotiveFunctionList functions={form.functions} setFunctions={(functions) => update({ functions })} isEditMode={isEdit} locomotiveId={id} />
        </Section>

        <Section
          title={t('locomotive.driving')}
          meta={t('rolling.driving_summary', { steps: form.speedSteps, speed: maxShown, unit: roadSpeedLabel(road) })}
          storageKey="velmora-loco-properties-advanced-expanded"
          defaultOpen={false}
        >
          <div className="vli-row">
            <Field label={t('locomotive.speed_steps')}>
              <SelectFrame value={form.speedSteps} disabled={!isEdit} onChange={(e) => { update({ speedSteps: Number(e.target.value) }); setCalibrationError(null); }}>
                {SPEED_STEP_CHOICES.map((n) => (
                  <option key={n} value={n}>
                    {n}
                  </option>
                ))}
              </SelectFrame>
            </Field>
            <Field label={t('rolling.max_speed')}>
              <ControlFrame unit={roadSpeedLabel(road)} numeric disabled={!isEdit}>
                <NumberInput value={maxShown} min={1} disabled={!isEdit} onChange={(shown) => update({ maxSpeed: fromDisplaySpeed(shown, road, form.scale, 1) })} testId="loco-max-speed" />
              </ControlFrame>
            </Field>
          </div>
          <Toggle label={t('rolling.decoder_direction')} hint={t('rolling.decoder_direction_help')} checked={form.decoderReversed} disabled={!isEdit} onChange={(decoderReversed) => update({ decoderReversed })} />
          <Field label={t('locomotive.grade_sensitivity')} hint={t('locomotive.grade_sensitivity_help')}>
            <ControlFrame unit="%" numeric disabled={!isEdit}>
              <NumberInput value={form.gradeSensitivity} float min={0} max={30} step={0.5} disabled={!isEdit} onChange={(gradeSensitivity) => update({ gradeSensitivity })} testId="loco-grade-sensitivity" />
            </ControlFrame>
          </Field>
          {Math.abs(gradeFactor - 1) > 0.005 ? (
            <div className="vehicle-note">{t(gradeFactor < 1 ? 'rolling.on_grade_slower' : 'rolling.on_grade_faster', { percent: Math.round(Math.abs(gradeFactor - 1) * 100) })}</div>
          ) : null}
        </Section>

        <Section title={t('rolling.calibration')} meta={t('rolling.calibration_points', { count: form.calibration.length })} storageKey="velmora-loco-section-calibration" defaultOpen={false}>
          {form.calibration.length === 0 ? <div className="vli-empty">{t('rolling.no_calibration')}</div> : null}
          {!isEdit && form.calibration.length > 0 ? (
            <div className="calibration-row calibration-row--head">
              <span>{t('locomotive.dcc_step')}</span>
              <span>{t('rolling.speed')} ({UNIT_LABELS[calUnit]})</span>
              <span />
            </div>
          ) : null}
          {form.calibration.map((point) => (
            <div key={point.dcc_step} className={point.dcc_step > maxStep ? 'calibration-row is-invalid' : 'calibration-row'}>
              <span>{point.dcc_step}</span>
              <span>
                {toCal(point.mm_s).toFixed(1)} {UNIT_LABELS[calUnit]}
              </span>
              {isEdit ? (
                <button
                  type="button"
                  className="vli-icon-btn vli-icon-btn--danger"
                  aria-label={t('rolling.delete_step', { step: point.dcc_step })}
                  title={t('rolling.delete_step', { step: point.dcc_step })}
                  onClick={() => update({ calibration: form.calibration.filter((p) => p.dcc_step !== point.dcc_step) })}
                >
                  <TrashIcon />
                </button>
              ) : (
                <span />
              )}
            </div>
          ))}
          {isEdit ? (
            <calibrationRefusals.Scope>
              <div className="vli-row">
                <Field label={t('locomotive.dcc_step')}>
                  <ControlFrame numeric>
                    {/* Unbounded on purpose: a step out of range reaches the adding, which says why it is refused. */}
                    <NumberInput value={calibrationDraft.step} onChange={(step) => { setCalibrationDraft({ ...calibrationDraft, step }); setCalibrationError(null); }} testId="loco-calibration-step" />
                  </ControlFrame>
                </Field>
                <Field label={t('rolling.speed')}>
                  <ControlFrame unit={UNIT_LABELS[calUnit]} numeric>
                    <NumberInput value={calibrationDraft.speed} float min={0} step={0.1} placeholder="0" onChange={(speed) => setCalibrationDraft({ ...calibrationDraft, speed })} />
                  </ControlFrame>
                </Field>
                <button type="button" className="vli-icon-btn" aria-label={t('locomotive.add_calibration')} title={t('locomotive.add_calibration')} disabled={calibrationRefusals.refused} onClick={addPoint} data-testid="loco-calibration-add">
                  <PlusIcon />
                </button>
              </div>
            </calibrationRefusals.Scope>
          ) : null}
          {calibrationError || stepsInvalid ? <div className="vli-error">{calibrationError ?? t('rolling.step_exceeds', { max: maxStep })}</div> : null}
        </Section>

        {isEdit ? (
          <div className="vehicle-form__footer">
            {error ? <div className="vli-error" data-testid="loco-error">{error}</div> : null}
            <ActionFooter
              {...(id !== undefined ? { onDelete: () => void remove(), deleteLabel: t('rolling.delete_locomotive') } : {})}
              dirty={dirty}
              dirtyLabel={t('common.unsaved_short')}
            >
              <div className="vehicle-form__buttons">
                <button type="button" className="vli-btn" disabled={!isNew && !dirty} onClick={onClose}>
                  {t('common.cancel')}
                </button>
                <button type="button" className="vli-btn vli-btn--primary" data-assist="loco-save" data-testid="loco-save" disabled={!canSave} onClick={() => void save()}>
                  {isNew && givenId === undefined ? t('rolling.create') : t('common.validate')}
                </button>
              </div>
            </ActionFooter>
          </div>
        ) : null}
      </Shell>
    </formRefusals.Scope>
  );
}

/** The form's frame: header, a scrolling body and whatever footer the form puts last. */
export function Shell({ title, subtitle, onClose, icon, children }: { title: string; subtitle?: string; onClose: () => void; icon?: React.ReactNode; children?: React.ReactNode }) {
  const { t } = useTranslation();
  const body: React.ReactNode[] = [];
  const footer: React.ReactNode[] = [];
  for (const child of Array.isArray(children) ? children : [children]) {
    const element = child as { props?: { className?: string } } | null;
    if (element?.props?.className === 'vehicle-form__footer') footer.push(child);
    else body.push(child);
  }
  return (
    <div className="vehicle-form">
      <InspectorHeader category="locomotive" icon={icon ?? <LocomotiveIcon />} title={title} {...(subtitle ? { subtitle } : {})} onClose={onClose} closeLabel={t('common.close')} />
      <div className="vehicle-form__body">{body}</div>
      {footer}
    </div>
  );
}
