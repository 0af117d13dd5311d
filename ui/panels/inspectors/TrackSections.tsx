// The sections of the track inspector below its actuators and paths: the measure of a flexible
// track, the real length, and the heights of its ends with the grades they make.
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';

import { Field, InlineRow, Section, SelectFrame, Toggle } from '../../kit/inspector';
import { NumberInput } from '../../kit/NumberInput';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { useFlexShapeStore } from '../../state/flexShape';
import type { Level } from '../../state/levelHelpers';
import { useMirror } from '../../state/mirror';
import { useLengthFormat } from '../../state/useLengthFormat';
import { flexMinRadius } from '../../view/flexRadius';
import { FlexRadiusField } from '../../view/flex/FlexRadiusField';
import { flexContext } from '../../view/flex/flexContext';
import { bezierLength, turningSide } from '../../view/flex/flexPath';
import type { FlexNode, PlacedTrack, ViewCatalogue } from '../../view/geometry';
import type { Connection } from '../../view/placement/snapping';
import { minFlexRadiusMm } from '../../view/scene';
import { LengthInput, LevelOptions, levelOptionText } from './fields';
import { levelOfHeights, type RequiringPath } from './trackRules';
import type { FullTrack } from './useTrackData';

export type TrackMetadata = {
  max_grade?: number | null;
  min_flex_radius?: number | null;
  diverging_speed?: number | null;
  scale?: unknown;
  unit?: unknown;
  speed_unit?: unknown;
};

export function pairs<T>(list: T[]): T[][] {
  const rows: T[][] = [];
  for (let i = 0; i < list.length; i += 2) rows.push(list.slice(i, i + 2));
  return rows;
}

export function LengthSection({
  drawn,
  realLength,
  onRealLength,
  onValidity,
  disabled,
}: {
  drawn: number;
  realLength: number | null;
  onRealLength: (value: number | null) => void;
  onValidity: (valid: boolean) => void;
  disabled: boolean;
}) {
  const { t } = useTranslation();
  const meta = `${Math.round(realLength ?? drawn)} mm`;
  return (
    <Section title={t('track.length')} meta={meta} storageKey="velmora-track-section-length" defaultOpen={false}>
      <Toggle
        label={t('track.real_length_differs')}
        info={{ label: t('track.real_length'), text: t('track.real_length_hint') }}
        checked={realLength !== null}
        disabled={disabled}
        testId="real-length-differs"
        onChange={(on) => onRealLength(on ? Math.max(1, Math.round(drawn)) : null)}
      />
      <InlineRow label={t('track.screen_length')}>
        <span className="vli-readonly" data-testid="screen-length">
          {Math.round(drawn)} mm
        </span>
      </InlineRow>
      {realLength !== null ? (
        <InlineRow label={t('track.real_length')}>
          <NumberInput
            float
            min={1}
            step={1}
            value={realLength}
            disabled={disabled}
            testId="real-length"
            onValidityChange={onValidity}
            onChange={onRealLength}
          />
        </InlineRow>
      ) : null}
    </Section>
  );
}

interface HeightSectionProps {
  ports: number[];
  allPorts: number[];
  portLabel: (port: number) => string;
  levels: Level[];
  altitudes: Record<string, number>;
  forcedFree: number[];
  perEnd: boolean;
  disabled: boolean;
  onAltitudes: (update: (a: Record<string, number>) => Record<string, number>) => void;
  onForcedFree: (update: (f: number[]) => number[]) => void;
  onPerEnd: (perEnd: boolean) => void;
  onValidity: (key: string) => (valid: boolean) => void;
  grades: { key: number; text: string; steep: string | null }[];
  unit: string;
  format: (mm: number) => string;
}

const PER_END = 'per-end';
const FREE = 'free';

export function HeightSection(props: HeightSectionProps) {
  const { t } = useTranslation();
  const { ports, allPorts, levels, altitudes, forcedFree, perEnd, disabled, unit, format } = props;
  const heights = allPorts.map((p) => altitudes[String(p)] ?? 0);
  const level = forcedFree.length === 0 ? levelOfHeights(heights, levels) : null;
  const showEnds = levels.length === 0 || perEnd || level === null;
  const option = (l: Level) => levelOptionText(l, t as never, format, unit);

  const setEnd = (port: number, height: number, free: boolean) => {
    props.onAltitudes((a) => ({ ...a, [String(port)]: height }));
    props.onForcedFree((f) => (free ? (f.includes(port) ? f : [...f, port]) : f.filter((x) => x !== port)));
  };

  return (
    <Section title={t('track.altitude')} meta={level && !perEnd ? option(level) : undefined} storageKey="velmora-track-section-height" defaultOpen={false}>
      {levels.length > 0 ? (
        <Field label={t('track.track_level')} info={{ label: t('track.track_level'), text: t('track.altitude_hint_levels') }}>
          <SelectFrame
            value={level && !perEnd ? String(level.id) : PER_END}
            disabled={disabled}
            data-testid="track-level"
            onChange={(event) => {
              const chosen = levels.find((l) => String(l.id) === event.target.value);
              if (!chosen) {
                props.onPerEnd(true);
                return;
              }
              props.onAltitudes((a) => Object.fromEntries(Object.keys(a).map((k) => [k, chosen.altitude ?? 0])));
              props.onForcedFree(() => []);
              props.onPerEnd(false);
            }}
          >
            <LevelOptions levels={levels} extra={{ value: PER_END, label: t('track.per_port_altitude') }} />
          </SelectFrame>
        </Field>
      ) : null}
      {showEnds
        ? ports.map((port, i) => {
            const height = altitudes[String(port)] ?? 0;
            const label = t('track.altitude_at_port', { label: props.portLabel(port) });
            const input = (
              <LengthInput
                mm={height}
                placeholder="0"
                disabled={disabled}
                testId={`height-${port}`}
                onValidity={props.onValidity(`height-${port}`)}
                onChange={(mm) => setEnd(port, mm, levels.length > 0)}
              />
            );
            if (levels.length === 0) {
              return (
                <InlineRow key={port} label={label} {...(i === 0 ? { info: { label, text: t('track.altitude_hint') } } : {})}>
                  {input}
                </InlineRow>
              );
            }
            const free = forcedFree.includes(port);
            const endLevel = free ? null : levelOfHeights([height], levels);
            return (
              <Field key={port} label={label}>
                <SelectFrame
                  value={endLevel ? String(endLevel.id) : FREE}
                  disabled={disabled}
                  onChange={(event) => {
                    const chosen = levels.find((l) => String(l.id) === event.target.value);
                    if (chosen) setEnd(port, chosen.altitude ?? 0, false);
                    else setEnd(port, height, true);
                  }}
                >
                  <LevelOptions levels={levels} extra={{ value: FREE, label: t('track.free_height') }} />
                </SelectFrame>
                {free || !endLevel ? (
                  <InlineRow label={t('track.height')}>{input}</InlineRow>
                ) : null}
              </Field>
            );
          })
        : null}
      {props.grades.map((line) => (
        <div key={line.key} className={line.steep ? 'properties-grade is-steep' : 'properties-grade'} data-testid="grade-line">
          {line.text}
          {line.steep ? ` — ${line.steep}` : ''}
        </div>
      ))}
    </Section>
  );
}

/**
 * The shape of a flexible track: its radius field (idle until its path is edited in the view), the
 * suggested radii, the measure, a warning when it bends tighter than allowed, and the button that
 * starts or finishes editing the path in the view.
 */
export function ShapeSection({
  track,
  piece,
  paths,
  metadata,
  editable,
}: {
  track: FullTrack;
  piece: { scale?: unknown };
  paths: RequiringPath[];
  metadata: TrackMetadata | null;
  editable: boolean;
}) {
  const { t } = useTranslation();
  const { unit, format } = useLengthFormat();
  const editStore = useEditStore();
  const shaping = useEditState((s) => s.pathEditingTrackId === track.id);
  const definitions = useMirror((m) => m.infra.definitions);
  const catalogPaths = useMirror((m) => m.infra.paths);
  const ports = useMirror((m) => m.infra.ports);
  const connections = useMirror((m) => m.infra.connections) as unknown as Connection[] | undefined;
  const nodes = (track.flexible_data?.path ?? NO_NODES) as FlexNode[];
  const context = useMemo(
    () =>
      flexContext(
        track as unknown as PlacedTrack,
        nodes,
        { definitions, paths: catalogPaths, ports } as unknown as ViewCatalogue,
        connections ?? [],
        metadata,
      ),
    [track, nodes, definitions, catalogPaths, ports, connections, metadata],
  );
  const max = paths[0]?.length ?? 0;
  const length = bezierLength(nodes);
  const tightest = flexMinRadius(nodes);
  const scale = piece.scale ?? metadata?.scale ?? 'HO';
  const required = minFlexRadiusMm(metadata?.min_flex_radius, scale);
  const measure =
    tightest && Number.isFinite(tightest.radius)
      ? t('track.flex_measure_curved', { radius: format(tightest.radius), length: format(length), max: format(max), unit })
      : t('track.flex_measure_straight', { length: format(length), max: format(max), unit });
  const tooTight = tightest !== null && tightest.radius < required && !(track.real_length && track.real_length > 0);
  const startEditing = () => {
    if (editStore.getState().pathEditingTrackId !== track.id) editStore.getState().actions.startFlexPathEditing(track.id, nodes);
  };
  // A suggested radius also starts the editing: it is applied once the view's editor serves this track.
  const applyPreset = (radius: number) => {
    const apply = () => {
      const s = useFlexShapeStore.getState();
      s.request({ radius, extent: s.extent }, true);
    };
    const ready = (s: ReturnType<typeof useFlexShapeStore.getState>) => s.editor !== null && s.trackId === track.id;
    if (ready(useFlexShapeStore.getState())) {
      apply();
      return;
    }
    startEditing();
    const stop = () => {
      waitEditor();
      waitEnd();
    };
    const waitEditor = useFlexShapeStore.subscribe((s) => {
      if (!ready(s)) return;
      stop();
      apply();
    });
    // Given up when the editing ends before the editor came.
    const waitEnd = editStore.subscribe((s) => {
      if (s.pathEditingTrackId !== track.id) stop();
    });
  };
  const toggleEditing = () => {
    if (shaping) editStore.getState().actions.finishFlexPathEditing();
    else startEditing();
  };
  const meta = track.flexible_data?.length ?? max;
  return (
    <Section title={t('track.dimensions')} meta={`${format(meta)} ${unit}`} storageKey="velmora-track-section-shape">
      {editable ? (
        <FlexRadiusField
          key={track.id}
          variant="panel"
          idle={shaping ? null : { context, side: turningSide(nodes) ?? 'left', onActivate: startEditing }}
        />
      ) : null}
      {context.suggestions.length > 0 ? (
        <div className="properties-flex-presets" data-testid="flex-suggested-radii">
          <span className="vli-hint">{t('track.flex_radius.suggestions')}</span>
          {context.suggestions.map((preset) => (
            <button
              key={preset.radius}
              type="button"
              className="vli-chip-button"
              disabled={context.bothEndsFixed}
              onClick={() => applyPreset(preset.radius)}
            >
              {preset.name ? `${preset.name} · ` : ''}
              {format(preset.radius, unit === 'in' ? 1 : 0)} {unit}
            </button>
          ))}
        </div>
      ) : null}
      <div className="vli-hint" data-testid="flex-measure">
        {measure}
      </div>
      {tooTight ? <div className="properties-grade is-steep">{t('track.radius_too_tight', { required: format(required), unit, scale: String(scale) })}</div> : null}
      {editable ? (
        <button type="button" className={`vli-btn${shaping ? ' vli-btn--primary' : ''}`} data-testid="flex-edit-path" onClick={toggleEditing}>
          {shaping ? t('track.finish_editing') : t('track.edit_path')}
        </button>
      ) : null}
    </Section>
  );
}

const NO_NODES: FlexNode[] = [];
