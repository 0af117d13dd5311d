// The inspector of one placed track: speed limits, turnout actuators with a test, the active
// path, the shape of a flexible track, trimming, real length and heights with their grades.
// Edits stay in the form until Validate; tests and path changes act at once, and a form left
// without Validate puts back the actuator settings they sent.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useShallow } from 'zustand/react/shallow';

import { useDialog } from '../../kit/DialogProvider';
import { ActionFooter, Chip, EmptyNote, Field, InlineRow, Row, Section, SubHeading, Toggle } from '../../kit/inspector';
import { NumberInput } from '../../kit/NumberInput';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { formatGrade } from '../../state/levelHelpers';
import { useLengthFormat } from '../../state/useLengthFormat';
import { highestAccessoryAddress } from '../../view/scene';
import { divergingPaths } from '../../view/turnouts';
import type { ViewCatalogue } from '../../view/geometry';
import { useMirror } from '../../state/mirror';
import { SpeedLimitField, useSpeedLimit } from './fields';
import { limitText, speedUnits } from './speedLimit';
import {
  actuatorSettingsDiffer,
  configureArgs,
  drawnLength,
  gradeLines,
  nextActuatorState,
  parseAccessoryAddress,
  repairedActuator,
  requiredStates,
  runSteps,
  validateSteps,
  type ActuatorCopy,
  type RequiringPath,
} from './trackRules';
import { HeightSection, LengthSection, pairs, ShapeSection, type TrackMetadata } from './TrackSections';
import { useTrackData, type FullTrack } from './useTrackData';

export interface InspectorProps {
  id: number;
  onClose: () => void;
}

type Metadata = TrackMetadata;

const byPort = (track: FullTrack | undefined, table: 'port_offsets' | 'port_altitudes', ports: number[]) => {
  const out: Record<string, number> = {};
  for (const port of ports) out[String(port)] = track?.[table]?.[String(port)] ?? 0;
  return out;
};

const tableDiffers = (a: Record<string, number>, b: Record<string, number>) =>
  Object.keys({ ...a, ...b }).some((k) => Math.abs((a[k] ?? 0) - (b[k] ?? 0)) > 1e-9);

const actuatorCopy = (a: ActuatorCopy): ActuatorCopy => ({
  id: a.id,
  role: a.role,
  kind: a.kind,
  label: a.label ?? '',
  address: a.address ?? 0,
  is_inverted: a.is_inverted === true,
  mapping: { ...(a.mapping ?? {}) },
  state: a.state ?? '',
});

export function TrackInspector({ id, onClose }: InspectorProps) {
  const { t } = useTranslation();
  const dialog = useDialog();
  const store = useEditStore();
  const data = useTrackData(id);
  const metadata = useEditState((s) => s.projectMetadata) as Metadata | null;
  const appMode = useEditState((s) => s.appMode);
  const shaping = useEditState((s) => s.pathEditingTrackId === id);
  const { unit, format } = useLengthFormat();
  const editing = appMode === 'Edit';
  const { track, piece, paths } = data;
  const ports = useMemo(() => piece?.ports ?? [], [piece]);
  const turnout = piece?.track_type === 'Turnout';

  // The form's copies, taken when the track is opened.
  const [offsets, setOffsets] = useState(() => byPort(track, 'port_offsets', ports));
  const [altitudes, setAltitudes] = useState(() => byPort(track, 'port_altitudes', ports));
  const [realLength, setRealLength] = useState<number | null>(() => track?.real_length ?? null);
  const [forcedFree, setForcedFree] = useState<number[]>([]);
  const [perEnd, setPerEnd] = useState(false);
  const [invalid, setInvalid] = useState<Record<string, boolean>>({});
  const [actuators, setActuators] = useState<ActuatorCopy[]>([]);
  const [addressTexts, setAddressTexts] = useState<Record<number, string>>({});
  // The actuators as the form opened them (after their kind was put right): Cancel, and leaving
  // without Validate, put back those whose settings a test or a path change sent.
  const opened = useRef<ActuatorCopy[]>([]);
  const previewed = useRef(new Set<number>());
  const validated = useRef(false);
  const userEdited = useRef(false);

  useEffect(() => {
    setOffsets(byPort(track, 'port_offsets', ports));
    setAltitudes(byPort(track, 'port_altitudes', ports));
    setRealLength(track?.real_length ?? null);
    // Only when the piece is first known: later changes of the track are the form's own saves.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [ports]);

  // The kind of each actuator, put right from what the paths need; again whenever the mirrored
  // actuators change while the user has not touched them.
  const mirrored = data.actuators;
  useEffect(() => {
    if (userEdited.current) {
      // Only the states follow the mirror (a test, or the layout switching the turnout).
      setActuators((list) => list.map((a) => ({ ...a, state: mirrored.find((m) => m.id === a.id)?.state ?? a.state })));
      return;
    }
    const repaired = mirrored.map((a) => {
      const copy = actuatorCopy(a);
      const fixed = repairedActuator(copy, paths);
      if (fixed === copy) return copy;
      invoke('configure_actuator', configureArgs(fixed, false)).catch((failure: unknown) => console.error('Failed to auto-sync actuator:', failure));
      return fixed;
    });
    opened.current = repaired;
    setActuators(repaired);
    setAddressTexts(Object.fromEntries(repaired.map((a) => [a.id, a.address > 0 ? String(a.address) : ''])));
  }, [mirrored, paths]);

  const units = speedUnits(metadata);
  const trackLimit = useSpeedLimit(limitText(data.trackLimit, units), units);
  const divergingLimit = useSpeedLimit(limitText(data.divergingLimit, units), units);
  const catalogue = useMirror(useShallow((m) => ({ definitions: m.infra.definitions, paths: m.infra.paths, ports: m.infra.ports }) as unknown as ViewCatalogue));
  const hasDiverging = turnout && piece !== undefined && divergingPaths(piece as never, catalogue).length > 0;

  const storedOffsets = byPort(track, 'port_offsets', ports);
  const storedAltitudes = byPort(track, 'port_altitudes', ports);
  const actuatorsDirty = actuators.some((a) => {
    const first = opened.current.find((o) => o.id === a.id);
    return !first || actuatorSettingsDiffer(a, first);
  });
  const dirty =
    shaping ||
    tableDiffers(offsets, storedOffsets) ||
    tableDiffers(altitudes, storedAltitudes) ||
    (realLength ?? null) !== (track?.real_length ?? null) ||
    actuatorsDirty ||
    trackLimit.state.dirty ||
    (hasDiverging && divergingLimit.state.dirty);
  const anyInvalid =
    Object.values(invalid).some(Boolean) || !trackLimit.state.valid || (hasDiverging && !divergingLimit.state.valid);

  useEffect(() => {
    store.getState().actions.setIsSelectionDirty(dirty);
  }, [dirty, store]);

  const revertPreviewed = () => {
    for (const actuatorId of previewed.current) {
      const first = opened.current.find((a) => a.id === actuatorId);
      if (first) invoke('configure_actuator', configureArgs(first, false)).catch((failure: unknown) => console.error('Failed to put the actuator back:', failure));
    }
    previewed.current.clear();
  };
  const revertRef = useRef(revertPreviewed);
  revertRef.current = revertPreviewed;
  useEffect(
    () => () => {
      if (!validated.current) revertRef.current();
    },
    [],
  );

  if (!data.catalogueLoaded) return <EmptyNote>{t('common.loading')}</EmptyNote>;
  if (!track || !piece) return <EmptyNote>{t('track.not_found')}</EmptyNote>;

  const portLabel = (port: number) => data.portInfo(port)?.label ?? '?';
  const labelledPorts = ports.filter((p) => Boolean(data.portInfo(p)?.label));
  const formTrack = { ...track, port_offsets: offsets, port_altitudes: altitudes, real_length: realLength };
  const onePath = !turnout && paths.length === 1 ? paths[0] : undefined;
  const mirroredCopy = (actuatorId: number) => {
    const m = mirrored.find((a) => a.id === actuatorId);
    return m ? actuatorCopy(m) : undefined;
  };

  const setActuator = (actuatorId: number, change: Partial<ActuatorCopy>) => {
    userEdited.current = true;
    setActuators((list) => list.map((a) => (a.id === actuatorId ? { ...a, ...change } : a)));
  };

  /** Sends a form copy that differs from the mirror, uncommitted, before a test or a path change. */
  const sendUnsaved = async (actuator: ActuatorCopy) => {
    const current = mirroredCopy(actuator.id);
    if (current && !actuatorSettingsDiffer(actuator, current)) return;
    previewed.current.add(actuator.id);
    await invoke('configure_actuator', configureArgs(actuator, false));
  };

  const test = async (actuator: ActuatorCopy) => {
    if (appMode === 'Auto') return;
    try {
      await sendUnsaved(actuator);
      const next = nextActuatorState(actuator.state, requiredStates(actuator.role, paths));
      if (next === null) return;
      await invoke('switch_actuator', { id: actuator.id, stateVal: next });
      setActuators((list) => list.map((a) => (a.id === actuator.id ? { ...a, state: next } : a)));
    } catch (failure) {
      console.error('Failed to toggle actuator:', failure);
    }
  };

  const activate = async (path: RequiringPath, index: number) => {
    try {
      for (const role of Object.keys(path.required_settings ?? {})) {
        const actuator = actuators.find((a) => a.role === role);
        if (actuator) await sendUnsaved(actuator);
      }
      await invoke('activate_track_path', { id, pathIndex: index });
    } catch (failure) {
      // A turnout without a motor cannot be thrown: say why, in the sidebar toast's words.
      const message = t('errors.turnout_toggle', { message: errorText(failure, t as unknown as Translate) });
      await dialog.alert({ title: t('track.activate_path'), message, tone: 'warning' });
    }
  };

  const close = async () => {
    store.getState().actions.setIsSelectionDirty(false);
    onClose();
  };

  const validate = async () => {
    const steps = validateSteps(
      id,
      {
        offsets,
        altitudes,
        realLength,
        trackLimit: trackLimit.state,
        divergingLimit: hasDiverging ? divergingLimit.state : null,
        actuators,
      },
      track,
      opened.current,
      previewed.current,
    );
    const outcome = await runSteps(steps, invoke);
    // An actuator whose step went through is no longer uncommitted: leaving must not undo it.
    for (const step of steps.slice(0, outcome.done)) {
      if (step.command === 'configure_actuator') previewed.current.delete(step.args.id as number);
    }
    if (outcome.failure) {
      console.error('Failed to update offsets:', outcome.failure.error);
      await dialog.alert({ title: t('track.offsets_failed'), message: errorText(outcome.failure.error, t as unknown as Translate), tone: 'warning' });
      return;
    }
    validated.current = true;
    previewed.current.clear();
    if (store.getState().pathEditingTrackId === id) store.getState().actions.finishFlexPathEditing();
    await close();
  };

  const cancel = async () => {
    revertPreviewed();
    await close();
  };

  const remove = async () => {
    if (!(await dialog.confirmDelete(t('track.delete_title')))) return;
    try {
      if (store.getState().pathEditingTrackId === id) store.getState().actions.finishFlexPathEditing();
      await invoke('delete_track_instance', { id });
      validated.current = true;
      await close();
    } catch (failure) {
      console.error('Failed to delete track:', failure);
    }
  };

  const markInvalid = (key: string) => (valid: boolean) => setInvalid((marks) => (marks[key] === !valid ? marks : { ...marks, [key]: !valid }));
  const highest = highestAccessoryAddress(data.hardware);
  const blockNote =
    data.block && data.blockLimit
      ? ` ${t('speed_limit.block_of_track', {
          name: data.block.name || `#${data.block.id}`,
          speed: limitText(data.blockLimit, units),
          unit: units.label,
        })}`
      : '';

  return (
    <div className="vli-form properties-form" data-testid="track-inspector">
      <Section title={t('track.section_speed')} storageKey="velmora-track-section-speed">
        {hasDiverging ? (
          <>
            <SpeedLimitField
              label={t('speed_limit.track_label')}
              explanation={t('speed_limit.explain_track') + blockNote}
              state={trackLimit.state}
              units={units}
              onText={trackLimit.setText}
              disabled={!editing}
              testId="track-speed-limit"
            />
            <SpeedLimitField
              label={t('speed_limit.diverging_label')}
              explanation={`${t('speed_limit.explain_diverging')} ${
                metadata?.diverging_speed
                  ? t('speed_limit.diverging_of_project', { speed: limitText(metadata.diverging_speed, units), unit: units.label })
                  : t('speed_limit.diverging_of_project_none')
              }`}
              state={divergingLimit.state}
              units={units}
              onText={divergingLimit.setText}
              disabled={!editing}
              testId="track-diverging-limit"
            />
          </>
        ) : (
          <SpeedLimitField
            inline
            label={t('speed_limit.label')}
            explanation={t('speed_limit.explain_track') + blockNote}
            state={trackLimit.state}
            units={units}
            onText={trackLimit.setText}
            disabled={!editing}
            testId="track-speed-limit"
          />
        )}
      </Section>

      {turnout && actuators.length > 0 ? (
        <Section title={t('track.actuators')} meta={actuators.length > 1 ? actuators.length : undefined} storageKey="velmora-track-section-actuators">
          {actuators.map((actuator) => {
            const addressText = addressTexts[actuator.id] ?? '';
            const entry = parseAccessoryAddress(addressText, highest);
            return (
              <div key={actuator.id} className="properties-actuator" data-testid={`actuator-${actuator.id}`}>
                {actuators.length > 1 ? <SubHeading>{actuator.role}</SubHeading> : null}
                <Row>
                  <Field label={t('track.actuator_label')}>
                    <input
                      type="text"
                      value={actuator.label}
                      disabled={!editing}
                      onChange={(event) => setActuator(actuator.id, { label: event.target.value })}
                    />
                  </Field>
                  <Field
                    label={t('track.actuator_address')}
                    info={{ label: t('track.actuator_address'), text: t('track.actuator_address_range', { max: highest }) }}
                    error={entry.valid ? undefined : t('track.actuator_address_range', { max: highest })}
                  >
                    <input
                      type="text"
                      inputMode="numeric"
                      placeholder={t('track.actuator_no_address')}
                      value={addressText}
                      disabled={!editing}
                      data-testid="actuator-address" id={`actuator-address-${actuator.id}`}
                      onChange={(event) => {
                        const text = event.target.value;
                        setAddressTexts((texts) => ({ ...texts, [actuator.id]: text }));
                        const parsed = parseAccessoryAddress(text, highest);
                        markInvalid(`address-${actuator.id}`)(parsed.valid);
                        if (parsed.valid) setActuator(actuator.id, { address: parsed.address });
                      }}
                    />
                  </Field>
                </Row>
                {actuator.kind === 'Binary' ? (
                  <Toggle
                    label={t('track.actuator_inverted')}
                    hint={t('track.actuator_inverted_hint')}
                    checked={actuator.is_inverted}
                    disabled={!editing}
                    onChange={(checked) => setActuator(actuator.id, { is_inverted: checked })}
                  />
                ) : null}
                {actuator.kind === 'Mapping' ? (
                  <>
                    <SubHeading>{t('track.actuator_position_values')}</SubHeading>
                    {requiredStates(actuator.role, paths).map((state) => (
                      <InlineRow key={state} label={state}>
                        <NumberInput
                          value={actuator.mapping[state] ?? 0}
                          min={0}
                          disabled={!editing}
                          onValidityChange={markInvalid(`mapping-${actuator.id}-${state}`)}
                          onChange={(value) => setActuator(actuator.id, { mapping: { ...actuator.mapping, [state]: value } })}
                        />
                      </InlineRow>
                    ))}
                  </>
                ) : null}
                {actuator.kind === 'Discrete' ? (
                  <InlineRow label={t('track.actuator_value')}>
                    <NumberInput
                      value={Number(actuator.state) || 0}
                      min={0}
                      disabled={!editing}
                      onValidityChange={markInvalid(`value-${actuator.id}`)}
                      onChange={(value) => setActuator(actuator.id, { state: String(value) })}
                    />
                  </InlineRow>
                ) : null}
                <button
                  type="button"
                  className="vli-btn"
                  data-testid="actuator-test"
                  disabled={appMode === 'Auto' || !entry.valid}
                  title={appMode === 'Auto' ? t('track.test_disabled_auto') : t('track.test_actuator')}
                  onClick={() => void test(actuator)}
                >
                  {t('track.test_actuator_short')}
                </button>
              </div>
            );
          })}
        </Section>
      ) : null}

      {turnout ? (
        <Section title={t('track.paths_config')} meta={paths.length} storageKey="velmora-track-section-paths">
          {paths.map((path, index) => {
            const settings = Object.entries(path.required_settings ?? {})
              .map(([role, state]) => `${role} : ${state}`)
              .join(' · ');
            const active = track.active_path_id === path.id;
            return (
              <div key={path.id} className="properties-path-row" data-testid={`path-row-${path.id}`}>
                <div className="properties-path-row__text">
                  <span>
                    {portLabel(path.from_port)} → {portLabel(path.to_port)}
                  </span>
                  {settings ? <span className="vli-hint">{settings}</span> : null}
                </div>
                {active ? (
                  <Chip tone="success">{t('track.path_active')}</Chip>
                ) : (
                  <button type="button" className="vli-btn" disabled={appMode === 'Auto'} onClick={() => void activate(path, index)}>
                    {t('track.activate_path')}
                  </button>
                )}
              </div>
            );
          })}
        </Section>
      ) : null}

      {piece.track_type === 'Flexible' ? <ShapeSection track={track} piece={piece} paths={paths} metadata={metadata} editable={editing} /> : null}

      {labelledPorts.length > 0 ? (
        <Section title={t('track.trimming')} storageKey="velmora-track-section-trimming" defaultOpen={false}>
          {pairs(labelledPorts).map((row, i) => (
            <Row key={i}>
              {row.map((port, j) => (
                <Field
                  key={port}
                  label={t('track.port_label', { label: portLabel(port) })}
                  {...(i === 0 && j === 0 ? { info: { label: t('track.trimming'), text: t('track.trimming_hint') } } : {})}
                >
                  <NumberInput
                    float
                    min={0}
                    step={0.1}
                    placeholder="0.0"
                    value={offsets[String(port)] || null}
                    disabled={!editing}
                    testId={`trim-${port}`}
                    onValidityChange={markInvalid(`offset-${port}`)}
                    onChange={(value) => setOffsets((o) => ({ ...o, [String(port)]: value }))}
                  />
                </Field>
              ))}
            </Row>
          ))}
        </Section>
      ) : null}

      {onePath ? (
        <LengthSection
          drawn={drawnLength(formTrack, onePath)}
          realLength={realLength}
          onRealLength={setRealLength}
          onValidity={markInvalid('real-length')}
          disabled={!editing}
        />
      ) : null}

      <HeightSection
        ports={labelledPorts.length > 0 ? labelledPorts : ports}
        allPorts={ports}
        portLabel={portLabel}
        levels={data.levels}
        altitudes={altitudes}
        forcedFree={forcedFree}
        perEnd={perEnd}
        disabled={!editing}
        onAltitudes={setAltitudes}
        onForcedFree={setForcedFree}
        onPerEnd={setPerEnd}
        onValidity={markInvalid}
        grades={gradeLines(formTrack, paths, metadata?.max_grade).map((line) => ({
          key: line.pathId,
          text: t('track.grade_of_path', { from: portLabel(line.from), to: portLabel(line.to), grade: formatGrade(line.grade) }),
          steep: line.steep ? t('track.grade_too_steep', { max: `${metadata?.max_grade ?? 3} %` }) : null,
        }))}
        unit={unit}
        format={format}
      />

      {editing ? (
        <ActionFooter onDelete={() => void remove()} deleteLabel={t('track.delete')} deleteTestId="track-delete" dirty={dirty} dirtyLabel={t('common.unsaved_short')}>
          <button type="button" className="vli-btn" disabled={!dirty} onClick={() => void cancel()}>
            {t('common.cancel')}
          </button>
          <button type="button" className="vli-btn vli-btn--primary" data-testid="track-validate" disabled={!dirty || anyInvalid} onClick={() => void validate()}>
            {t('common.validate')}
          </button>
        </ActionFooter>
      ) : null}
    </div>
  );
}

