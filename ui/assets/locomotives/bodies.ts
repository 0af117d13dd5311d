// The shapes of the three built-in locomotive models, in metres and authored the way glTF files
// are: y up, x along the length, z across. Each part is a box or a cylinder whose texture
// coordinates point into one cell of the model's painted texture (see paint.ts), and the parts
// are merged into one geometry so that a model is one mesh with one material.
import { BoxGeometry, CylinderGeometry, type BufferGeometry } from 'three';
import { mergeGeometries } from 'three/examples/jsm/utils/BufferGeometryUtils.js';

/** The cells of a model's texture, four by four. */
export const CELLS = ['body', 'band', 'dark', 'metal', 'glass', 'roof', 'accent', 'black', 'boiler', 'lamp'] as const;
export type Cell = (typeof CELLS)[number];
export const GRID = 4;

/** A cell's rectangle in texture coordinates (u, v from the image's top left), with a small margin. */
export function cellRect(cell: Cell): [number, number, number, number] {
  const index = CELLS.indexOf(cell);
  const column = index % GRID;
  const row = Math.floor(index / GRID);
  const margin = 0.06;
  return [(column + margin) / GRID, (row + margin) / GRID, (column + 1 - margin) / GRID, (row + 1 - margin) / GRID];
}

function paintWith(geometry: BufferGeometry, cell: Cell): BufferGeometry {
  const [u0, v0, u1, v1] = cellRect(cell);
  const uv = geometry.getAttribute('uv');
  for (let i = 0; i < uv.count; i += 1) {
    uv.setXY(i, u0 + uv.getX(i) * (u1 - u0), v0 + (1 - uv.getY(i)) * (v1 - v0));
  }
  return geometry;
}

/** A box from x0 to x1, y0 to y1, `width` across centred on z (or at `z`). */
function box(x0: number, x1: number, y0: number, y1: number, width: number, cell: Cell, z = 0): BufferGeometry {
  const geometry = new BoxGeometry(x1 - x0, y1 - y0, width);
  geometry.translate((x0 + x1) / 2, (y0 + y1) / 2, z);
  return paintWith(geometry, cell);
}

/** A cylinder lying along x, from x0 to x1, its axis at height y. */
function barrel(x0: number, x1: number, y: number, radius: number, cell: Cell, segments = 24): BufferGeometry {
  const geometry = new CylinderGeometry(radius, radius, x1 - x0, segments);
  geometry.rotateZ(Math.PI / 2);
  geometry.translate((x0 + x1) / 2, y, 0);
  return paintWith(geometry, cell);
}

/** An upright cylinder (chimney, dome) standing on height y0 up to y1. */
function stack(x: number, y0: number, y1: number, radius: number, cell: Cell, top = radius): BufferGeometry {
  const geometry = new CylinderGeometry(top, radius, y1 - y0, 16);
  geometry.translate(x, (y0 + y1) / 2, 0);
  return paintWith(geometry, cell);
}

/** A pair of wheels on one axle at x, their rims `gauge` apart across. */
function wheelset(x: number, radius: number, cell: Cell, gauge = 1.435): BufferGeometry[] {
  return [-1, 1].map((side) => {
    const geometry = new CylinderGeometry(radius, radius, 0.14, 20);
    geometry.rotateX(Math.PI / 2);
    geometry.translate(x, radius, (side * (gauge + 0.14)) / 2);
    return paintWith(geometry, cell);
  });
}

/** A bogie at x: its frame and two wheelsets `base` apart. */
function bogie(x: number, length: number, base: number, radius: number, top: number): BufferGeometry[] {
  return [box(x - length / 2, x + length / 2, radius * 0.7, top, 2.2, 'dark'), ...wheelset(x - base / 2, radius, 'metal'), ...wheelset(x + base / 2, radius, 'metal')];
}

/** Buffers and beam at both ends of a frame from -end to end (buffer heads reaching `reach`). */
function buffers(end: number, reach: number, y: number, beamCell: Cell): BufferGeometry[] {
  const parts: BufferGeometry[] = [];
  for (const side of [-1, 1]) {
    parts.push(box(side < 0 ? -end - 0.05 : end - 0.2, side < 0 ? -end + 0.2 : end + 0.05, y - 0.3, y + 0.35, 2.7, beamCell));
    for (const across of [-0.875, 0.875]) {
      const geometry = new CylinderGeometry(0.19, 0.19, reach - end, 16);
      geometry.rotateZ(Math.PI / 2);
      geometry.translate(side * (end + reach) / 2, y, across);
      parts.push(paintWith(geometry, 'metal'));
    }
  }
  return parts;
}

/** A row of windows on both sides, standing out of a body 0.04 narrower than `width`. */
function sideWindows(xs: number[], size: number, y0: number, y1: number, width: number): BufferGeometry[] {
  return xs.flatMap((x) => [-1, 1].map((side) => box(x - size / 2, x + size / 2, y0, y1, 0.04, 'glass', side * (width / 2 - 0.02))));
}

/** A diesel locomotive with a centre cab between two hoods on two bogies: 17.09 × 4.14 × 2.94. */
function centreCabDiesel(): BufferGeometry[] {
  const frameEnd = 8.2;
  return [
    ...bogie(-5.6, 3.6, 2.6, 0.55, 1.05),
    ...bogie(5.6, 3.6, 2.6, 0.55, 1.05),
    box(-frameEnd, frameEnd, 1.05, 1.4, 2.9, 'dark'),
    box(-2.6, 2.6, 0.8, 1.05, 2.2, 'black'),
    box(-frameEnd + 0.1, -1.6, 1.4, 3.25, 2.5, 'body'),
    box(1.6, frameEnd - 0.1, 1.4, 3.25, 2.5, 'body'),
    box(-frameEnd + 0.1, -1.6, 3.25, 3.4, 2.2, 'roof'),
    box(1.6, frameEnd - 0.1, 3.25, 3.4, 2.2, 'roof'),
    box(-1.6, 1.6, 1.4, 3.95, 2.9, 'body'),
    box(-1.7, 1.7, 3.95, 4.14, 2.7, 'roof'),
    ...[-1, 1].map((side) => box(side * 1.6 - 0.02, side * 1.6 + 0.02, 2.9, 3.7, 2.4, 'glass')),
    ...sideWindows([-0.8, 0.8], 1.0, 2.9, 3.6, 2.94),
    ...[-1, 1].map((side) => box(side * (frameEnd - 0.1) - 0.02, side * (frameEnd - 0.1) + 0.02, 2.4, 3.0, 1.6, 'band')),
    ...[-0.6, 0.6].flatMap((z) => [-1, 1].map((side) => box(side * (frameEnd - 0.1) - 0.03, side * (frameEnd - 0.1) + 0.03, 1.9, 2.15, 0.3, 'lamp', z))),
    ...buffers(frameEnd, 17.09 / 2, 1.05, 'accent'),
  ];
}

/** A railcar: a long body with a window band and cab ends on two bogies: 21.2 × 3.74 × 2.85. */
function railcar(): BufferGeometry[] {
  const end = 10.35;
  const windows = Array.from({ length: 11 }, (_, i) => -7.5 + i * 1.5);
  return [
    ...bogie(-7.2, 3.2, 2.4, 0.45, 0.95),
    ...bogie(7.2, 3.2, 2.4, 0.45, 0.95),
    box(-end, end, 0.95, 1.25, 2.7, 'dark'),
    box(-end, end, 1.25, 2.3, 2.85, 'body'),
    box(-end, end, 2.3, 3.2, 2.81, 'band'),
    box(-end + 0.3, end - 0.3, 3.2, 3.45, 2.6, 'roof'),
    box(-3.5, 3.5, 3.45, 3.74, 1.6, 'roof'),
    ...sideWindows(windows, 1.1, 2.45, 3.05, 2.85),
    ...[-1, 1].map((side) => box(side * end - 0.02, side * end + 0.02, 2.45, 3.05, 2.3, 'glass')),
    ...[-0.8, 0.8].flatMap((z) => [-1, 1].map((side) => box(side * end - 0.03, side * end + 0.03, 1.7, 1.95, 0.3, 'lamp', z))),
    ...buffers(end, 21.2 / 2, 1.1, 'black'),
  ];
}

/**
 * A steam locomotive with its tender, 24.13 × 4.28 × 3.1, authored backwards: its smoke box and
 * chimney are at -x and the tender at +x, so the view turns it round.
 */
function steamWithTender(): BufferGeometry[] {
  const front = -11.7;
  const drivers = [-8.1, -6.3, -4.5, -2.7];
  return [
    ...wheelset(-10.3, 0.5, 'accent'),
    ...drivers.flatMap((x) => wheelset(x, 0.82, 'accent')),
    ...wheelset(-0.9, 0.55, 'accent'),
    box(front, -0.2, 1.0, 1.5, 2.2, 'black'),
    box(front, -0.2, 1.5, 1.6, 3.1, 'black'),
    barrel(front + 0.3, -3.2, 2.55, 0.95, 'boiler'),
    barrel(front + 0.2, front + 1.6, 2.55, 1.0, 'black'),
    stack(front + 1.0, 3.4, 4.28, 0.32, 'black', 0.38),
    stack(-7.4, 3.3, 3.95, 0.45, 'boiler', 0.35),
    stack(-5.4, 3.3, 3.8, 0.35, 'metal', 0.3),
    box(-3.4, -0.2, 1.6, 3.9, 3.0, 'body'),
    box(-3.6, 0.0, 3.9, 4.1, 3.1, 'roof'),
    ...sideWindows([-2.4, -1.2], 0.8, 2.8, 3.5, 3.04),
    ...[-1, 1].map((side) => box(-10.6, -9.6, 1.2, 1.9, 0.6, 'black', side * 1.1)),
    box(front + 0.05, front + 0.15, 3.3, 3.6, 0.35, 'lamp'),
    // The tender.
    ...[1.6, 3.4, 8.4, 10.2].flatMap((x) => wheelset(x, 0.5, 'accent')),
    box(0.3, 11.5, 0.95, 1.35, 2.4, 'black'),
    box(0.5, 11.3, 1.35, 3.6, 3.0, 'body'),
    box(0.8, 8.0, 3.6, 3.9, 2.6, 'black'),
    box(11.3, 11.32, 2.4, 2.8, 0.35, 'lamp'),
    ...buffers(11.6, 24.13 / 2, 1.15, 'accent'),
  ];
}

export interface ModelBody {
  id: 'BB67000' | 'EAD-X' | '141-R';
  geometry: BufferGeometry;
}

/** The three bodies, each merged into one indexed geometry with positions, normals and texture coordinates. */
export function modelBodies(): ModelBody[] {
  const merged = (parts: BufferGeometry[]) => {
    const geometry = mergeGeometries(parts, false);
    if (!geometry) throw new Error('the parts of a locomotive model do not merge');
    for (const part of parts) part.dispose();
    return geometry;
  };
  return [
    { id: 'BB67000', geometry: merged(centreCabDiesel()) },
    { id: 'EAD-X', geometry: merged(railcar()) },
    { id: '141-R', geometry: merged(steamWithTender()) },
  ];
}
