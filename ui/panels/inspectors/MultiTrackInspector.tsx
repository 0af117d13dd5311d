// The inspector of several selected tracks: laid flat at one height, on an even ramp when they
// form one line, and a measured real length spread over them.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useShallow } from 'zustand/react/shallow';

import { Field, InlineRow, Section, Segmented } from '../../kit/inspector';
import { NumberInput } from '../../kit/NumberInput';
import { invoke } from '../../state/bridge';
import { useEditState } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { formatGrade, sortedLevels, type LevelTable, type PlacedTrack } from '../../state/levelHelpers';
import { useMirror } from '../../state/mirror';
import { useLengthFormat } from '../../state/useLengthFormat';
import { formatLength } from '../../state/units';
import { HeightField } from './fields';
import { rampGrade, selectionLengths } from './heightRules';
import type { RequiringPath } from './trackRules';

// A stable empty table: a selector must not hand out a new object each time.
const NONE = {};

interface RampPlan {
  start: { track: number };
  end: { track: number };
  start_altitude: number;
  end_altitude: number;
  length: number;
}

type Mode = 'flat' | 'ramp';

const isKey = (text: string) => /^[a-z_]+(\.[a-z_]+)+$/.test(text);

export function MultiTrackInspector({ ids }: { ids: number[] }) {
  const { t, i18n } = useTranslation();
  const tr = t as unknown as Translate;
  const { unit } = useLengthFormat();
  const metadata = useEditState((s) => s.projectMetadata) as { max_grade?: number | null } | null;
  const mirror = useMirror(
    useShallow((m) => ({
      tracks: m.infra.tracks.entities as unknown as Record<string, PlacedTrack>,
      definitions: (m.infra.definitions ?? NONE) as unknown as Record<string, { id: number; track_type?: string; paths?: number[] }>,
      paths: (m.infra.paths ?? NONE) as unknown as Record<string, RequiringPath>,
      levels: m.infra.levels as LevelTable | undefined,
    })),
  );
  const levels = useMemo(() => sortedLevels(mirror.levels), [mirror.levels]);
  const sortedIds = useMemo(() => [...ids].sort((a, b) => a - b), [ids]);
  const key = sortedIds.join(',');

  const [mode, setMode] = useState<Mode>('flat');
  const [plan, setPlan] = useState<RampPlan | null>(null);
  const [planError, setPlanError] = useState<string | null>(null);
  const [flat, setFlat] = useState({ height: 0, free: false });
  const [rampStart, setRampStart] = useState({ height: 0, free: false });
  const [rampEnd, setRampEnd] = useState({ height: 0, free: false });
  const [invalid, setInvalid] = useState<Record<string, boolean>>({});
  const [failure, setFailure] = useState<string | null>(null);

  const asked = useRef(0);
  useEffect(() => {
    const ask = ++asked.current;
    invoke<RampPlan>('plan_ramp', { ids: sortedIds }).then(
      (answer) => {
        if (ask !== asked.current) return;
        setPlan(answer);
        setPlanError(null);
        setFlat({ height: answer.start_altitude, free: false });
        setRampStart({ height: answer.start_altitude, free: false });
        setRampEnd({ height: answer.end_altitude, free: false });
      },
      (error: unknown) => {
        if (ask !== asked.current) return;
        setPlan(null);
        setPlanError(typeof error === 'string' ? error : errorText(error, tr));
      },
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);

  const lengths = selectionLengths(
    sortedIds.map((id) => mirror.tracks[String(id)]),
    (track) => {
      const piece = mirror.definitions[String(track.definition)];
      if (!piece) return null;
      const paths = (piece.paths ?? []).map((p) => mirror.paths[`${piece.id}_${p}`]).filter((p): p is RequiringPath => p !== undefined);
      return { turnout: piece.track_type === 'Turnout', paths };
    },
  );

  const shown = (text: string) => (isKey(text) ? t(text) : text);
  const send = async (command: string, args: Record<string, unknown>) => {
    setFailure(null);
    try {
      await invoke(command, args);
    } catch (error) {
      setFailure(typeof error === 'string' ? shown(error) : errorText(error, tr));
    }
  };
  const validity = (name: string) => (valid: boolean) => setInvalid((marks) => ({ ...marks, [name]: !valid }));
  const used = mode === 'flat' ? ['flat'] : ['start', 'end'];
  const heightsValid = used.every((name) => !invalid[name]);

  const grade = plan ? rampGrade(rampStart.height, rampEnd.height, plan.length, metadata?.max_grade) : null;
  const rampLength = plan ? formatLength(plan.length, unit, i18n.language, unit === 'in' ? 1 : 0) : '';
  const count = t('tracks_selection.count', { count: ids.length });

  return (
    <div className="vli-form properties-form" data-testid="tracks-inspector">
      <Section title={t('tracks_selection.height')} meta={count} storageKey="velmora-tracks-section-height">
        <Segmented
          options={[
            { value: 'flat' as Mode, label: t('tracks_selection.mode_flat'), testId: 'tracks-mode-flat' },
            { value: 'ramp' as Mode, label: t('tracks_selection.mode_ramp'), testId: 'tracks-mode-ramp' },
          ]}
          value={mode}
          onChange={(next) => {
            setMode(next);
            setInvalid({});
          }}
          ariaLabel={t('tracks_selection.height')}
        />
        {mode === 'flat' ? (
          <>
            <HeightField
              label={t('track.height')}
              info={t('tracks_selection.flat_hint')}
              levels={levels}
              height={flat.height}
              free={flat.free}
              onChange={(height, free) => setFlat({ height, free })}
              onValidity={validity('flat')}
              testId="tracks-flat-height"
            />
            <button
              type="button"
              className="vli-btn vli-btn--primary"
              data-testid="tracks-lay-flat"
              disabled={!heightsValid}
              onClick={() => void send('set_tracks_altitude', { ids: sortedIds, altitude: flat.height })}
            >
              {t('tracks_selection.lay_flat')}
            </button>
          </>
        ) : plan && grade ? (
          <>
            <div className="vli-hint">{t('tracks_selection.ramp_hint', { length: rampLength, unit })}</div>
            <HeightField
              label={t('tracks_selection.ramp_start', { track: plan.start.track })}
              levels={levels}
              height={rampStart.height}
              free={rampStart.free}
              onChange={(height, free) => setRampStart({ height, free })}
              onValidity={validity('start')}
              testId="ramp-start"
            />
            <HeightField
              label={t('tracks_selection.ramp_end', { track: plan.end.track })}
              levels={levels}
              height={rampEnd.height}
              free={rampEnd.free}
              onChange={(height, free) => setRampEnd({ height, free })}
              onValidity={validity('end')}
              testId="ramp-end"
            />
            <div className={grade.steep ? 'properties-grade is-steep' : 'properties-grade'} data-testid="ramp-grade">
              {t('tracks_selection.ramp_grade', { grade: formatGrade(grade.grade) })}
              {grade.steep ? ` — ${t('track.grade_too_steep', { max: `${metadata?.max_grade ?? 3} %` })}` : ''}
            </div>
            <button
              type="button"
              className="vli-btn vli-btn--primary"
              data-testid="tracks-lay-ramp"
              disabled={!heightsValid}
              onClick={() => void send('create_ramp', { ids: sortedIds, startAltitude: rampStart.height, endAltitude: rampEnd.height })}
            >
              {t('tracks_selection.ramp_create')}
            </button>
          </>
        ) : planError ? (
          <div className="properties-grade is-steep" data-testid="ramp-error">
            {shown(planError)}
          </div>
        ) : null}
        {failure ? <div className="vli-error" role="alert">{failure}</div> : null}
      </Section>
      {lengths ? <LengthSection key={`${key}:${Math.round(lengths.current)}`} ids={sortedIds} lengths={lengths} onFailure={setFailure} /> : null}
    </div>
  );
}

function LengthSection({ ids, lengths, onFailure }: { ids: number[]; lengths: NonNullable<ReturnType<typeof selectionLengths>>; onFailure: (text: string | null) => void }) {
  const { t } = useTranslation();
  const [total, setTotal] = useState(Math.max(1, Math.round(lengths.current)));
  const [valid, setValid] = useState(true);
  const send = async (value: number | null) => {
    onFailure(null);
    try {
      await invoke('set_tracks_real_length', { ids, total: value });
    } catch (error) {
      onFailure(errorText(error, t as unknown as Translate));
    }
  };
  return (
    <Section title={t('track.length')} meta={`${Math.round(lengths.current)} mm`} storageKey="velmora-tracks-section-length">
      <InlineRow label={t('track.screen_length')}>
        <span className="vli-readonly">{Math.round(lengths.drawn)} mm</span>
      </InlineRow>
      {lengths.anyReal ? (
        <InlineRow label={t('track.real_length')}>
          <span className="vli-readonly">{Math.round(lengths.current)} mm</span>
        </InlineRow>
      ) : null}
      <Field label={t('tracks_selection.real_length_total')} info={{ label: t('tracks_selection.real_length_total'), text: t('tracks_selection.real_length_hint') }}>
        <NumberInput float min={1} step={1} value={total} onValidityChange={setValid} onChange={setTotal} testId="tracks-real-length" />
      </Field>
      <button type="button" className="vli-btn" disabled={!valid} onClick={() => void send(total)}>
        {t('tracks_selection.real_length_apply')}
      </button>
      {lengths.anyReal ? (
        <button type="button" className="vli-btn" onClick={() => void send(null)}>
          {t('tracks_selection.real_length_clear')}
        </button>
      ) : null}
    </Section>
  );
}
