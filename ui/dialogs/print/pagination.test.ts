import { describe, expect, it } from 'vitest';

import { bestOrientation, formatCoordinate, gridLabelStep, layoutSheets, scaleText, sheetHasContent, skippedPlaces, tileLabel, type Bounds, type SheetRequest } from './pagination';
import { buildPrintGeometry, printEndpoints, sensorAddressText } from './printGeometry';
import { defaultPaper, loadPrintOptions, pageSetup, sanitizeOptions } from './printOptions';

const box = (width: number, height: number): Bounds => ({ minX: 0, maxX: width, minY: 0, maxY: height });

function request(over: Partial<SheetRequest>): SheetRequest {
  return {
    bounds: box(400, 100),
    paper: 'A4',
    orientation: 'landscape',
    mode: 'fit',
    cols: 1,
    rows: 1,
    overlap: 10,
    footer: true,
    skipEmpty: true,
    hasContent: () => true,
    ...over,
  };
}

describe('laying out the sheets', () => {
  // A4 landscape: 297 × 210, usable 275 × 188, frame 275 × 179 with the footer.
  it.each([
    ['one sheet fitted has no overlap', { overlap: 20 }, { cols: 1, rows: 1, overlap: 0, scale: (275 - 16) / 400 }],
    ['two sheets across fitted', { cols: 2 }, { cols: 2, rows: 1, overlap: 10, scale: (550 - 10 - 16) / 400 }],
    ['the overlap is at most a third of the frame', { cols: 2, rows: 2, overlap: 80 }, { cols: 2, rows: 2, overlap: 179 / 3 }],
    ['actual size, 400 mm on A4 landscape', { mode: 'actual' }, { cols: 2, rows: 1, overlap: 10, scale: 1 }],
    ['actual size on one sheet drops the overlap', { mode: 'actual', bounds: box(100, 50) }, { cols: 1, rows: 1, overlap: 0, scale: 1 }],
    ['actual size without a footer has the taller frame', { mode: 'actual', bounds: box(100, 170), footer: false }, { cols: 1, rows: 1 }],
    ['actual size, 170 mm high with a footer', { mode: 'actual', bounds: box(100, 170) }, { cols: 1, rows: 2 }],
    ['a point-sized layout counts as 1 mm', { bounds: box(0, 0) }, { scale: 163 }],
  ])('%s', (_name, over, expected) => {
    const layout = layoutSheets(request(over));
    for (const [key, value] of Object.entries(expected)) expect(layout[key as 'scale']).toBeCloseTo(value as number, 6);
  });

  it('centres the block of tiles on the layout, row by row from the top', () => {
    const layout = layoutSheets(request({ mode: 'actual' }));
    expect(layout.tiles.map((t) => t.label)).toEqual(['A1', 'B1']);
    const [a, b] = layout.tiles;
    expect(a?.window).toEqual({ minX: -70, maxX: 205, minY: -39.5, maxY: 139.5 });
    expect(b?.window.minX).toBeCloseTo(195, 9);
    expect(b && a ? a.window.maxX - b.window.minX : 0).toBeCloseTo(10, 9);
    expect(layout.sheet).toEqual({ width: 297, height: 210 });
    expect(layout.frame).toEqual({ width: 275, height: 179 });
  });

  it('skips empty sheets only when there is more than one, and keeps the labels of the others', () => {
    const three = request({ mode: 'actual', bounds: box(700, 100), hasContent: (w) => w.minX < 100 || w.maxX > 600 });
    expect(layoutSheets(three).tiles.map((t) => [t.label, t.col])).toEqual([
      ['A1', 0],
      ['C1', 2],
    ]);
    expect(layoutSheets({ ...three, skipEmpty: false }).tiles).toHaveLength(3);
    expect(layoutSheets(request({ hasContent: () => false })).tiles).toHaveLength(1);
  });

  it.each([
    ['the middle sheet of a row', 3, 1, ['A1', 'C1'], ['B1']],
    ['a whole row, which keeps its height in the preview', 2, 3, ['A1', 'B1', 'A3', 'B3'], ['A2', 'B2']],
    ['nothing when every sheet is printed', 2, 2, ['A1', 'B1', 'A2', 'B2'], []],
  ])('keeps the places of skipped sheets: %s', (_, cols, rows, printed, skipped) => {
    const tiles = printed.map((label) => ({ col: label.charCodeAt(0) - 65, row: Number(label.slice(1)) - 1, label, window: { minX: 0, maxX: 1, minY: 0, maxY: 1 } }));
    expect(skippedPlaces({ cols, rows, tiles }).map((p) => [p.label, p.col, p.row])).toEqual(skipped.map((l) => [l, l.charCodeAt(0) - 65, Number(l.slice(1)) - 1]));
  });

  it.each([
    [box(400, 100), 'landscape'],
    [box(100, 400), 'portrait'],
  ])('the better orientation for %j is %s', (bounds, orientation) => {
    expect(bestOrientation(bounds, 'A4', 1, 1, 10, true)).toBe(orientation);
  });

  it.each([
    [0, 0, 'A1'],
    [25, 0, 'Z1'],
    [26, 2, 'AA3'],
    [27, 0, 'AB1'],
    [701, 0, 'ZZ1'],
  ])('column %d row %d is %s', (col, row, label) => {
    expect(tileLabel(col, row)).toBe(label);
  });

  it('finds content by a point inside, not by the box alone', () => {
    const diagonal = { bounds: box(100, 100), paths: [[{ x: 0, y: 0 }, { x: 100, y: 100 }]] };
    expect(sheetHasContent({ minX: 90, maxX: 200, minY: 90, maxY: 200 }, [diagonal])).toBe(true);
    expect(sheetHasContent({ minX: 80, maxX: 200, minY: -50, maxY: 20 }, [diagonal])).toBe(false);
  });
});

describe('texts of the plan', () => {
  it.each([
    [1, 'en', '1:1'],
    [1 / 1.004, 'en', '1:1'],
    [0.4, 'en', '1:2.5'],
    [0.4, 'fr', '1:2,5'],
    [1 / 12.34, 'en', '1:12'],
    [1 / 1234, 'en', '1:1,234'],
  ])('scale %d in %s reads %s', (scale, language, text) => {
    expect(scaleText(scale, language)).toBe(text);
  });

  it.each([
    [0.3, 'mm', '0'],
    [-0.2, 'mm', '0'],
    [1234.4, 'mm', '1234'],
    [15, 'cm', '1.5'],
    [25.4, 'in', '1.00'],
    [-0.001, 'in', '0'],
  ] as const)('%d mm in %s is %s', (value, unit, text) => {
    expect(formatCoordinate(value, unit)).toBe(text);
  });

  it.each([
    [100, 1, 1],
    [100, 0.05, 5],
    [10, 0.05, 50],
    [25.4, 0.5, 1],
  ])('grid lines %d mm apart at scale %d are labelled every %d', (spacing, scale, step) => {
    expect(gridLabelStep(spacing, scale)).toBe(step);
  });
});

describe('the options', () => {
  it.each([
    ['en-US', 'Letter'],
    ['en', 'A4'],
    ['fr-FR', 'A4'],
    ['es_mx', 'Letter'],
    ['zh-Hant-TW', 'A4'],
    ['en-Latn-CA', 'Letter'],
  ])('%s defaults to %s', (tag, paper) => {
    expect(defaultPaper(tag)).toBe(paper);
  });

  it('takes the default for each member that is not valid', () => {
    const options = sanitizeOptions({ cols: 9, rows: 2.6, overlap: 80, paper: 'B5', grid: 'fine', layers: { grades: false, blocks: 'no' } }, 'en-US');
    expect(options).toMatchObject({ cols: 6, rows: 3, overlap: 10, paper: 'Letter', coordinateUnit: 'in', grid: 'fine' });
    expect(options.layers.grades).toBe(false);
    expect(options.layers.blocks).toBe(true);
    expect(sanitizeOptions(null, 'fr-FR')).toMatchObject({ paper: 'A4', coordinateUnit: 'mm', orientation: 'landscape', mode: 'fit' });
  });

  it('reads unreadable saved options as the defaults', () => {
    const store = { getItem: () => '{not json', setItem: () => undefined } as unknown as Storage;
    const quiet = console.error;
    console.error = () => undefined;
    try {
      expect(loadPrintOptions('fr', store).paper).toBe('A4');
    } finally {
      console.error = quiet;
    }
  });

  it('hands the engine the PWG name and the paper by its short side first', () => {
    expect(pageSetup('Tabloid', 'landscape')).toEqual({ paper: 'na-ledger', width_mm: 279.4, height_mm: 431.8, landscape: true, margin_mm: 10 });
  });
});

describe('the drawing model', () => {
  // A straight piece of 100 mm, from port 1 at the origin to port 2.
  const catalogue = {
    definitions: { 5: { id: 5, reference: 'S100', scale: 'HO', track_type: 'Fixed', ports: [1, 2], paths: [0] } },
    paths: { '5_0': { id: 0, from_port: 1, to_port: 2, length: 100 } },
    ports: { 1: { position: { x: 0, y: 0 }, rotation: 180 }, 2: { position: { x: 100, y: 0 }, rotation: 0 } },
  };
  const raised = { id: 1, definition: 5, position: { x: 0, y: 0 }, rotation: 0, port_altitudes: { 1: 50, 2: 60 } };
  const input = { catalogue, actuators: [], projectScale: null, otherLevels: 'dim' as const, baseboard: null };

  it('keeps a track on the level when the level is within half a millimetre of its altitudes', () => {
    const on = buildPrintGeometry({ ...input, tracks: [raised], level: { altitude: 60.4 } });
    expect(on.tracks[0]).toMatchObject({ otherLevel: false, gauge: 16.5, reference: 'S100', addresses: null });
    expect(on.bounds?.maxX).toBeCloseTo(100, 6);
    expect(buildPrintGeometry({ ...input, tracks: [raised], level: { altitude: 49 } }).tracks[0]?.otherLevel).toBe(true);
  });

  it('leaves no bounds, and so no sheets, when every track is on another level and hidden', () => {
    expect(buildPrintGeometry({ ...input, otherLevels: 'hide', tracks: [raised], level: { altitude: 0 } }).bounds).toBeNull();
  });

  it('lists each end once, measured from the lower-left corner', () => {
    const next = { ...raised, id: 2, position: { x: 100, y: 0 } };
    const ends = printEndpoints(buildPrintGeometry({ ...input, tracks: [raised, next], level: null }));
    expect(ends.map((e) => Math.round(e.cx))).toEqual([0, 100, 200]);
  });

  it('cuts blocks and sensors from the tracks on the level only', () => {
    const other = { ...raised, id: 2, position: { x: 100, y: 0 }, port_altitudes: { 1: 0, 2: 0 } };
    const geometry = buildPrintGeometry({
      ...input,
      tracks: [raised, other],
      level: { altitude: 55 },
      blocks: [
        { id: 1, name: 'Quay', from: { track: 1, port: 1 }, to: { track: 2, port: 2 } },
        { id: 2, name: 'Yard', from: { track: 2, port: 1 }, to: { track: 2, port: 2 } },
      ],
      trackToBlock: { 1: 1, 2: 1 },
      sensors: [
        { id: 4, address: { type: 'S88', module: 2, port: 5 } },
        { id: 5, address: null },
      ],
      sensorSegments: { 4: [[1, 0, 80, 20]], 5: [[2, 0, 0, 50]] },
    });
    expect(geometry.blocks.map((b) => [b.text, b.paths.length, b.limits.length])).toEqual([['Quay', 1, 1]]);
    expect(geometry.sensors.map((s) => s.id)).toEqual([4]);
    const segment = geometry.sensors[0]?.segments[0] ?? [];
    expect(segment[0]?.x).toBeCloseTo(20, 6);
    expect(segment[segment.length - 1]?.x).toBeCloseTo(80, 6);
  });

  it.each([
    [{ type: 'RBus', address: 3, input: 7 }, 'R-Bus 3.7'],
    [{ type: 'S88', module: 2, port: 5 }, 'S88 2.5'],
    [{ type: 'RS', module: 1, input: 8 }, 'RS 1.8'],
    [{ type: 'Wio', node: 12, pin: 0 }, 'WIO 12.0'],
    [null, null],
  ])('the sensor address %j reads %j', (address, text) => {
    expect(sensorAddressText(address)).toBe(text);
  });
});
