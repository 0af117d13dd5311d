// One printed sheet as an SVG image whose lengths are paper millimetres: its part of the plan,
// the assembly aids along the edges it shares with its neighbours, and the footer.
import type { ReactNode } from 'react';

import type { Bounds, PrintLayout, Tile } from './pagination';
import { formatCoordinate, gridLabelStep, gridSpacing } from './pagination';
import { sensorAddressText, type Point, type PrintGeometry, type PrintTrack, type TrackEnd } from './printGeometry';
import type { PrintOptions } from './printOptions';

export const COLORS = {
  rail: '#1f2937',
  block: '#1d4ed8',
  sensor: '#ea580c',
  tick: '#111827',
  label: '#4b5563',
  coordinates: '#b91c1c',
  gridLine: '#c4c9d1',
  gridText: '#9aa1ab',
  cross: '#111827',
  strip: 'rgba(0, 0, 0, 0.06)',
  frame: '#9ca3af',
  baseboard: '#78716c',
  footer: '#374151',
  missing: '#c026d3',
  otherLevel: '#9ca3af',
  grade: '#047857',
};
export const FONT = "-apple-system, 'Segoe UI', Roboto, Helvetica, Arial, sans-serif";
const BLEED = 0.5;
const NEAR = 20;

export interface SheetTexts {
  title: string;
  date: string;
  scale: string;
  page: string;
  coordinate: (x: string, y: string) => string;
  unit: string;
  dcc: (addresses: string) => string;
  noAddress: string;
  sensor: (id: number) => string;
  grade: (grade: number) => string;
  altitude: (mm: number) => string;
  scaleBar: (paper: number, world: number) => string;
}

export interface SheetProps {
  geometry: PrintGeometry;
  ends: (TrackEnd & { cx: number; cy: number })[];
  layout: PrintLayout;
  tile: Tile;
  index: number;
  options: PrintOptions;
  texts: SheetTexts;
  /** Printed at its size in millimetres; in the preview it fills its box. */
  print?: boolean;
  mmFactor?: number;
}

function near(window: Bounds, box: Bounds, margin: number): boolean {
  return box.maxX >= window.minX - margin && box.minX <= window.maxX + margin && box.maxY >= window.minY - margin && box.minY <= window.maxY + margin;
}

/** A direction turned so that its letters never read upside down: into (−90°, 90°]. */
export function uprightAngle(angle: number): number {
  let a = Math.atan2(Math.sin(angle), Math.cos(angle));
  if (a > Math.PI / 2 + 1e-9) a -= Math.PI;
  else if (a <= -Math.PI / 2 + 1e-9) a += Math.PI;
  return a;
}

function offsetLine(points: Point[], d: number): Point[] {
  return points.map((p, i) => {
    const a = points[Math.max(0, i - 1)] ?? p;
    const b = points[Math.min(points.length - 1, i + 1)] ?? p;
    const len = Math.hypot(b.x - a.x, b.y - a.y) || 1;
    return { x: p.x - ((b.y - a.y) / len) * d, y: p.y + ((b.x - a.x) / len) * d };
  });
}

export function PrintSheet({ geometry, ends, layout, tile, index, options, texts, print, mmFactor = 1 }: SheetProps) {
  const s = layout.scale;
  const u = 1 / s;
  const win = tile.window;
  const width = layout.usable.width + 2 * BLEED;
  const height = layout.usable.height + 2 * BLEED;
  const frame = layout.frame;
  const paper = (p: Point) => ({ x: BLEED + (p.x - win.minX) * s, y: BLEED + (win.maxY - p.y) * s });
  const points = (line: Point[]) =>
    line
      .map(paper)
      .map((p) => `${p.x.toFixed(3)},${p.y.toFixed(3)}`)
      .join(' ');
  const layers = options.layers;
  const marks = options.registrationMarks && layout.gridCount > 1;
  const printed = new Set(layout.tiles.map((t) => `${t.col},${t.row}`));
  const neighbour = (col: number, row: number) => (printed.has(`${col},${row}`) ? layout.tiles.find((t) => t.col === col && t.row === row) : undefined);
  const tracks = geometry.tracks.filter((t) => near(win, t.bounds, NEAR * u));
  // The preview and the printed pages are in the same document: each needs its own clip.
  const clipId = `sheet-clip-${print ? 'page' : 'preview'}-${index}`;
  const ov = layout.overlap;

  const strips: ReactNode[] = [];
  if (marks && ov > 0) {
    const sides = [
      { on: tile.col > 0, rect: { x: BLEED, y: BLEED, w: ov, h: frame.height }, vertical: true, n: neighbour(tile.col - 1, tile.row), text: (l: string) => `← ${l}`, anchor: 'start' as const, at: { x: BLEED + ov + 1.5, y: BLEED + frame.height / 2 } },
      { on: tile.col < layout.cols - 1, rect: { x: BLEED + frame.width - ov, y: BLEED, w: ov, h: frame.height }, vertical: true, n: neighbour(tile.col + 1, tile.row), text: (l: string) => `${l} →`, anchor: 'end' as const, at: { x: BLEED + frame.width - ov - 1.5, y: BLEED + frame.height / 2 } },
      { on: tile.row > 0, rect: { x: BLEED, y: BLEED, w: frame.width, h: ov }, vertical: false, n: neighbour(tile.col, tile.row - 1), text: (l: string) => `↑ ${l}`, anchor: 'middle' as const, at: { x: BLEED + frame.width / 2, y: BLEED + ov + 2.5 } },
      { on: tile.row < layout.rows - 1, rect: { x: BLEED, y: BLEED + frame.height - ov, w: frame.width, h: ov }, vertical: false, n: neighbour(tile.col, tile.row + 1), text: (l: string) => `↓ ${l}`, anchor: 'middle' as const, at: { x: BLEED + frame.width / 2, y: BLEED + frame.height - ov - 2.5 } },
    ];
    sides.forEach((side, i) => {
      if (!side.on) return;
      const r = side.rect;
      strips.push(<rect key={`strip${i}`} className="overlap-strip" x={r.x} y={r.y} width={r.w} height={r.h} fill={COLORS.strip} />);
      for (const f of [1 / 6, 1 / 2, 5 / 6]) {
        const cx = side.vertical ? r.x + r.w / 2 : r.x + r.w * f;
        const cy = side.vertical ? r.y + r.h * f : r.y + r.h / 2;
        strips.push(
          <g key={`cross${i}-${f}`} className="registration-cross" stroke={COLORS.cross} strokeWidth={0.2} fill="none">
            <line x1={cx - 3} y1={cy} x2={cx + 3} y2={cy} />
            <line x1={cx} y1={cy - 3} x2={cx} y2={cy + 3} />
            <circle cx={cx} cy={cy} r={1.5} />
          </g>,
        );
      }
      if (side.n) {
        strips.push(
          <text key={`name${i}`} className="neighbour-label" x={side.at.x} y={side.at.y} fontSize={2.4} fontWeight={600} fill={COLORS.gridText} textAnchor={side.anchor} dominantBaseline="middle">
            {side.text(side.n.label)}
          </text>,
        );
      }
    });
  }

  const grid: ReactNode[] = [];
  if (options.grid !== 'none' && geometry.bounds) {
    const spacing = gridSpacing(options.grid, options.coordinateUnit);
    const labelStep = gridLabelStep(spacing, s);
    const origin = { x: geometry.bounds.minX, y: geometry.bounds.minY };
    const lines = (min: number, max: number, o: number) => {
      const out: number[] = [];
      for (let k = Math.ceil((min - o) / spacing); o + k * spacing <= max; k++) out.push(k);
      return out;
    };
    for (const k of lines(win.minX, win.maxX, origin.x)) {
      const x = paper({ x: origin.x + k * spacing, y: 0 }).x;
      const strong = options.grid === 'fine' && k % 10 === 0;
      grid.push(<line key={`gx${k}`} className="grid-line" x1={x} y1={BLEED} x2={x} y2={BLEED + frame.height} stroke={COLORS.gridLine} strokeWidth={strong ? 0.2 : 0.08} />);
      if (k % labelStep === 0)
        grid.push(
          <text key={`gxt${k}`} x={x + 0.8} y={BLEED + 3.2} fontSize={1.8} fill={COLORS.gridText}>
            {formatCoordinate(k * spacing, options.coordinateUnit, 0)}
          </text>,
        );
    }
    for (const k of lines(win.minY, win.maxY, origin.y)) {
      const y = paper({ x: 0, y: origin.y + k * spacing }).y;
      const strong = options.grid === 'fine' && k % 10 === 0;
      grid.push(<line key={`gy${k}`} className="grid-line" x1={BLEED} y1={y} x2={BLEED + frame.width} y2={y} stroke={COLORS.gridLine} strokeWidth={strong ? 0.2 : 0.08} />);
      if (k % labelStep === 0)
        grid.push(
          <text key={`gyt${k}`} x={BLEED + 0.8} y={y - 0.8} fontSize={1.8} fill={COLORS.gridText}>
            {formatCoordinate(k * spacing, options.coordinateUnit, 0)}
          </text>,
        );
    }
  }

  const drawTrack = (track: PrintTrack) => {
    if (track.otherLevel) {
      return track.paths.map((line, i) => (
        <polyline key={`o${track.id}-${i}`} className="other-level" points={points(line)} fill="none" stroke={COLORS.otherLevel} strokeWidth={0.3} strokeDasharray="1.5 1" />
      ));
    }
    const half = track.gauge / 2;
    const body =
      track.gauge * s >= 0.3
        ? track.paths.flatMap((line, i) => [
            <polyline key={`r${track.id}-${i}a`} className="rail" points={points(offsetLine(line, half))} fill="none" stroke={COLORS.rail} strokeWidth={0.25} />,
            <polyline key={`r${track.id}-${i}b`} className="rail" points={points(offsetLine(line, -half))} fill="none" stroke={COLORS.rail} strokeWidth={0.25} />,
          ])
        : track.paths.map((line, i) => <polyline key={`c${track.id}-${i}`} className="centre-line" points={points(line)} fill="none" stroke={COLORS.rail} strokeWidth={0.35} strokeLinecap="round" />);
    const ticks = track.ends.map((end) => {
      const l = half + 1.2 * u;
      const nx = -Math.sin(end.angle) * l;
      const ny = Math.cos(end.angle) * l;
      const a = paper({ x: end.x + nx, y: end.y + ny });
      const b = paper({ x: end.x - nx, y: end.y - ny });
      return <line key={`t${track.id}-${end.portId}`} className="end-tick" x1={a.x} y1={a.y} x2={b.x} y2={b.y} stroke={COLORS.tick} strokeWidth={0.3} />;
    });
    return [...body, ...ticks];
  };

  const labels: ReactNode[] = [];
  for (const track of tracks) {
    if (track.otherLevel || !track.label) continue;
    const parts: string[] = [];
    if (layers.turnouts && track.isTurnout) parts.push(`#${track.id}`);
    if (layers.references && track.reference) parts.push(track.reference);
    const valid = (track.addresses ?? []).filter((a) => a > 0);
    if (layers.addresses && valid.length > 0) parts.push(texts.dcc(valid.join('/')));
    const missing = layers.addresses && track.addresses !== null && (track.addresses.length === 0 || track.addresses.some((a) => a <= 0));
    if (parts.length === 0 && !missing) continue;
    const angle = uprightAngle(track.label.angle);
    const side = (track.gauge / 2) * s + (missing ? 3.6 : 1);
    const at = paper(track.label);
    // Paper y runs down: the turned direction's left normal is (−sin, −cos) there.
    const x = at.x - Math.sin(angle) * side;
    const y = at.y - Math.cos(angle) * side;
    const deg = (-angle * 180) / Math.PI;
    if (missing) labels.push(<circle key={`m${track.id}`} className="missing-address" cx={at.x} cy={at.y} r={(track.gauge / 2) * s + 3} fill="none" stroke={COLORS.missing} strokeWidth={0.5} />);
    labels.push(
      <text key={`l${track.id}`} className="track-label" x={x} y={y} fontSize={1.9} fill={COLORS.label} textAnchor="middle" transform={`rotate(${deg.toFixed(2)} ${x.toFixed(3)} ${y.toFixed(3)})`}>
        {parts.join(' · ')}
        {missing ? (
          <tspan fill={COLORS.missing} fontWeight={700}>
            {parts.length ? ' · ' : ''}⚠ {texts.noAddress}
          </tspan>
        ) : null}
      </text>,
    );
  }

  const grades: ReactNode[] = [];
  if (layers.grades) {
    for (const track of tracks) {
      if (track.otherLevel || !track.label || track.grade < 0.0001) continue;
      const angle = uprightAngle(track.label.angle);
      const side = (track.gauge / 2) * s + 1;
      const at = paper(track.label);
      const x = at.x + Math.sin(angle) * side;
      const y = at.y + Math.cos(angle) * side;
      grades.push(
        <text key={`g${track.id}`} className="grade" x={x} y={y} fontSize={1.9} fontWeight={600} fill={COLORS.grade} textAnchor="middle" dominantBaseline="hanging" transform={`rotate(${((-angle * 180) / Math.PI).toFixed(2)} ${x.toFixed(3)} ${y.toFixed(3)})`}>
          {texts.grade(track.grade)}
        </text>,
      );
      for (const end of track.ends) {
        const p = paper(end);
        grades.push(
          <text key={`h${track.id}-${end.portId}`} className="altitude" x={p.x + 1} y={p.y + 2.6} fontSize={1.6} fill={COLORS.grade} stroke="#fff" strokeWidth={0.4} paintOrder="stroke">
            {texts.altitude(end.altitude)}
          </text>,
        );
      }
    }
  }

  const coordinates: ReactNode[] = [];
  if (layers.coordinates && geometry.bounds) {
    const b = geometry.bounds;
    const centre = { x: (b.minX + b.maxX) / 2, y: (b.minY + b.maxY) / 2 };
    for (const end of ends) {
      if (!near(win, { minX: end.x, maxX: end.x, minY: end.y, maxY: end.y }, NEAR * u)) continue;
      const p = paper(end);
      coordinates.push(<circle key={`d${end.trackId}-${end.portId}`} className="end-dot" cx={p.x} cy={p.y} r={0.45} fill={COLORS.coordinates} />);
      if (Math.hypot(end.cx, end.cy) < 0.5) continue;
      let n = { x: -Math.sin(end.angle), y: Math.cos(end.angle) };
      const toCentre = { x: centre.x - end.x, y: centre.y - end.y };
      const side = toCentre.x * n.x + toCentre.y * n.y;
      const offLine = Math.abs(-toCentre.x * Math.sin(end.angle) + toCentre.y * Math.cos(end.angle)) > 1;
      if (offLine ? side < 0 : n.y < -1e-6 || (Math.abs(n.y) <= 1e-6 && n.x < 0)) n = { x: -n.x, y: -n.y };
      const gauge = tracks.find((t) => t.id === end.trackId)?.gauge ?? 9;
      const lead0 = 0.8;
      const lead1 = (gauge / 2) * s + 2.4;
      const at = (d: number) => ({ x: p.x + n.x * d, y: p.y - n.y * d });
      const a = at(lead0);
      const c = at(lead1);
      const tpos = at((gauge / 2) * s + 3);
      const anchor = n.x > 0.5 ? 'start' : n.x < -0.5 ? 'end' : 'middle';
      coordinates.push(<line key={`ll${end.trackId}-${end.portId}`} x1={a.x} y1={a.y} x2={c.x} y2={c.y} stroke={COLORS.coordinates} strokeWidth={0.12} />);
      coordinates.push(
        <text key={`ct${end.trackId}-${end.portId}`} className="coordinate" x={tpos.x} y={tpos.y} fontSize={1.8} fill={COLORS.coordinates} textAnchor={anchor} dominantBaseline={Math.abs(n.x) > 0.5 ? 'middle' : n.y > 0 ? 'auto' : 'hanging'}>
          {texts.coordinate(formatCoordinate(end.cx, options.coordinateUnit), formatCoordinate(end.cy, options.coordinateUnit))}
        </text>,
      );
    }
  }

  const nearLine = (line: Point[]) => line.some((p) => p.x >= win.minX - NEAR * u && p.x <= win.maxX + NEAR * u && p.y >= win.minY - NEAR * u && p.y <= win.maxY + NEAR * u);
  const blocks = layers.blocks ? geometry.blocks : [];
  const zones = blocks.flatMap((block) =>
    block.paths.filter(nearLine).map((line, i) => (
      <polyline key={`z${block.id}-${i}`} className="block-zone" points={points(line)} fill="none" stroke={COLORS.block} strokeWidth={2 * ((block.gauge / 2) * s + 2)} strokeOpacity={0.15} strokeLinecap="butt" />
    )),
  );
  const limits = blocks.flatMap((block) =>
    block.limits.map((limit, i) => {
      const l = block.gauge / 2 + 3 * u;
      const a = paper({ x: limit.x - Math.sin(limit.angle) * l, y: limit.y + Math.cos(limit.angle) * l });
      const b = paper({ x: limit.x + Math.sin(limit.angle) * l, y: limit.y - Math.cos(limit.angle) * l });
      return <line key={`bl${block.id}-${i}`} className="block-limit" x1={a.x} y1={a.y} x2={b.x} y2={b.y} stroke={COLORS.block} strokeWidth={0.5} />;
    }),
  );
  const blockNames = blocks.flatMap((block) => {
    if (!block.label || !block.text) return [];
    const angle = uprightAngle(block.label.angle);
    const side = (block.gauge / 2) * s + 2.5;
    const at = paper(block.label);
    const x = at.x + Math.sin(angle) * side;
    const y = at.y + Math.cos(angle) * side;
    return [
      <text key={`bn${block.id}`} className="block-name" x={x} y={y} fontSize={2.4} fontWeight={700} fill={COLORS.block} textAnchor="middle" dominantBaseline="hanging" transform={`rotate(${((-angle * 180) / Math.PI).toFixed(2)} ${x.toFixed(3)} ${y.toFixed(3)})`}>
        {block.text}
      </text>,
    ];
  });
  const sensors = layers.sensors ? geometry.sensors : [];
  const sensorMarks = sensors.flatMap((sensor) =>
    sensor.segments.filter(nearLine).map((line, i) => (
      <polyline key={`s${sensor.id}-${i}`} className="sensor-segment" points={points(line)} fill="none" stroke={COLORS.sensor} strokeWidth={sensor.gauge * s + 1.6} strokeOpacity={0.45} strokeLinecap="butt" />
    )),
  );
  const sensorTexts = sensors.map((sensor) => {
    const at = paper(sensor.label);
    const address = layers.addresses ? sensorAddressText(sensor.address) : null;
    return (
      <text key={`st${sensor.id}`} className="sensor-label" x={at.x + 1.5} y={at.y - 1.5} fontSize={1.8} fontWeight={600} fill={COLORS.sensor} stroke="#fff" strokeWidth={0.5} paintOrder="stroke">
        {texts.sensor(sensor.id)}
        {address ? <tspan fontWeight={400}>{` · ${address}`}</tspan> : null}
      </text>
    );
  });

  if (layers.coordinates && geometry.bounds) {
    // The origin the coordinates count from: two arrows along x and y, named with the unit.
    const o = paper({ x: geometry.bounds.minX, y: geometry.bounds.minY });
    const arrow = (dx: number, dy: number) => {
      const tip = { x: o.x + dx * 15, y: o.y + dy * 15 };
      const back = { x: tip.x - dx * 2, y: tip.y - dy * 2 };
      return `${tip.x},${tip.y} ${back.x - dy * 1},${back.y + dx * 1} ${back.x + dy * 1},${back.y - dx * 1}`;
    };
    coordinates.push(
      <g key="origin" className="origin-axes" stroke={COLORS.coordinates} strokeWidth={0.25} fill={COLORS.coordinates}>
        <line x1={o.x} y1={o.y} x2={o.x + 13} y2={o.y} />
        <line x1={o.x} y1={o.y} x2={o.x} y2={o.y - 13} />
        <polygon points={arrow(1, 0)} stroke="none" />
        <polygon points={arrow(0, -1)} stroke="none" />
        <text x={o.x + 16} y={o.y} fontSize={2} fontWeight={700} stroke="none" dominantBaseline="middle">{`X (${texts.unit})`}</text>
        <text x={o.x} y={o.y - 16} fontSize={2} fontWeight={700} stroke="none" textAnchor="middle">{`Y (${texts.unit})`}</text>
        <text x={o.x - 0.8} y={o.y + 2.4} fontSize={2} stroke="none" textAnchor="end">
          0
        </text>
      </g>,
    );
  }

  const footerShown = layers.titleBlock || options.mode === 'actual' || layout.gridCount > 1;
  const footer: ReactNode[] = [];
  if (footerShown) {
    const base = BLEED + frame.height + 5.5;
    const barLength = layout.usable.width >= 170 ? 100 : 50;
    const barRight = BLEED + frame.width;
    if (layers.titleBlock) {
      footer.push(
        <text key="title" x={BLEED} y={base} fontSize={2.6} fill={COLORS.footer}>
          <tspan fontWeight={700}>{texts.title}</tspan>
          {`  ·  ${texts.date}  ·  ${texts.scale}`}
        </text>,
      );
      const top = BLEED + frame.height;
      const ticks: ReactNode[] = [];
      for (let k = 0; k <= barLength / 10; k++) {
        const x = barRight - barLength + k * 10;
        ticks.push(<line key={k} x1={x} y1={top + 2.2} x2={x} y2={top + (k % 5 === 0 ? 4.6 : 3.6)} stroke={COLORS.footer} strokeWidth={0.2} />);
      }
      footer.push(
        <g key="bar" className="scale-bar">
          <line x1={barRight - barLength} y1={top + 2.2} x2={barRight} y2={top + 2.2} stroke={COLORS.footer} strokeWidth={0.3} />
          {ticks}
          <text x={barRight} y={top + 7.6} fontSize={2.1} fill={COLORS.footer} textAnchor="end">
            {texts.scaleBar(barLength, Math.round(barLength / s))}
          </text>
        </g>,
      );
    }
    if (layout.gridCount > 1) {
      footer.push(
        <text key="page" className="sheet-number" x={layers.titleBlock ? barRight - barLength - 6 : barRight} y={base} fontSize={2.6} fontWeight={700} fill={COLORS.footer} textAnchor="end">
          {`${texts.page} ${tile.label} (${index + 1}/${layout.tiles.length})`}
        </text>,
      );
    }
  }

  const sized = print ? { width: `${(width * mmFactor).toFixed(3)}mm`, height: `${(height * mmFactor).toFixed(3)}mm` } : { width: '100%', height: '100%' };
  return (
    <svg xmlns="http://www.w3.org/2000/svg" viewBox={`0 0 ${width} ${height}`} {...sized} fontFamily={FONT} data-testid="print-sheet" data-label={tile.label}>
      <rect x={0} y={0} width={width} height={height} fill="#fff" />
      <defs>
        <clipPath id={clipId}>
          <rect x={BLEED} y={BLEED} width={frame.width} height={frame.height} />
        </clipPath>
      </defs>
      <g clipPath={`url(#${clipId})`}>
        {strips.filter((n) => (n as { props: { className?: string } }).props.className === 'overlap-strip')}
        {grid}
        {zones}
        {sensorMarks}
        {layers.baseboard && geometry.baseboard ? <polygon className="baseboard" points={points(geometry.baseboard)} fill="none" stroke={COLORS.baseboard} strokeWidth={0.5} strokeLinejoin="miter" /> : null}
        {tracks.flatMap(drawTrack)}
        {limits}
        {strips.filter((n) => (n as { props: { className?: string } }).props.className !== 'overlap-strip')}
        {labels}
        {grades}
        {sensorTexts}
        {blockNames}
        {coordinates}
      </g>
      <rect className="sheet-frame" x={BLEED} y={BLEED} width={frame.width} height={frame.height} fill="none" stroke={COLORS.frame} strokeWidth={0.2} />
      {footer}
    </svg>
  );
}
