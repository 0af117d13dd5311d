// The print layout: paper, scale, sheets, assembly aids, level and layers on the left, a live
// preview of every sheet on the right, and the sheets printed at their size.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { PrinterIcon } from '../../kit/icons';
import { Segmented, SelectFrame } from '../../kit/inspector';
import { Modal } from '../../kit/Modal';
import { invoke } from '../../state/bridge';
import { errorText, type Translate } from '../../state/errors';
import { sortedLevels, type LevelTable } from '../../state/levelHelpers';
import { useMirror } from '../../state/mirror';
import { formatLength, lengthUnit } from '../../state/units';
import type { PlacedTrack, ViewCatalogue } from '../../view/geometry';
import { formatLocale } from '../formatLocale';
import { PrintPortal } from '../printRoot';
import { bestOrientation, layoutSheets, scaleText, sheetHasContent, skippedPlaces } from './pagination';
import { buildPrintGeometry, printEndpoints, type Actuator, type BlockRecord, type Point, type SensorRecord, type SensorSegment } from './printGeometry';
import { LAYERS, loadPrintOptions, MAX_SHEETS_PER_AXIS, orientedSheet, PAGE_MARGIN, pageSetup, PAPERS, savePrintOptions, type PrintOptions } from './printOptions';
import { PrintSheet, type SheetTexts } from './PrintSheet';

const EMPTY = {};
const isMac = () => /Mac/.test(navigator.platform) || /Mac/.test(navigator.userAgent);

interface Metadata {
  name?: string;
  scale?: string;
  unit?: string;
}

function useMirroredLayout() {
  const tracks = useMirror((m) => m.infra.tracks.entities ?? EMPTY) as unknown as Record<string, PlacedTrack>;
  const definitions = useMirror((m) => m.infra.definitions ?? EMPTY);
  const paths = useMirror((m) => m.infra.paths ?? EMPTY);
  const ports = useMirror((m) => m.infra.ports ?? EMPTY);
  const actuators = useMirror((m) => m.infra.actuators.entities ?? EMPTY) as unknown as Record<string, Actuator>;
  const levels = useMirror((m) => m.infra.levels) as LevelTable | undefined;
  const baseboard = useMirror((m) => (m.baseboard as { outline?: Point[] } | undefined)?.outline ?? null);
  const blocks = useMirror((m) => m.infra.blocks.entities ?? EMPTY) as unknown as Record<string, BlockRecord>;
  const trackToBlock = useMirror((m) => m.infra.trackToBlock ?? EMPTY) as unknown as Record<string, number>;
  const sensors = useMirror((m) => m.infra.sensors.entities ?? EMPTY) as unknown as Record<string, SensorRecord>;
  const sensorSegments = useMirror((m) => m.sensorSegments ?? EMPTY) as unknown as Record<string, SensorSegment[]>;
  const catalogue = useMemo(() => ({ definitions, paths, ports }) as ViewCatalogue, [definitions, paths, ports]);
  return { tracks, catalogue, actuators, levels, baseboard, blocks, trackToBlock, sensors, sensorSegments };
}

function Fieldset({ legend, disabled, children }: { legend: string; disabled?: boolean; children: React.ReactNode }) {
  return (
    <fieldset className="print-fieldset" disabled={disabled}>
      <legend>{legend}</legend>
      {children}
    </fieldset>
  );
}

export function PrintDialog({ onClose }: { onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const language = formatLocale(i18n.language);
  const mirrored = useMirroredLayout();
  const [options, setOptions] = useState<PrintOptions>(() => loadPrintOptions(navigator.language || language));
  const [levelId, setLevelId] = useState<number | null>(null);
  const [otherLevels, setOtherLevels] = useState<'dim' | 'hide'>('dim');
  const [meta, setMeta] = useState<Metadata>({});
  const [status, setStatus] = useState('');
  const printButton = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    let mounted = true;
    invoke<Metadata>('get_project_metadata').then(
      (m) => mounted && setMeta(m ?? {}),
      () => undefined,
    );
    return () => {
      mounted = false;
    };
  }, []);

  const change = (next: Partial<PrintOptions>) => {
    const merged = { ...options, ...next };
    setOptions(merged);
    savePrintOptions(merged);
  };

  const levels = useMemo(() => [...sortedLevels(mirrored.levels)].reverse(), [mirrored.levels]);
  const level = levels.find((l) => l.id === levelId) ?? null;
  const geometry = useMemo(
    () =>
      buildPrintGeometry({
        tracks: Object.values(mirrored.tracks),
        catalogue: mirrored.catalogue as never,
        actuators: Object.values(mirrored.actuators),
        projectScale: meta.scale ?? null,
        level: level ? { altitude: level.altitude ?? 0 } : null,
        otherLevels,
        baseboard: mirrored.baseboard,
        blocks: Object.values(mirrored.blocks),
        trackToBlock: mirrored.trackToBlock,
        sensors: Object.values(mirrored.sensors),
        sensorSegments: mirrored.sensorSegments,
      }),
    [mirrored, meta.scale, level, otherLevels],
  );
  const ends = useMemo(() => printEndpoints(geometry), [geometry]);
  const footer = options.layers.titleBlock || options.mode === 'actual' || options.cols * options.rows > 1;
  const layout = useMemo(() => {
    if (!geometry.bounds) return null;
    return layoutSheets({
      bounds: geometry.bounds,
      paper: options.paper,
      orientation: options.orientation,
      mode: options.mode,
      cols: options.cols,
      rows: options.rows,
      overlap: options.overlap,
      footer,
      skipEmpty: options.skipEmptyPages,
      hasContent: (window) => sheetHasContent(window, geometry.tracks),
    });
  }, [geometry, options, footer]);
  const better =
    geometry.bounds && options.mode === 'fit' ? bestOrientation(geometry.bounds, options.paper, options.cols, options.rows, options.overlap, footer) : options.orientation;

  const scale = layout ? scaleText(layout.scale, language) : '';
  const texts: SheetTexts = {
    title: `${meta.name || t('print.untitled')}${level ? ` · ${level.name ?? ''}` : ''}`,
    date: new Date().toLocaleDateString(language),
    scale: t('print.scale', { scale }),
    page: t('print.page'),
    coordinate: (x, y) => t('print.coordinate', { x, y }),
    unit: t(`print.units.${options.coordinateUnit}`),
    dcc: (address) => t('print.dcc_address', { address }),
    noAddress: t('print.no_address'),
    sensor: (id) => t('print.sensor_short', { id }),
    grade: (grade) => `${new Intl.NumberFormat(language, { minimumFractionDigits: 1, maximumFractionDigits: 1 }).format(grade * 100)} %`,
    altitude: (mm) => t('print.altitude', { altitude: formatLength(mm, lengthUnit(meta.unit), language), unit: lengthUnit(meta.unit) }),
    scaleBar: (paper, world) => (options.mode === 'actual' ? t('print.scale_bar', { paper }) : t('print.scale_bar_fit', { paper, world })),
  };

  const print = async () => {
    setStatus('');
    try {
      await invoke('print_window', { page: pageSetup(options.paper, options.orientation) });
    } catch (failure) {
      console.error('Failed to print the layout:', failure);
      setStatus(t('print.print_error', { error: errorText(failure, t as unknown as Translate) }));
    }
  };

  const sheet = orientedSheet(options.paper, options.orientation);
  const margin = isMac() ? 0 : PAGE_MARGIN;
  // The engine scales what it prints so that the document's width fills the printable width:
  // each page is given exactly that area, so a millimetre of the sheet stays a millimetre.
  const printable = { width: sheet.width - 2 * margin };
  const multi = (layout?.gridCount ?? 1) > 1;
  const count = layout?.tiles.length ?? 0;
  const otherOrientation = options.orientation === 'landscape' ? 'portrait' : 'landscape';
  const title = meta.name ? `${t('print.title')} — ${meta.name}` : t('print.title');
  const layerShown = (layer: (typeof LAYERS)[number]) => layer !== 'baseboard' || geometry.baseboard !== null;
  const shownLayers = LAYERS.filter(layerShown);
  const unitSymbol = options.coordinateUnit === 'in' ? 'in' : 'cm';
  const counts = Array.from({ length: MAX_SHEETS_PER_AXIS }, (_, i) => i + 1);

  return (
    <>
      <Modal
        open
        onClose={onClose}
        title={title}
        subtitle={t('print.subtitle')}
        icon={<PrinterIcon size={18} />}
        size="xl"
        closable
        closeLabel={t('common.close')}
        className="print-dialog"
        testId="print-dialog"
        initialFocus={printButton}
        actions={
          <>
            <span className={status ? 'vld__status vld__status--error' : 'vld__status'} role="status" data-testid="print-status">
              {status}
            </span>
            <button ref={printButton} type="button" className="vli-btn vli-btn--primary" disabled={!layout || count === 0} title={!layout ? t('print.empty') : count === 0 ? t('print.no_sheet') : undefined} data-testid="print-print" onClick={() => void print()}>
              {t('print.print')}
            </button>
          </>
        }
      >
        <div className="print-columns">
          <div className="print-options">
            <Fieldset legend={t('print.paper')}>
              <SelectFrame value={options.paper} data-testid="print-paper" onChange={(e) => change({ paper: e.target.value as PrintOptions['paper'] })}>
                {PAPERS.map((p) => (
                  <option key={p.name} value={p.name}>
                    {p.name}
                  </option>
                ))}
              </SelectFrame>
              <Segmented
                ariaLabel={t('print.orientation')}
                value={options.orientation}
                onChange={(orientation) => change({ orientation })}
                options={[
                  { value: 'portrait' as const, label: t('print.portrait'), testId: 'print-portrait' },
                  { value: 'landscape' as const, label: t('print.landscape'), testId: 'print-landscape' },
                ]}
              />
              {options.mode === 'fit' && better !== options.orientation ? (
                <button type="button" className="print-link" data-testid="print-best-orientation" onClick={() => change({ orientation: better })}>
                  {t('print.best_orientation', { orientation: t(`print.${otherOrientation}`) })}
                </button>
              ) : null}
            </Fieldset>
            <Fieldset legend={t('print.mode')}>
              {(['actual', 'fit'] as const).map((mode) => (
                <label key={mode} className="print-check" title={t(`print.mode_${mode}_tt`)}>
                  <input type="radio" name="print-mode" checked={options.mode === mode} data-testid={`print-mode-${mode}`} onChange={() => change({ mode })} />
                  {t(`print.mode_${mode}`)}
                </label>
              ))}
              {options.mode === 'fit' ? (
                <>
                  <div className="print-presets">
                    {(
                      [
                        [1, 1],
                        [2, 1],
                        [2, 2],
                      ] as const
                    ).map(([cols, rows]) => (
                      <button
                        key={`${cols}x${rows}`}
                        type="button"
                        className={options.cols * options.rows === cols * rows && options.cols === cols ? 'vli-btn is-active' : 'vli-btn'}
                        data-testid={`print-preset-${cols * rows}`}
                        onClick={() => change({ cols, rows })}
                      >
                        {t('print.sheets_preset', { count: cols * rows })}
                      </button>
                    ))}
                  </div>
                  <div className="print-counts">
                    {(['cols', 'rows'] as const).map((axis) => (
                      <label key={axis}>
                        {t(axis === 'cols' ? 'print.columns' : 'print.rows')}
                        <SelectFrame value={options[axis]} data-testid={`print-${axis}`} onChange={(e) => change({ [axis]: Number(e.target.value) })}>
                          {counts.map((n) => (
                            <option key={n} value={n}>
                              {n}
                            </option>
                          ))}
                        </SelectFrame>
                      </label>
                    ))}
                  </div>
                </>
              ) : null}
            </Fieldset>
            <Fieldset legend={t('print.assembly')} disabled={!multi}>
              <label className="print-check" title={t('print.registration_marks_tt')}>
                <input type="checkbox" checked={options.registrationMarks} data-testid="print-marks" onChange={(e) => change({ registrationMarks: e.target.checked })} />
                {t('print.registration_marks')}
              </label>
              <label className="print-inline">
                {t('print.overlap')}
                <SelectFrame value={options.overlap} data-testid="print-overlap" onChange={(e) => change({ overlap: Number(e.target.value) })}>
                  {[0, 5, 10, 15, 20].map((mm) => (
                    <option key={mm} value={mm}>
                      {mm} mm
                    </option>
                  ))}
                </SelectFrame>
              </label>
              <label className="print-check">
                <input type="checkbox" checked={options.skipEmptyPages} data-testid="print-skip-empty" onChange={(e) => change({ skipEmptyPages: e.target.checked })} />
                {t('print.skip_empty')}
              </label>
            </Fieldset>
            {levels.length > 0 ? (
              <Fieldset legend={t('print.level_label')}>
                <SelectFrame value={levelId ?? ''} data-testid="print-level" onChange={(e) => setLevelId(e.target.value === '' ? null : Number(e.target.value))}>
                  <option value="">{t('levels.all')}</option>
                  {levels.map((l) => (
                    <option key={l.id} value={l.id}>
                      {t('levels.option', { name: l.name ?? '', altitude: l.altitude ?? 0, unit: 'mm' })}
                    </option>
                  ))}
                </SelectFrame>
                {level ? (
                  <label className="print-check">
                    <input type="checkbox" checked={otherLevels === 'dim'} onChange={(e) => setOtherLevels(e.target.checked ? 'dim' : 'hide')} />
                    {t('print.other_levels')}
                  </label>
                ) : null}
              </Fieldset>
            ) : null}
            <Fieldset legend={t('print.layers_label')}>
              {shownLayers.map((layer) => (
                <label key={layer} className="print-check" title={layer === 'addresses' || layer === 'blocks' ? t(`print.layers.${layer}_tt`) : undefined}>
                  <input type="checkbox" checked={options.layers[layer]} data-testid={`print-layer-${layer}`} onChange={(e) => change({ layers: { ...options.layers, [layer]: e.target.checked } })} />
                  {t(`print.layers.${layer}`)}
                </label>
              ))}
              {options.layers.coordinates ? (
                <div className="vli-hint">{t('print.coordinates_hint', { unit: t(`print.units.${options.coordinateUnit}_name`), origin: t('print.coordinate', { x: '0', y: '0' }) })}</div>
              ) : null}
              <label className="print-inline">
                {t('print.grid')}
                <SelectFrame value={options.grid} data-testid="print-grid" onChange={(e) => change({ grid: e.target.value as PrintOptions['grid'] })}>
                  <option value="none">{t('print.grid_none')}</option>
                  <option value="fine">{`1 ${unitSymbol}`}</option>
                  <option value="coarse">{`10 ${unitSymbol}`}</option>
                </SelectFrame>
              </label>
              <label className="print-inline" title={t('print.unit_tt')}>
                {t('print.unit')}
                <SelectFrame value={options.coordinateUnit} data-testid="print-unit" onChange={(e) => change({ coordinateUnit: e.target.value as PrintOptions['coordinateUnit'] })}>
                  {(['mm', 'cm', 'in'] as const).map((unit) => (
                    <option key={unit} value={unit}>
                      {t(`print.units.${unit}_long`)}
                    </option>
                  ))}
                </SelectFrame>
              </label>
              <div className="print-links">
                <button type="button" className="print-link" disabled={shownLayers.every((l) => options.layers[l])} onClick={() => change({ layers: Object.fromEntries(LAYERS.map((l) => [l, true])) as PrintOptions['layers'] })}>
                  {t('print.select_all')}
                </button>
                <button type="button" className="print-link" disabled={shownLayers.every((l) => !options.layers[l])} onClick={() => change({ layers: Object.fromEntries(LAYERS.map((l) => [l, false])) as PrintOptions['layers'] })}>
                  {t('print.select_none')}
                </button>
              </div>
            </Fieldset>
          </div>
          <div className="print-preview">
            {layout ? (
              <>
                <div className="print-summary" data-testid="print-summary">
                  {count === 1 ? t('print.summary', { count, scale }) : t('print.summary_other', { count, cols: layout.cols, rows: layout.rows, scale })}
                </div>
                <div className="print-grid" style={{ gridTemplateColumns: `repeat(${layout.cols}, minmax(0, 1fr))` }}>
                  {layout.tiles.map((tile, i) => (
                    <div
                      key={tile.label}
                      className="print-tile"
                      style={{ gridColumn: tile.col + 1, gridRow: tile.row + 1, aspectRatio: `${layout.usable.width + 1} / ${layout.usable.height + 1}` }}
                    >
                      <PrintSheet geometry={geometry} ends={ends} layout={layout} tile={tile} index={i} options={options} texts={texts} />
                    </div>
                  ))}
                  {skippedPlaces(layout).map((place) => (
                    <div
                      key={place.label}
                      className="print-tile print-tile--skipped"
                      data-testid="print-skipped"
                      title={t('print.skipped_sheet')}
                      style={{ gridColumn: place.col + 1, gridRow: place.row + 1, aspectRatio: `${layout.usable.width + 1} / ${layout.usable.height + 1}` }}
                    >
                      {place.label}
                    </div>
                  ))}
                </div>
                {multi && options.registrationMarks ? <div className="vli-hint">{t('print.assembly_hint')}</div> : null}
              </>
            ) : (
              <p className="vli-hint" data-testid="print-empty">
                {t('print.empty')}
              </p>
            )}
          </div>
        </div>
      </Modal>
      <PrintPortal>
        <style>{`@media print { @page { size: ${sheet.width}mm ${sheet.height}mm; margin: ${margin}mm; } }`}</style>
        <div className="print-pages" style={{ width: `${printable.width}mm` }}>
          {layout?.tiles.map((tile, i) => (
            <div key={tile.label} className="print-page" style={{ width: `${printable.width}mm`, breakAfter: i < layout.tiles.length - 1 ? 'page' : 'auto' }}>
              <PrintSheet geometry={geometry} ends={ends} layout={layout} tile={tile} index={i} options={options} texts={texts} print mmFactor={isMac() ? 0.9375 : 1} />
            </div>
          ))}
        </div>
      </PrintPortal>
    </>
  );
}
