// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import { layoutSheets, type Bounds } from './pagination';
import type { PrintGeometry, PrintTrack } from './printGeometry';
import { defaultOptions, type PrintOptions } from './printOptions';
import { PrintSheet, uprightAngle, type SheetTexts } from './PrintSheet';

afterEach(cleanup);

const texts: SheetTexts = {
  title: 'Harbour',
  date: '1/1/2027',
  scale: 'Scale 1:1',
  page: 'Sheet',
  coordinate: (x, y) => `(${x}; ${y})`,
  unit: 'mm',
  dcc: (a) => `DCC ${a}`,
  noAddress: 'no address',
  sensor: (id) => `S${id}`,
  grade: (g) => `${(g * 100).toFixed(1)} %`,
  altitude: (mm) => `${mm} mm`,
  scaleBar: (paper) => `${paper} mm`,
};

function straight(id: number, from: number, to: number, over: Partial<PrintTrack> = {}): PrintTrack {
  const paths = [[{ x: from, y: 0 }, { x: (from + to) / 2, y: 0 }, { x: to, y: 0 }]];
  return {
    id,
    reference: `R${id}`,
    isTurnout: false,
    gauge: 16.5,
    paths,
    ends: [
      { trackId: id, portId: 1, x: from, y: 0, angle: Math.PI, altitude: 0 },
      { trackId: id, portId: 2, x: to, y: 0, angle: 0, altitude: 0 },
    ],
    label: { x: (from + to) / 2, y: 0, angle: 0 },
    bounds: { minX: from, maxX: to, minY: 0, maxY: 0 },
    addresses: null,
    otherLevel: false,
    grade: 0,
    ...over,
  };
}

function geometryOf(tracks: PrintTrack[]): PrintGeometry {
  const bounds = tracks.reduce<Bounds | null>(
    (b, t) => (b ? { minX: Math.min(b.minX, t.bounds.minX), maxX: Math.max(b.maxX, t.bounds.maxX), minY: Math.min(b.minY, t.bounds.minY), maxY: Math.max(b.maxY, t.bounds.maxY) } : { ...t.bounds }),
    null,
  );
  return { tracks, blocks: [], sensors: [], baseboard: null, bounds };
}

function sheets(geometry: PrintGeometry, over: Partial<PrintOptions> = {}) {
  const options = { ...defaultOptions('fr-FR'), grid: 'none' as const, ...over };
  options.layers = { ...options.layers, coordinates: false, ...(over.layers ?? {}) };
  const layout = layoutSheets({
    bounds: geometry.bounds ?? { minX: 0, maxX: 1, minY: 0, maxY: 1 },
    paper: options.paper,
    orientation: options.orientation,
    mode: options.mode,
    cols: options.cols,
    rows: options.rows,
    overlap: options.overlap,
    footer: true,
    skipEmpty: options.skipEmptyPages,
    hasContent: (w) => geometry.tracks.some((t) => t.paths.some((p) => p.some((q) => q.x >= w.minX && q.x <= w.maxX && q.y >= w.minY && q.y <= w.maxY))),
  });
  const { container } = render(
    <>
      {layout.tiles.map((tile, i) => (
        <PrintSheet key={tile.label} geometry={geometry} ends={[]} layout={layout} tile={tile} index={i} options={options} texts={texts} />
      ))}
    </>,
  );
  const svgs = [...container.querySelectorAll('svg')];
  const count = (svg: Element | undefined, selector: string) => svg?.querySelectorAll(selector).length ?? -1;
  return { layout, svgs, count };
}

describe('a printed sheet', () => {
  it('on its own has no strips, crosses or neighbour names', () => {
    const { svgs, count } = sheets(geometryOf([straight(1, 0, 200)]));
    expect(svgs).toHaveLength(1);
    expect([count(svgs[0], '.overlap-strip'), count(svgs[0], '.registration-cross'), count(svgs[0], '.neighbour-label')]).toEqual([0, 0, 0]);
    expect([count(svgs[0], '.rail'), count(svgs[0], '.end-tick')]).toEqual([2, 2]);
  });

  it('at actual size across two sheets carries one strip, three crosses and the other sheet\'s name each', () => {
    const { svgs, count } = sheets(geometryOf([straight(1, 0, 400)]), { mode: 'actual' });
    expect(svgs.map((s) => s.getAttribute('data-label'))).toEqual(['A1', 'B1']);
    for (const svg of svgs) expect([count(svg, '.overlap-strip'), count(svg, '.registration-cross'), count(svg, '.neighbour-label')]).toEqual([1, 3, 1]);
    expect(svgs[0]?.querySelector('.neighbour-label')?.textContent).toBe('B1 →');
    expect(svgs[1]?.querySelector('.neighbour-label')?.textContent).toBe('← A1');
    expect(svgs[1]?.querySelector('.sheet-number')?.textContent).toBe('Sheet B1 (2/2)');
    expect(svgs[0]?.textContent).toContain('100 mm');
  });

  it('names no skipped neighbour, but keeps the strips facing it', () => {
    const geometry = geometryOf([straight(1, 0, 60), straight(2, 640, 700)]);
    const { layout, svgs, count } = sheets(geometry, { mode: 'actual' });
    expect(layout.tiles.map((t) => t.label)).toEqual(['A1', 'C1']);
    expect([count(svgs[0], '.overlap-strip'), count(svgs[0], '.registration-cross'), count(svgs[0], '.neighbour-label')]).toEqual([1, 3, 0]);
    expect([count(svgs[1], '.overlap-strip'), count(svgs[1], '.neighbour-label')]).toEqual([1, 0]);
  });

  it('draws a track whose gauge is under 0.3 mm of paper as one centre line', () => {
    const { svgs, count, layout } = sheets(geometryOf([straight(1, 0, 100000)]));
    expect(16.5 * layout.scale).toBeLessThan(0.3);
    expect([count(svgs[0], '.rail'), count(svgs[0], '.centre-line')]).toEqual([0, 1]);
  });

  it('circles a turnout at address 0 and warns even with the references and turnouts off', () => {
    const turnout = straight(7, 0, 200, { isTurnout: true, addresses: [0] });
    const { svgs, count } = sheets(geometryOf([turnout]), { layers: { ...defaultOptions('fr').layers, references: false, turnouts: false, coordinates: false } });
    expect(count(svgs[0], '.missing-address')).toBe(1);
    expect(svgs[0]?.querySelector('.track-label')?.textContent).toBe('⚠ no address');
  });

  it('draws the tracks of other levels dashed and unlabelled', () => {
    const { svgs, count } = sheets(geometryOf([straight(1, 0, 200), straight(2, 0, 200, { otherLevel: true })]));
    expect([count(svgs[0], '.other-level'), count(svgs[0], '.track-label'), count(svgs[0], '.end-tick')]).toEqual([1, 1, 2]);
  });

  it('marks every end with a dot, and names all but the one at the lower-left corner', () => {
    const geometry = geometryOf([straight(1, 0, 200)]);
    const ends = geometry.tracks[0]?.ends.map((e) => ({ ...e, cx: e.x, cy: e.y })) ?? [];
    const options = { ...defaultOptions('fr'), grid: 'none' as const };
    const layout = layoutSheets({ bounds: geometry.bounds!, paper: 'A4', orientation: 'landscape', mode: 'actual', cols: 1, rows: 1, overlap: 0, footer: true, skipEmpty: true, hasContent: () => true });
    const tile = layout.tiles[0]!;
    const { container } = render(<PrintSheet geometry={geometry} ends={ends} layout={layout} tile={tile} index={0} options={options} texts={texts} />);
    expect([container.querySelectorAll('.end-dot').length, container.querySelectorAll('.coordinate').length, container.querySelectorAll('.origin-axes').length]).toEqual([2, 1, 1]);
    expect(container.querySelector('.coordinate')?.textContent).toBe('(200; 0)');
  });

  it('writes the grade of a sloping track and the height of its ends, none for a flat one', () => {
    const slope = straight(1, 0, 200, { grade: 0.025 });
    slope.ends = slope.ends.map((e, i) => ({ ...e, altitude: i * 5 }));
    const { svgs, count } = sheets(geometryOf([slope, straight(2, 0, 200, { grade: 0.00005 })]));
    expect([count(svgs[0], '.grade'), count(svgs[0], '.altitude')]).toEqual([1, 2]);
    expect(svgs[0]?.querySelector('.grade')?.textContent).toBe('2.5 %');
  });

  it.each([
    [true, [1, 1, 1, 1, 1]],
    [false, [0, 0, 0, 0, 0]],
  ])('with blocks and sensors shown: %s, draws zones, limits, names, segments and sensor texts %j', (on, counts) => {
    const geometry = geometryOf([straight(1, 0, 200)]);
    const line = geometry.tracks[0]?.paths[0] ?? [];
    geometry.blocks = [{ id: 1, text: 'Quay', gauge: 16.5, label: { x: 100, y: 0, angle: 0 }, paths: [line], limits: [{ x: 0, y: 0, angle: Math.PI }] }];
    geometry.sensors = [{ id: 4, segments: [line], gauge: 16.5, address: { type: 'S88', module: 2, port: 5 }, label: { x: 100, y: 0 } }];
    const { svgs, count } = sheets(geometry, { layers: { ...defaultOptions('fr').layers, coordinates: false, blocks: on, sensors: on } });
    expect(['.block-zone', '.block-limit', '.block-name', '.sensor-segment', '.sensor-label'].map((c) => count(svgs[0], c))).toEqual(counts);
    if (on) expect(svgs[0]?.querySelector('.sensor-label')?.textContent).toBe('S4 · S88 2.5');
  });

  it.each([
    [0, 0],
    [Math.PI, 0],
    [Math.PI / 2, Math.PI / 2],
    [-Math.PI / 2, Math.PI / 2],
    [(3 * Math.PI) / 4, -Math.PI / 4],
  ])('reads the direction %d upright as %d', (angle, upright) => {
    expect(uprightAngle(angle)).toBeCloseTo(upright, 9);
  });
});
