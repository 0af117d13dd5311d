// Height choices of the scenery inspectors: one height (on the relief, a level or free), and the
// heights of a drawn object's points (the same, or a slope from end to end, or one per point).
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Field, SelectFrame } from '../../kit/inspector';
import type { Level } from '../../state/levelHelpers';
import type { SceneryPoint } from '../../view/scenery/sceneryTypes';
import { LengthInput, LevelOptions } from './fields';
import { heightChoice, pointsChoice, slopeHeights, type PointsChoice } from './sceneryHeights';

const RELIEF = 'relief';
const FREE = 'free';
const SLOPE = 'slope';
const PER_POINT = 'perPoint';

type Mode = PointsChoice['mode'];

function choiceValue(choice: PointsChoice): string {
  return choice.mode === 'level' ? String(choice.level.id) : choice.mode;
}

export interface HeightChoiceProps {
  label: string;
  levels: Level[];
  /** Whether "On the relief" is offered. */
  relief: boolean;
  onTerrain: boolean;
  height: number;
  onChange: (onTerrain: boolean, height: number) => void;
  disabled: boolean;
  testId: string;
}

/** One height: on the relief, one of the levels, or typed freely. */
export function HeightChoiceField({ label, levels, relief, onTerrain, height, onChange, disabled, testId }: HeightChoiceProps) {
  const { t } = useTranslation();
  // "Free height…" chosen at a level's height stays free until another entry is chosen.
  const [free, setFree] = useState(false);
  const shown = heightChoice(relief && onTerrain, height, levels);
  const value = free && shown.mode !== 'relief' ? FREE : choiceValue(shown);
  const listed = levels.length > 0 || relief;
  return (
    <Field label={label} testId={testId}>
      {listed ? (
        <SelectFrame
          value={value}
          disabled={disabled}
          data-testid={`${testId}-choice`}
          onChange={(event) => {
            const v = event.target.value;
            setFree(v === FREE);
            if (v === RELIEF) return onChange(true, height);
            const level = levels.find((l) => String(l.id) === v);
            onChange(false, level ? (level.altitude ?? 0) : height);
          }}
        >
          {relief ? <option value={RELIEF}>{t('scenery.on_terrain')}</option> : null}
          <LevelOptions levels={levels} extra={{ value: FREE, label: t('scenery.free_height') }} />
        </SelectFrame>
      ) : null}
      {!listed || value === FREE ? (
        <LengthInput mm={height} placeholder="0" disabled={disabled} testId={`${testId}-input`} onChange={(mm) => onChange(false, mm)} />
      ) : null}
    </Field>
  );
}

export interface PointsHeightProps {
  label: string;
  levels: Level[];
  relief: boolean;
  onTerrain: boolean;
  points: SceneryPoint[];
  onChange: (onTerrain: boolean, heights: number[]) => void;
  disabled: boolean;
  testId: string;
}

/** The heights of a drawn object's points. */
export function PointsHeightField({ label, levels, relief, onTerrain, points, onChange, disabled, testId }: PointsHeightProps) {
  const { t } = useTranslation();
  const [chosen, setChosen] = useState<Mode | null>(null);
  const read = pointsChoice(relief && onTerrain, points, levels);
  const heights = points.map((p) => p.z ?? 0);
  const first = heights[0] ?? 0;
  const last = heights[heights.length - 1] ?? 0;
  // A slope or per-point entry chosen over even heights stays chosen while the user sets it up.
  const mode: Mode = read.mode === 'relief' ? 'relief' : chosen && chosen !== 'relief' && chosen !== 'level' ? chosen : read.mode;
  const value = mode === 'level' && read.mode === 'level' ? String(read.level.id) : mode;
  const even = (h: number) => points.map(() => h);
  return (
    <Field label={label} testId={testId}>
      <SelectFrame
        value={value}
        disabled={disabled}
        data-testid={`${testId}-choice`}
        onChange={(event) => {
          const v = event.target.value;
          const level = levels.find((l) => String(l.id) === v);
          setChosen(level ? 'level' : (v as Mode));
          if (v === RELIEF) return onChange(true, heights);
          if (level) return onChange(false, even(level.altitude ?? 0));
          if (v === FREE) return onChange(false, even(first));
          if (v === SLOPE) return onChange(false, slopeHeights(points, first, last));
          onChange(false, heights);
        }}
      >
        {relief ? <option value={RELIEF}>{t('scenery.on_terrain')}</option> : null}
        <LevelOptions levels={levels} />
        <option value={FREE}>{t('scenery.free_height')}</option>
        <option value={SLOPE}>{t('scenery.slope_height')}</option>
        <option value={PER_POINT}>{t('scenery.per_point_height')}</option>
      </SelectFrame>
      {mode === 'free' ? (
        <LengthInput mm={first} placeholder="0" disabled={disabled} testId={`${testId}-input`} onChange={(mm) => onChange(false, even(mm))} />
      ) : null}
      {mode === 'slope' ? (
        <>
          <HeightChoiceField
            label={t('scenery.field.slope_start')}
            levels={levels}
            relief={false}
            onTerrain={false}
            height={first}
            disabled={disabled}
            testId={`${testId}-start`}
            onChange={(_on, h) => onChange(false, slopeHeights(points, h, last))}
          />
          <HeightChoiceField
            label={t('scenery.field.slope_end')}
            levels={levels}
            relief={false}
            onTerrain={false}
            height={last}
            disabled={disabled}
            testId={`${testId}-end`}
            onChange={(_on, h) => onChange(false, slopeHeights(points, first, h))}
          />
        </>
      ) : null}
      {mode === 'perPoint'
        ? heights.map((h, i) => (
            <HeightChoiceField
              key={i}
              label={t('scenery.field.point', { n: i + 1 })}
              levels={levels}
              relief={false}
              onTerrain={false}
              height={h}
              disabled={disabled}
              testId={`${testId}-point-${i + 1}`}
              onChange={(_on, value) => onChange(false, heights.map((old, j) => (j === i ? value : old)))}
            />
          ))
        : null}
    </Field>
  );
}
