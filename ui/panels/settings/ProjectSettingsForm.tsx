// The project settings and its first command station, edited on a copy: "Validate" sends only
// the parts that changed, in order, and stops at the first refusal.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { ControlFrame, Field, InspectorHeader, Section, SelectFrame } from '../../kit/inspector';
import { NumberInput } from '../../kit/NumberInput';
import { useRefusals } from '../../kit/fieldRefusal';
import { RefreshIcon, SettingsIcon } from '../../kit/icons';
import { useDialog } from '../../kit/DialogProvider';
import { formatLocale } from '../../dialogs/formatLocale';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { useMirror } from '../../state/mirror';
import { useProgramSettings } from '../../state/programSettings';
import { roadSpeedLabel, SCALES } from '../../state/units';
import {
  autoSpeedShown,
  autoSpeedValid,
  canValidate,
  settingsRefusals,
  type FieldRefusal,
  changesOf,
  anyChange,
  commandsFor,
  divergingValid,
  firstStation,
  formOf,
  modelInfo,
  radiusAtScale,
  realRadius,
  scalesInUse,
  serialPortLabel,
  speedUnitOf,
  STATION_MODELS,
  withModel,
  withUnits,
  xpressnetHint,
  type SettingsForm,
  type StationForm,
  type StationModel,
} from './projectSettings';

const EMPTY = {};

interface SerialPort {
  path: string;
  description?: string | null;
}

function useSerialPorts(listing: boolean) {
  const [ports, setPorts] = useState<SerialPort[] | null>(null);
  const [round, setRound] = useState(0);
  useEffect(() => {
    if (!listing) return undefined;
    let mounted = true;
    setPorts(null);
    invoke<SerialPort[]>('list_serial_ports').then(
      (found) => mounted && setPorts(Array.isArray(found) ? found : []),
      (failure: unknown) => {
        console.error('Failed to list the serial ports:', failure);
        if (mounted) setPorts([]);
      },
    );
    return () => {
      mounted = false;
    };
  }, [listing, round]);
  return { ports, refresh: () => setRound((r) => r + 1) };
}

export function ProjectSettingsForm({ onClose }: { onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const tr = t as unknown as Translate;
  const dialog = useDialog();
  const store = useEditStore();
  const metadata = useEditState((s) => s.projectMetadata);
  const hardware = useMirror((m) => m.hardware);
  const defaultHost = useProgramSettings((s) => s.defaultStationHost);
  const details = useMirror((m) => m.stationDetails);
  const tracksTable = useMirror((m) => m.infra.tracks.entities) as unknown as Record<string, { definition: number }>;
  const definitions = useMirror((m) => m.infra.definitions ?? EMPTY) as Record<string, { scale?: unknown }>;

  const [form, setForm] = useState<SettingsForm>(() => formOf(metadata, hardware, defaultHost));
  const inputRefusals = useRefusals();
  const [saving, setSaving] = useState(false);
  // While "Validate" runs, the parts already applied come back from the mirror: the form keeps
  // what the user typed, so that a refusal further on loses nothing.
  const holding = useRef(false);
  useEffect(() => {
    if (!holding.current) setForm(formOf(metadata, hardware, defaultHost));
  }, [metadata, hardware, defaultHost]);

  const changes = changesOf(form, metadata, hardware, defaultHost);
  const dirty = anyChange(changes);
  useEffect(() => {
    store.getState().actions.setIsSelectionDirty(dirty);
  }, [dirty, store]);
  useEffect(() => () => store.getState().actions.setIsSelectionDirty(false), [store]);

  const station = form.station;
  const { ports, refresh } = useSerialPorts(station?.model === 'Lenz');
  const scales = useMemo(() => scalesInUse(Object.values(tracksTable), definitions, form.scale), [tracksTable, definitions, form.scale]);
  const speedLabel = roadSpeedLabel(speedUnitOf(form));
  const setStation = (next: Partial<StationForm>) => station && setForm({ ...form, station: { ...station, ...next } });

  const close = () => {
    store.getState().actions.setIsSelectionDirty(false);
    onClose();
  };

  const validate = async () => {
    setSaving(true);
    holding.current = true;
    try {
      for (const command of commandsFor(form, metadata, hardware, defaultHost)) await invoke(command.cmd, command.args);
      close();
    } catch (failure) {
      console.error('Failed to update project settings:', failure);
      await dialog.alert({ title: t('project.update_failed'), message: errorText(failure, tr), tone: 'warning' });
    } finally {
      holding.current = false;
      setSaving(false);
    }
  };

  const hint = station && station.model === 'Lenz' ? xpressnetHint(station, firstStation(hardware), details) : null;
  const hintText =
    hint === null
      ? null
      : hint.key === 'range'
        ? t('project.xpressnet_address_range')
        : hint.key === 'unknown'
          ? t('project.xpressnet_address_unknown')
          : hint.key === 'kept'
            ? t('project.xpressnet_address_kept', { address: hint.address })
            : t('project.xpressnet_address_read', { address: hint.address });
  const info = modelInfo(station?.model);
  const name = typeof metadata?.name === 'string' && metadata.name !== '' ? metadata.name : t('project.settings');
  const lengthUnit = form.unit === 'Inch' ? 'in' : 'mm';
  const refusals = settingsRefusals(form);
  const number = new Intl.NumberFormat(formatLocale(i18n.language), { maximumFractionDigits: 1 });
  const why = (refusal: FieldRefusal | undefined) =>
    refusal ? t(`project.${refusal.key}`, { min: number.format(refusal.min ?? 0), max: number.format(refusal.max ?? 0) }) : undefined;

  return (
    <inputRefusals.Scope>
      <div className="project-settings" data-testid="project-settings">
        <InspectorHeader icon={<SettingsIcon size={16} />} title={name} subtitle={t('project.subtitle')} onClose={close} closeLabel={t('common.close')} />
        <div className="project-settings__body">
          <Section title={t('project.section_project')} storageKey="velmora-project-section-project">
            <Field label={t('project.name')} htmlFor="project-name" error={why(refusals.name)}>
              <ControlFrame>
                <input id="project-name" data-testid="project-name" value={form.name} placeholder={t('project.name_placeholder')} onChange={(e) => setForm({ ...form, name: e.target.value })} />
              </ControlFrame>
            </Field>
            <Field label={t('project.scale')} htmlFor="project-scale">
              <SelectFrame id="project-scale" data-testid="project-scale" value={form.scale} onChange={(e) => setForm({ ...form, scale: e.target.value })}>
                {SCALES.map((s) => (
                  <option key={s.value} value={s.value}>
                    {s.label}
                  </option>
                ))}
              </SelectFrame>
            </Field>
            <Field label={t('project.length_unit')} htmlFor="project-unit">
              <SelectFrame id="project-unit" data-testid="project-unit" value={form.unit} onChange={(e) => setForm(withUnits(form, { unit: e.target.value }))}>
                <option value="Mm">{t('unit.mm')}</option>
                <option value="Inch">{t('unit.inch')}</option>
                <option value="M">{t('unit.m')}</option>
              </SelectFrame>
            </Field>
            <Field label={t('project.speed_unit')} htmlFor="project-speed-unit">
              <SelectFrame id="project-speed-unit" data-testid="project-speed-unit" value={form.speedUnit} onChange={(e) => setForm(withUnits(form, { speedUnit: e.target.value }))}>
                <option value="Percent">{t('speed_unit.percent')}</option>
                <option value="KmH">{t('speed_unit.kmh')}</option>
                <option value="MpH">{t('speed_unit.mph')}</option>
                <option value="SpeedSteps">{t('speed_unit.steps')}</option>
              </SelectFrame>
            </Field>
          </Section>

          <Section title={t('project.section_auto')} storageKey="velmora-project-section-auto">
            <Field
              label={t('project.auto_speed')}
              htmlFor="project-auto-speed"
              info={{ label: t('project.auto_speed'), text: t('project.auto_speed_help') }}
              error={autoSpeedValid(form) ? undefined : t('common.positive_speed')}
            >
              <ControlFrame unit={speedLabel} numeric>
                <input id="project-auto-speed" inputMode="decimal" value={autoSpeedShown(form, metadata)} onChange={(e) => setForm({ ...form, autoSpeedText: e.target.value })} />
              </ControlFrame>
            </Field>
            <Field
              label={t('project.diverging_speed')}
              htmlFor="project-diverging-speed"
              info={{ label: t('project.diverging_speed'), text: t('project.diverging_speed_help') }}
              error={divergingValid(form) ? undefined : t('common.positive_speed')}
            >
              <ControlFrame unit={speedLabel} numeric>
                <input id="project-diverging-speed" inputMode="decimal" value={form.divergingText} placeholder={t('speed_limit.none')} onChange={(e) => setForm({ ...form, divergingText: e.target.value })} />
              </ControlFrame>
            </Field>
          </Section>

          <Section title={t('levels.grade_limits')} storageKey="velmora-project-section-grades">
            <Field label={t('levels.max_grade')} info={{ label: t('levels.max_grade'), text: t('levels.max_grade_help') }} error={why(refusals.maxGrade)}>
              <ControlFrame unit="%" numeric>
                <NumberInput float step={0.1} value={form.maxGrade} onChange={(v) => setForm({ ...form, maxGrade: v })} testId="project-max-grade" />
              </ControlFrame>
            </Field>
            <Field label={t('levels.max_grade_change')} info={{ label: t('levels.max_grade_change'), text: t('levels.max_grade_change_help') }} error={why(refusals.maxGradeChange)}>
              <ControlFrame unit="%" numeric>
                <NumberInput float step={0.1} value={form.maxGradeChange} onChange={(v) => setForm({ ...form, maxGradeChange: v })} testId="project-max-grade-change" />
              </ControlFrame>
            </Field>
          </Section>

          <Section title={t('project.flex_radius_section')} storageKey="velmora-project-section-flex-radius">
            <Field label={t('project.min_flex_radius')} info={{ label: t('project.min_flex_radius'), text: t('project.min_flex_radius_help') }} error={why(refusals.minFlexRadius)}>
              <ControlFrame unit="m" numeric>
                <NumberInput float step={0.5} testId="project-min-radius" value={Math.round(form.minFlexRadius * 10) / 10} onChange={(v) => setForm({ ...form, minFlexRadius: v })} />
              </ControlFrame>
            </Field>
            {scales.map((scale) => (
              <Field key={scale} label={t('project.min_flex_radius_at_scale', { scale: SCALES.find((s) => s.value === scale)?.label ?? scale })}>
                <ControlFrame unit={lengthUnit} numeric>
                  <NumberInput
                    float={lengthUnit === 'in'}
                    step={lengthUnit === 'in' ? 0.1 : 1}
                    testId={`project-radius-${scale}`}
                    value={radiusAtScale(form.minFlexRadius, scale, form.unit)}
                    onChange={(v) => setForm({ ...form, minFlexRadius: realRadius(v, scale, form.unit) })}
                  />
                </ControlFrame>
              </Field>
            ))}
          </Section>

          {station ? (
            <Section title={t('project.command_station')} storageKey="velmora-project-section-station" testId="project-station">
              <Field label={t('project.command_station_kind')} htmlFor="project-station-kind">
                <SelectFrame id="project-station-kind" data-testid="project-station-kind" value={station.model} onChange={(e) => setForm({ ...form, station: withModel(station, e.target.value as StationModel) })}>
                  {STATION_MODELS.map((m) => (
                    <option key={m.model} value={m.model}>
                      {m.label}
                    </option>
                  ))}
                </SelectFrame>
              </Field>
              {station.model === 'Lenz' ? (
                <>
                  <Field label={t('project.command_station_serial_port')} info={{ label: t('project.command_station_serial_port'), text: t('project.serial_port_hint') }} error={why(refusals.serialPort)}>
                    <div className="project-serial-row">
                      <SelectFrame
                        value=""
                        disabled={!ports || ports.length === 0}
                        aria-label={t('project.command_station_serial_port')}
                        onChange={(e) => e.target.value && setStation({ serialPort: e.target.value })}
                      >
                        <option value="">
                          {ports === null ? t('project.serial_port_listing') : ports.length > 0 ? t('project.serial_port_choose') : t('project.serial_port_none')}
                        </option>
                        {(ports ?? []).map((p) => (
                          <option key={p.path} value={p.path}>
                            {serialPortLabel(p)}
                          </option>
                        ))}
                      </SelectFrame>
                      <button type="button" className="vli-icon-btn" title={t('project.serial_port_refresh')} aria-label={t('project.serial_port_refresh')} onClick={refresh}>
                        <RefreshIcon size={14} />
                      </button>
                    </div>
                    <ControlFrame>
                      <input value={station.serialPort} placeholder={t('project.serial_port_placeholder')} aria-label={t('project.serial_port_placeholder')} onChange={(e) => setStation({ serialPort: e.target.value })} />
                    </ControlFrame>
                  </Field>
                  <Field
                    label={t('project.command_station_xpressnet_address')}
                    htmlFor="project-xpressnet"
                    info={{ label: t('project.command_station_xpressnet_address'), text: t('project.xpressnet_address_hint') }}
                    {...(hint?.key === 'range' || hint?.key === 'kept' ? { error: hintText } : { hint: hintText })}
                  >
                    <ControlFrame numeric>
                      <input id="project-xpressnet" inputMode="numeric" value={station.xpressnetText} placeholder={t('project.xpressnet_address_placeholder')} onChange={(e) => setStation({ xpressnetText: e.target.value })} />
                    </ControlFrame>
                  </Field>
                </>
              ) : (
                <>
                  <Field label={t('project.command_station_host')} htmlFor="project-station-host" error={why(refusals.host)}>
                    <ControlFrame>
                      <input id="project-station-host" data-testid="project-station-host" value={station.host} placeholder={defaultHost} onChange={(e) => setStation({ host: e.target.value })} />
                    </ControlFrame>
                  </Field>
                  <Field label={t('project.command_station_port', { transport: info.transport })} htmlFor="project-station-port" error={why(refusals.port)}>
                    <ControlFrame numeric>
                      <input id="project-station-port" data-testid="project-station-port" inputMode="numeric" value={station.portText} placeholder={String(info.defaultPort ?? '')} onChange={(e) => setStation({ portText: e.target.value })} />
                    </ControlFrame>
                  </Field>
                </>
              )}
            </Section>
          ) : null}
        </div>
        <div className="vli-actions project-settings__actions">
          <span className="vli-actions__status">
            {dirty ? (
              <>
                <span className="vli-dirty-dot" />
                {t('common.unsaved_short')}
              </>
            ) : null}
          </span>
          <button type="button" className="vli-btn" data-testid="project-settings-cancel" disabled={!dirty || saving} onClick={close}>
            {t('common.cancel')}
          </button>
          <button type="button" className="vli-btn vli-btn--primary" data-testid="project-settings-validate" disabled={!canValidate(form, changes) || inputRefusals.refused || saving} onClick={() => void validate()}>
            {t('common.validate')}
          </button>
        </div>
      </div>
    </inputRefusals.Scope>
  );
}
