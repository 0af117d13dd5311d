// The relief part of the sidebar: create or delete the relief, and pick a brush with its size,
// strength and, for flattening, the height to reach.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useDialog } from '../../../kit/DialogProvider';
import { ControlFrame, Field, SelectFrame } from '../../../kit/inspector';
import { NumberInput } from '../../../kit/NumberInput';
import { invoke } from '../../../state/bridge';
import { useEditState, useEditStore } from '../../../state/edit/EditProvider';
import { errorText, type Translate } from '../../../state/errors';
import { sortedLevels, type LevelTable } from '../../../state/levelHelpers';
import { useMirror } from '../../../state/mirror';
import { applyTemplate, outlineBounds, templateFromBounds, type Baseboard } from '../../../view/baseboard/baseboardGeometry';
import type { PlacedTrack, ViewCatalogue } from '../../../view/geometry';
import { useTerrainBrushStore } from '../../../view/terrain/brushStore';
import { RELIEF_TOOLS } from '../../../view/terrain/TerrainLayer';
import type { MirroredTerrain } from '../../../view/terrain/terrainGrid';
import { fittedBounds, formatMetres, reliefGrid } from './baseboardPanel';

const EMPTY = {};

export function ReliefPanel() {
  const { t, i18n } = useTranslation();
  const dialog = useDialog();
  const store = useEditStore();
  const editMode = useEditState((s) => s.appMode === 'Edit');
  const tool = useEditState((s) => s.sceneryTool);
  const metadata = useEditState((s) => s.projectMetadata) as { scale?: unknown } | null;
  const terrain = useMirror((m) => m.scenery.terrain) as unknown as MirroredTerrain | null | undefined;
  const baseboard = useMirror((m) => m.baseboard) as unknown as Baseboard | null | undefined;
  const levels = useMirror((m) => m.infra.levels) as LevelTable | undefined;
  const tracks = useMirror((m) => m.infra.tracks.entities) as unknown as Record<string, PlacedTrack>;
  const definitions = useMirror((m) => m.infra.definitions ?? EMPTY);
  const paths = useMirror((m) => m.infra.paths ?? EMPTY);
  const ports = useMirror((m) => m.infra.ports ?? EMPTY);
  const brush = useTerrainBrushStore();
  const [error, setError] = useState<string | null>(null);
  const translate = t as unknown as Translate;

  const fail = (failure: unknown) => {
    console.error('Relief command failed:', failure);
    setError(errorText(failure as never, translate));
  };

  const create = () => {
    const frame = baseboard && baseboard.outline.length >= 3
      ? null
      : applyTemplate(null, templateFromBounds('Rectangle', fittedBounds(Object.values(tracks), { definitions, paths, ports } as ViewCatalogue, metadata?.scale, null)));
    const grid = reliefGrid(outlineBounds((frame ?? (baseboard as Baseboard)).outline));
    setError(null);
    invoke('create_terrain', { origin: grid.origin, cellSize: grid.cellSize, cols: grid.cols, rows: grid.rows, baseboard: frame }).catch(fail);
  };

  const remove = async () => {
    if (!(await dialog.confirm({ title: t('terrain.delete_title'), message: t('terrain.delete_message'), confirmLabel: t('common.delete'), tone: 'danger' }))) return;
    if (RELIEF_TOOLS.includes(tool as never)) await store.getState().actions.setSceneryTool(null);
    setError(null);
    invoke('delete_terrain', {}).catch(fail);
  };

  const target = brush.flattenTarget;
  const level = typeof target === 'number' ? sortedLevels(levels).find((l) => (l.altitude ?? 0) === target) : undefined;
  const targetChoice = target === null ? 'start' : target === 'tracks' ? 'tracks' : level ? `level-${level.id}` : 'custom';

  return (
    <div className="relief-panel" data-testid="relief-panel">
      <div className="relief-panel__title">{t('terrain.title')}</div>
      {!editMode ? <div className="sidebar-help">{t('scenery.library.edit_mode_only')}</div> : null}
      {terrain ? (
        <>
          <div className="relief-panel__tools">
            {RELIEF_TOOLS.map((id) => (
              <button
                key={id}
                type="button"
                className={tool === id ? 'relief-tool is-active' : 'relief-tool'}
                data-testid={`terrain-tool-${id}`}
                data-assist={`terrain-tool-${id}`}
                aria-pressed={tool === id}
                title={t(`terrain.tool_hint.${id}`)}
                disabled={!editMode}
                onClick={() => void store.getState().actions.setSceneryTool(tool === id ? null : id)}
              >
                {t(`terrain.tool.${id}`)}
              </button>
            ))}
          </div>
          <Field label={`${t('terrain.radius')} · ${t('terrain.radius_value', { radius: brush.radius })}`}>
            <input
              type="range"
              aria-label={t('terrain.radius')}
              data-testid="terrain-radius"
              min={Math.log(5)}
              max={Math.log(500)}
              step={0.01}
              value={Math.log(brush.radius)}
              disabled={!editMode}
              onChange={(event) => brush.setRadius(Math.exp(Number(event.target.value)))}
            />
          </Field>
          <Field label={`${t('terrain.strength')} · ${Math.round(brush.strength * 100)} %`}>
            <input
              type="range"
              aria-label={t('terrain.strength')}
              data-testid="terrain-strength"
              min={5}
              max={100}
              step={5}
              value={Math.round(brush.strength * 100)}
              disabled={!editMode}
              onChange={(event) => brush.setStrength(Number(event.target.value) / 100)}
            />
          </Field>
          {tool === 'terrain_flatten' ? (
            <Field label={t('terrain.flatten_target')}>
              <SelectFrame
                value={targetChoice}
                data-testid="terrain-flatten-target"
                onChange={(event) => {
                  const v = event.target.value;
                  if (v === 'start') brush.setFlattenTarget(null);
                  else if (v === 'tracks') brush.setFlattenTarget('tracks');
                  else if (v === 'custom') brush.setFlattenTarget(typeof target === 'number' ? target : 0);
                  else brush.setFlattenTarget(sortedLevels(levels).find((l) => `level-${l.id}` === v)?.altitude ?? 0);
                }}
              >
                <option value="start">{t('terrain.flatten_start')}</option>
                <option value="tracks">{t('terrain.flatten_tracks')}</option>
                {sortedLevels(levels).map((l) => (
                  <option key={l.id} value={`level-${l.id}`}>
                    {t('terrain.flatten_level', { name: l.name, altitude: l.altitude ?? 0 })}
                  </option>
                ))}
                <option value="custom">{t('terrain.flatten_custom')}</option>
              </SelectFrame>
              {targetChoice === 'custom' ? (
                <ControlFrame unit="mm" numeric>
                  <NumberInput
                    float
                    ariaLabel={t('terrain.flatten_altitude')}
                    value={typeof target === 'number' ? target : 0}
                    onChange={(altitude) => brush.setFlattenTarget(altitude)}
                  />
                </ControlFrame>
              ) : null}
            </Field>
          ) : null}
          <div className="sidebar-help" data-testid="terrain-size">
            {t('terrain.size', {
              width: formatMetres(((terrain.cols - 1) * terrain.cell_size) / 1000, i18n.language),
              depth: formatMetres(((terrain.rows - 1) * terrain.cell_size) / 1000, i18n.language),
              cell: terrain.cell_size,
            })}
          </div>
          <button
            type="button"
            className="vli-btn"
            data-testid="terrain-edit-frame"
            // The baseboard's editor sits above the relief in the same section of the sidebar.
            onClick={() => document.querySelector('[data-testid="baseboard-panel"]')?.scrollIntoView({ block: 'start', behavior: 'smooth' })}
          >
            {t('terrain.edit_frame')}
          </button>
          <button type="button" className="vli-btn vli-btn--danger-fill" data-testid="terrain-delete" disabled={!editMode} onClick={() => void remove()}>
            {t('terrain.delete')}
          </button>
        </>
      ) : (
        <>
          <div className="sidebar-help">{t(baseboard ? 'terrain.none_hint' : 'terrain.none_hint_no_frame')}</div>
          <button type="button" className="vli-btn vli-btn--primary" data-testid="terrain-create" data-assist="terrain-create" disabled={!editMode} onClick={create}>
            {t('terrain.create')}
          </button>
        </>
      )}
      {error ? (
        <div className="sidebar-warning" role="alert">
          {error}
        </div>
      ) : null}
    </div>
  );
}
