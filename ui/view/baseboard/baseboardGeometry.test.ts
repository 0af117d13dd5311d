import { describe, expect, it } from 'vitest';

import {
  applyTemplate,
  checkOutline,
  checkTemplate,
  contentRectangle,
  cornerName,
  deleteCorner,
  edgeMargin,
  edgeName,
  freeBaseboard,
  insertCorner,
  signedArea,
  templateFromBounds,
  templateOutline,
  type Baseboard,
  type BaseboardTemplate,
} from './baseboardGeometry';
import { marginGuides } from './marginGuides';

const origin = { x: 0, y: 0 };
const rect = (w: number, d: number): BaseboardTemplate => ({ type: 'Rectangle', origin, width: w, depth: d });

describe('template checks', () => {
  it.each<[string, BaseboardTemplate, string | null]>([
    ['rectangle', rect(1000, 600), null],
    ['zero width', rect(0, 600), 'baseboard.error.invalid'],
    ['NaN depth', rect(1000, Number.NaN), 'baseboard.error.invalid'],
    ['L arm equal to the depth', { type: 'L', origin, width: 1000, depth: 600, x_arm: 600, y_arm: 300, orientation: 0 }, 'baseboard.error.arms_too_wide'],
    ['L zero arm', { type: 'L', origin, width: 1000, depth: 600, x_arm: 0, y_arm: 300, orientation: 0 }, 'baseboard.error.invalid'],
    ['U arms filling the width', { type: 'U', origin, width: 1000, depth: 600, arm: 500, base: 200, orientation: 0 }, 'baseboard.error.arms_too_wide'],
    ['U on its side measures arms on the depth', { type: 'U', origin, width: 1000, depth: 600, arm: 300, base: 200, orientation: 90 }, 'baseboard.error.arms_too_wide'],
    ['U fine', { type: 'U', origin, width: 1000, depth: 600, arm: 200, base: 200, orientation: 0 }, null],
  ])('%s', (_, template, key) => {
    expect(checkTemplate(template)).toBe(key);
  });
});

describe('outline checks', () => {
  const square = [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 10 }, { x: 0, y: 10 }];
  it.each<[string, { x: number; y: number }[], string | null]>([
    ['square', square, null],
    ['two corners', square.slice(0, 2), 'baseboard.error.corners'],
    ['65 corners', Array.from({ length: 65 }, (_, i) => ({ x: Math.cos(i / 10), y: Math.sin(i / 10) })), 'baseboard.error.corners'],
    ['bow-tie', [{ x: 0, y: 0 }, { x: 10, y: 10 }, { x: 10, y: 0 }, { x: 0, y: 10 }], 'baseboard.error.self_intersecting'],
    ['turning straight back', [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 5, y: 0 }, { x: 5, y: 10 }], 'baseboard.error.self_intersecting'],
    ['a corner touching another edge', [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 10 }, { x: 5, y: 0 }, { x: 0, y: 10 }], 'baseboard.error.self_intersecting'],
  ])('%s', (_, outline, key) => {
    expect(checkOutline(outline)).toBe(key);
  });
});

describe('template outlines', () => {
  it.each([0, 90, 180, 270] as const)('L at %i is counter-clockwise with 6 corners inside its box', (orientation) => {
    const outline = templateOutline({ type: 'L', origin: { x: 100, y: 50 }, width: 1000, depth: 600, x_arm: 200, y_arm: 300, orientation });
    expect(outline).toHaveLength(6);
    expect(signedArea(outline)).toBeCloseTo(1000 * 200 + 300 * 400, 6);
    for (const p of outline) expect(p.x >= 100 && p.x <= 1100 && p.y >= 50 && p.y <= 650).toBe(true);
  });

  it('arms from bounds are rounded to 10 mm', () => {
    const l = templateFromBounds('L', { minX: 0, minY: 0, maxX: 1234, maxY: 567 });
    expect(l).toMatchObject({ x_arm: 230, y_arm: 370 });
    const u = templateFromBounds('U', { minX: 0, minY: 0, maxX: 1234, maxY: 567 }, 90);
    expect(u).toMatchObject({ arm: 140, base: 490 });
  });
});

describe('corner and edge operations', () => {
  const board: Baseboard = { outline: templateOutline(rect(1000, 600)), template: rect(1000, 600), margin: null, edge_margins: [20, null, null, 30] };

  it.each<[string, number, (number | null)[], number]>([
    ['margins 20 and none merge into the default 50', 1, [50, null, 30], 0],
    ['none and none stay none', 2, [20, null, 30], 1],
    ['the first corner merges the closing edge with edge 0', 0, [null, null, 30], 2],
  ])('%s', (_, corner, margins, mergedEdge) => {
    const after = deleteCorner(board, corner);
    expect(after.outline).toHaveLength(3);
    expect(after.template).toBeNull();
    expect(after.edge_margins).toEqual(margins);
    expect(after.edge_margins?.[mergedEdge]).toBe(margins[mergedEdge]);
  });

  it('the first corner of edges 30 and 20 keeps the larger margin', () => {
    expect(deleteCorner(board, 0).edge_margins?.[2]).toBe(30);
  });

  it('a triangle keeps its corners; inserting splits the edge margin', () => {
    const triangle = freeBaseboard([{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 0, y: 10 }], 5);
    expect(deleteCorner(triangle, 0)).toBe(triangle);
    const more = insertCorner(board, 0, { x: 500, y: 0 });
    expect(more.edge_margins).toEqual([20, 20, null, null, 30]);
    expect(edgeMargin(more, 2)).toBe(50);
  });

  it('a template of the same type and corner count keeps the edge margins, another drops them', () => {
    expect(applyTemplate(board, rect(2000, 600)).edge_margins).toEqual([20, null, null, 30]);
    const l = applyTemplate(board, templateFromBounds('L', { minX: 0, minY: 0, maxX: 1000, maxY: 600 }));
    expect(l.edge_margins).toEqual([null, null, null, null, null, null]);
  });

  it('a clockwise drawing is saved counter-clockwise', () => {
    const drawn = freeBaseboard([{ x: 0, y: 0 }, { x: 0, y: 10 }, { x: 10, y: 10 }, { x: 10, y: 0 }], 20);
    expect(signedArea(drawn.outline)).toBeGreaterThan(0);
    expect(drawn).toMatchObject({ template: null, margin: 20, edge_margins: [null, null, null, null] });
  });
});

describe('names', () => {
  it.each([[0, 'A'], [25, 'Z'], [26, 'AA'], [27, 'AB'], [701, 'ZZ'], [702, 'AAA']])('corner %i is %s', (i, name) => {
    expect(cornerName(i)).toBe(name);
  });
  it('the closing edge is named after the last and the first corners', () => {
    expect(edgeName(3, 4)).toBe('D–A');
  });
});

describe('content rectangle', () => {
  it('no content gives 0..1000', () => {
    expect(contentRectangle([], null)).toEqual({ minX: 0, minY: 0, maxX: 1000, maxY: 1000 });
  });
  it('widens by half-widths and the margin, rounded outwards', () => {
    expect(contentRectangle([{ x: 3, y: -7, halfWidth: 13.75 }, { x: 1201, y: 400 }], 50)).toEqual({ minX: -70, minY: -80, maxX: 1260, maxY: 450 });
  });
});

describe('margin guides', () => {
  it('a rectangle gives one closed inset loop', () => {
    const guides = marginGuides({ outline: templateOutline(rect(1000, 600)), margin: 50 });
    expect(guides).toHaveLength(1);
    const loop = guides[0] ?? [];
    const xs = loop.map((p) => p.x);
    const ys = loop.map((p) => p.y);
    expect(Math.min(...xs)).toBeCloseTo(50, 4);
    expect(Math.max(...xs)).toBeCloseTo(950, 4);
    expect(Math.min(...ys)).toBeCloseTo(50, 4);
    expect(Math.max(...ys)).toBeCloseTo(550, 4);
  });

  it('an L rounds its inner corner with an arc of the margin', () => {
    const outline = templateOutline({ type: 'L', origin, width: 1000, depth: 600, x_arm: 200, y_arm: 300, orientation: 0 });
    const guides = marginGuides({ outline, margin: 50 });
    expect(guides).toHaveLength(1);
    const onArc = (guides[0] ?? []).filter((p) => p.x < 300 && p.y < 200 && Math.hypot(p.x - 300, p.y - 200) < 60);
    expect(onArc.length).toBeGreaterThan(4);
    for (const p of onArc) expect(Math.hypot(p.x - 300, p.y - 200)).toBeCloseTo(50, 4);
  });
});
