// The baseboard section of the sidebar: a summary, and in Edit mode the shape, dimensions,
// corners, margins and the in-view editor and drawer. Field edits preview in the view and are
// saved when the field is left.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Field, Section, Segmented } from '../../../kit/inspector';
import { useEditState } from '../../../state/edit/EditProvider';
import { useMirror } from '../../../state/mirror';
import { lengthUnit, formatLength, type LengthUnit } from '../../../state/units';
import {
  applyTemplate,
  checkBaseboard,
  cornerName,
  DEFAULT_MARGIN_MM,
  edgeLength,
  edgeName,
  freeTemplate,
  moveCorner,
  outlineBounds,
  setEdgeMargin,
  templateFromBounds,
  type Baseboard,
  type BaseboardTemplate,
  type Orientation,
  type TemplateType,
} from '../../../view/baseboard/baseboardGeometry';
import { useBaseboardEditStore } from '../../../view/baseboard/baseboardEditStore';
import { saveBaseboard } from '../../../view/baseboard/saveBaseboard';
import type { PlacedTrack, ViewCatalogue } from '../../../view/geometry';
import { boardSize, fittedBounds, formatMetres, shapeOf, type Shape } from './baseboardPanel';
import { LengthField } from './LengthField';
import { OutlinePicture } from './OutlinePicture';

const EMPTY = {};
const SHAPES: Shape[] = ['Rectangle', 'L', 'U', 'Free'];
const L_CORNERS: [Orientation, string][] = [[0, '↙'], [90, '↘'], [180, '↗'], [270, '↖']];
const U_BASES: [Orientation, string][] = [[0, '↓'], [90, '→'], [180, '↑'], [270, '←']];

function useFitted(margin: number | null | undefined) {
  const tracks = useMirror((m) => m.infra.tracks.entities) as unknown as Record<string, PlacedTrack>;
  const definitions = useMirror((m) => m.infra.definitions ?? EMPTY);
  const paths = useMirror((m) => m.infra.paths ?? EMPTY);
  const ports = useMirror((m) => m.infra.ports ?? EMPTY);
  const metadata = useEditState((s) => s.projectMetadata) as { scale?: unknown } | null;
  return () => fittedBounds(Object.values(tracks), { definitions, paths, ports } as ViewCatalogue, metadata?.scale, margin);
}

export function BaseboardPanel() {
  const { t, i18n } = useTranslation();
  const editMode = useEditState((s) => s.appMode === 'Edit');
  const metadata = useEditState((s) => s.projectMetadata) as { unit?: unknown } | null;
  const unit = lengthUnit(metadata?.unit);
  const saved = (useMirror((m) => m.baseboard) ?? null) as unknown as Baseboard | null;

  const summary = saved
    ? t('baseboard.group.summary', {
        shape: t(`baseboard.shape.${shapeOf(saved)}`),
        width: formatMetres(boardSize(saved).width, i18n.language),
        depth: formatMetres(boardSize(saved).depth, i18n.language),
        margin: `${formatLength(saved.margin ?? DEFAULT_MARGIN_MM, unit, i18n.language)} ${unit}`,
      })
    : editMode
      ? null
      : t('baseboard.group.none');
  return (
    <div className="baseboard-panel" data-testid="baseboard-panel">
      {summary ? <div className="sidebar-help" data-testid="baseboard-summary">{summary}</div> : null}
      {editMode ? <BaseboardEditor saved={saved} unit={unit} /> : <div className="sidebar-help">{t('baseboard.group.edit_mode_only')}</div>}
    </div>
  );
}

function BaseboardEditor({ saved, unit }: { saved: Baseboard | null; unit: LengthUnit }) {
  const { t, i18n } = useTranslation();
  const edit = useBaseboardEditStore();
  const hasTerrain = useMirror((m) => Boolean(m.scenery.terrain));
  const [working, setWorking] = useState<Baseboard | null>(saved);
  const typing = useRef(false);
  const fitted = useFitted(saved?.margin);

  useEffect(() => {
    if (!typing.current) setWorking(saved);
  }, [saved]);

  const change = (next: Baseboard) => {
    typing.current = true;
    setWorking(next);
    const key = checkBaseboard(next);
    edit.setError(key);
    if (!key) edit.setPreview(next);
  };

  const leave = async () => {
    typing.current = false;
    if (!working || JSON.stringify(working) === JSON.stringify(saved)) {
      edit.setPreview(null);
      return;
    }
    const ok = await saveBaseboard(working);
    if (!ok) setWorking(saved);
    edit.setPreview(null);
  };

  const chooseShape = (shape: Shape) => {
    if (shape === shapeOf(saved) && saved) return;
    if (shape === 'Free') {
      if (saved) void saveBaseboard(freeTemplate(saved));
      else edit.setDrawing(true);
      return;
    }
    const bounds = saved ? outlineBounds(saved.outline) : fitted();
    void saveBaseboard(applyTemplate(saved, templateFromBounds(shape as TemplateType, bounds)));
  };

  const template = working?.template ?? null;
  const setTemplate = (next: BaseboardTemplate) => working && change(applyTemplate(working, next));
  const orientationOptions = template?.type === 'L' ? L_CORNERS : template?.type === 'U' ? U_BASES : null;
  const field = (label: string, value: number | null | undefined, onInput: (mm: number) => void, testId: string) => (
    <Field label={label}>
      <LengthField label={label} value={value} unit={unit} onInput={(mm) => mm !== null && onInput(mm)} onLeave={() => void leave()} testId={testId} />
    </Field>
  );
  const originCorner = template && working ? working.outline.findIndex((p) => p.x === template.origin.x && p.y === template.origin.y) : -1;

  return (
    <>
      <Section title={t('baseboard.section_shape')} storageKey="velmora-baseboard-section-shape">
        {!saved && !edit.drawing ? <div className="sidebar-help">{t('baseboard.none_hint')}</div> : null}
        <Segmented
          options={SHAPES.map((shape) => ({ value: shape, label: t(`baseboard.shape.${shape}`), testId: `baseboard-shape-${shape}` }))}
          value={saved ? shapeOf(saved) : (null as unknown as Shape)}
          onChange={chooseShape}
          disabled={edit.drawing}
          ariaLabel={t('baseboard.section_shape')}
          assist="frame-shapes"
          fit
        />
        {edit.drawing ? <div className="sidebar-help">{t('baseboard.drawing_hint')}</div> : null}
        {saved ? <OutlinePicture baseboard={edit.preview ?? saved} hoveredEdge={edit.hoveredEdge} hoveredCorner={edit.hoveredCorner} /> : null}
        <div className="baseboard-panel__buttons">
          {saved ? (
            <button
              type="button"
              className="vli-btn"
              data-testid="baseboard-edit-in-view"
              disabled={edit.drawing}
              onClick={() => edit.setEditing(!edit.editing)}
            >
              {t(edit.editing ? 'baseboard.stop_editing' : 'baseboard.edit_in_view')}
            </button>
          ) : null}
          <button
            type="button"
            className="vli-btn"
            data-testid="baseboard-fit"
            title={t('baseboard.fit_hint')}
            data-assist="frame-fit"
            onClick={() => void saveBaseboard(applyTemplate(saved, templateFromBounds('Rectangle', fitted())))}
          >
            {t('baseboard.fit')}
          </button>
          <button type="button" className="vli-btn" data-testid="baseboard-draw" onClick={() => edit.setDrawing(!edit.drawing)}>
            {t(edit.drawing ? 'baseboard.stop_drawing' : 'baseboard.draw')}
          </button>
        </div>
        {edit.editing ? <div className="sidebar-help">{t('baseboard.editing_hint', { add: 'Ctrl', remove: 'Alt' })}</div> : null}
      </Section>

      {template && working ? (
        <Section title={t('baseboard.section_dimensions')} storageKey="velmora-baseboard-section-dimensions">
          <div className="baseboard-panel__pair" onMouseEnter={() => originCorner >= 0 && edit.setHoveredCorner(originCorner)} onMouseLeave={() => edit.setHoveredCorner(null)}>
            {originCorner >= 0 ? <div className="vli-label">{t('baseboard.vertex', { name: cornerName(originCorner) })}</div> : null}
            {field(t(originCorner >= 0 ? 'baseboard.corner_x' : 'baseboard.field.x'), template.origin.x, (x) => setTemplate({ ...template, origin: { ...template.origin, x } }), 'baseboard-origin-x')}
            {field(t(originCorner >= 0 ? 'baseboard.corner_y' : 'baseboard.field.y'), template.origin.y, (y) => setTemplate({ ...template, origin: { ...template.origin, y } }), 'baseboard-origin-y')}
          </div>
          <div className="baseboard-panel__pair">
            {field(t('baseboard.field.width'), template.width, (width) => setTemplate({ ...template, width }), 'baseboard-width')}
            {field(t('baseboard.field.depth'), template.depth, (depth) => setTemplate({ ...template, depth }), 'baseboard-depth')}
          </div>
          {template.type === 'L' ? (
            <div className="baseboard-panel__pair">
              {field(t('baseboard.field.x_arm'), template.x_arm, (x_arm) => setTemplate({ ...template, x_arm }), 'baseboard-x-arm')}
              {field(t('baseboard.field.y_arm'), template.y_arm, (y_arm) => setTemplate({ ...template, y_arm }), 'baseboard-y-arm')}
            </div>
          ) : null}
          {template.type === 'U' ? (
            <div className="baseboard-panel__pair">
              {field(t('baseboard.field.arm'), template.arm, (arm) => setTemplate({ ...template, arm }), 'baseboard-arm')}
              {field(t('baseboard.field.base'), template.base, (base) => setTemplate({ ...template, base }), 'baseboard-base')}
            </div>
          ) : null}
          {orientationOptions && template.type !== 'Rectangle' ? (
            <Field label={t(template.type === 'L' ? 'baseboard.field.l_corner' : 'baseboard.field.u_base')}>
              <Segmented
                options={orientationOptions.map(([value, label]) => ({ value, label }))}
                value={template.orientation}
                onChange={(orientation) => void saveBaseboard(applyTemplate(saved, { ...template, orientation }))}
                fit
              />
            </Field>
          ) : null}
        </Section>
      ) : null}

      {working && !template ? (
        <Section title={t('baseboard.section_corners')} meta={working.outline.length} storageKey="velmora-baseboard-section-corners" defaultOpen={false}>
          {working.outline.map((corner, i) => (
            <div key={i} className="baseboard-panel__pair" onMouseEnter={() => edit.setHoveredCorner(i)} onMouseLeave={() => edit.setHoveredCorner(null)}>
              <div className="vli-label">{cornerName(i)}</div>
              {field(t('baseboard.corner_x'), corner.x, (x) => change(moveCorner(working, i, { x, y: corner.y })), `baseboard-corner-${i}-x`)}
              {field(t('baseboard.corner_y'), corner.y, (y) => change(moveCorner(working, i, { x: corner.x, y })), `baseboard-corner-${i}-y`)}
            </div>
          ))}
        </Section>
      ) : null}

      {working ? (
        <Section
          title={t('baseboard.section_margins')}
          meta={`${formatLength(working.margin ?? DEFAULT_MARGIN_MM, unit, i18n.language)} ${unit}`}
          storageKey="velmora-baseboard-section-margins"
        >
          <Field label={t('baseboard.margin')} info={{ label: t('baseboard.margin'), text: t('baseboard.margin_help') }}>
            <LengthField
              label={t('baseboard.margin')}
              value={working.margin ?? DEFAULT_MARGIN_MM}
              unit={unit}
              min={0}
              onInput={(mm) => mm !== null && change({ ...working, margin: mm })}
              onLeave={() => void leave()}
              testId="baseboard-margin"
            />
          </Field>
          <div onMouseLeave={() => edit.setHoveredEdge(null)}>
            {working.outline.map((_, i) => {
              const label = t('baseboard.edge', {
                name: edgeName(i, working.outline.length),
                length: `${formatLength(edgeLength(working.outline, i), unit, i18n.language)} ${unit}`,
              });
              return (
                <div key={i} onMouseEnter={() => edit.setHoveredEdge(i)}>
                  <Field label={label}>
                    <LengthField
                      label={label}
                      value={working.edge_margins?.[i] ?? null}
                      unit={unit}
                      optional
                      placeholder={String(working.margin ?? DEFAULT_MARGIN_MM)}
                      min={0}
                      onInput={(mm) => change(setEdgeMargin(working, i, mm))}
                      onLeave={() => void leave()}
                      testId={`baseboard-edge-margin-${i}`}
                    />
                  </Field>
                </div>
              );
            })}
          </div>
        </Section>
      ) : null}

      {edit.error ? (
        <div className="sidebar-warning" role="alert" data-testid="baseboard-error">
          {t(edit.error, { defaultValue: edit.error })}
        </div>
      ) : null}

      {saved ? (
        hasTerrain ? (
          <div className="sidebar-help">{t('baseboard.delete_blocked')}</div>
        ) : (
          <button type="button" className="vli-btn vli-btn--danger-fill" data-testid="baseboard-delete" onClick={() => void saveBaseboard(null)}>
            {t('baseboard.delete')}
          </button>
        )
      ) : null}
    </>
  );
}

