// The baseboard's plan geometry: template outlines, the checks run before saving, corner and edge
// operations, corner and edge names, and the edge margins tracks keep. Every length is in mm.

export interface Point2 {
  x: number;
  y: number;
}

export type Orientation = 0 | 90 | 180 | 270;

export type BaseboardTemplate =
  | { type: 'Rectangle'; origin: Point2; width: number; depth: number }
  | { type: 'L'; origin: Point2; width: number; depth: number; x_arm: number; y_arm: number; orientation: Orientation }
  | { type: 'U'; origin: Point2; width: number; depth: number; arm: number; base: number; orientation: Orientation };

export type TemplateType = BaseboardTemplate['type'];

export interface Baseboard {
  outline: Point2[];
  template?: BaseboardTemplate | null;
  margin?: number | null;
  edge_margins?: (number | null)[] | null;
}

export interface Bounds {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

export const DEFAULT_MARGIN_MM = 50;
export const MIN_CORNERS = 3;
export const MAX_CORNERS = 64;

export function signedArea(points: readonly Point2[]): number {
  let twice = 0;
  for (let i = 0; i < points.length; i += 1) {
    const a = points[i] as Point2;
    const b = points[(i + 1) % points.length] as Point2;
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2;
}

export function counterClockwise(points: Point2[]): Point2[] {
  return signedArea(points) < 0 ? [...points].reverse() : points;
}

function orientL(points: Point2[], w: number, d: number, orientation: Orientation): Point2[] {
  if (orientation === 90) return points.map((p) => ({ x: w - p.x, y: p.y }));
  if (orientation === 180) return points.map((p) => ({ x: w - p.x, y: d - p.y }));
  if (orientation === 270) return points.map((p) => ({ x: p.x, y: d - p.y }));
  return points;
}

function templateShape(template: BaseboardTemplate): Point2[] {
  const { width: w, depth: d } = template;
  if (template.type === 'Rectangle') return [{ x: 0, y: 0 }, { x: w, y: 0 }, { x: w, y: d }, { x: 0, y: d }];
  if (template.type === 'L') {
    const { x_arm: xa, y_arm: ya } = template;
    const l = [{ x: 0, y: 0 }, { x: w, y: 0 }, { x: w, y: xa }, { x: ya, y: xa }, { x: ya, y: d }, { x: 0, y: d }];
    return orientL(l, w, d, template.orientation);
  }
  const { arm, base, orientation } = template;
  if (orientation === 0 || orientation === 180) {
    const u = [
      { x: 0, y: 0 }, { x: w, y: 0 }, { x: w, y: d }, { x: w - arm, y: d },
      { x: w - arm, y: base }, { x: arm, y: base }, { x: arm, y: d }, { x: 0, y: d },
    ];
    return orientation === 180 ? u.map((p) => ({ x: p.x, y: d - p.y })) : u;
  }
  const u = [
    { x: 0, y: 0 }, { x: w, y: 0 }, { x: w, y: d }, { x: 0, y: d },
    { x: 0, y: d - arm }, { x: w - base, y: d - arm }, { x: w - base, y: arm }, { x: 0, y: arm },
  ];
  return orientation === 270 ? u.map((p) => ({ x: w - p.x, y: p.y })) : u;
}

export function templateOutline(template: BaseboardTemplate): Point2[] {
  const { origin } = template;
  return counterClockwise(templateShape(template).map((p) => ({ x: p.x + origin.x, y: p.y + origin.y })));
}

const round10 = (v: number) => Math.round(v / 10) * 10;

export function templateFromBounds(type: TemplateType, bounds: Bounds, orientation: Orientation = 0): BaseboardTemplate {
  const origin = { x: bounds.minX, y: bounds.minY };
  const width = bounds.maxX - bounds.minX;
  const depth = bounds.maxY - bounds.minY;
  if (type === 'Rectangle') return { type, origin, width, depth };
  if (type === 'L') return { type, origin, width, depth, x_arm: round10(depth * 0.4), y_arm: round10(width * 0.3), orientation };
  const across = orientation === 0 || orientation === 180;
  const a = across ? width : depth;
  const b = across ? depth : width;
  return { type, origin, width, depth, arm: round10(a * 0.25), base: round10(b * 0.4), orientation };
}

const positive = (v: number) => Number.isFinite(v) && v > 0;

/** The translation key of what is wrong with a template, or null. */
export function checkTemplate(template: BaseboardTemplate): string | null {
  if (!positive(template.width) || !positive(template.depth)) return 'baseboard.error.invalid';
  if (template.type === 'L') {
    if (!positive(template.x_arm) || !positive(template.y_arm)) return 'baseboard.error.invalid';
    if (template.x_arm >= template.depth || template.y_arm >= template.width) return 'baseboard.error.arms_too_wide';
  }
  if (template.type === 'U') {
    if (!positive(template.arm) || !positive(template.base)) return 'baseboard.error.invalid';
    const across = template.orientation === 0 || template.orientation === 180;
    const a = across ? template.width : template.depth;
    const b = across ? template.depth : template.width;
    if (2 * template.arm >= a || template.base >= b) return 'baseboard.error.arms_too_wide';
  }
  return null;
}

const cross = (o: Point2, a: Point2, b: Point2) => (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);

function onSegment(p: Point2, a: Point2, b: Point2): boolean {
  return Math.min(a.x, b.x) <= p.x && p.x <= Math.max(a.x, b.x) && Math.min(a.y, b.y) <= p.y && p.y <= Math.max(a.y, b.y);
}

/** Whether two segments cross or touch, collinear overlaps included. */
export function segmentsMeet(a: Point2, b: Point2, c: Point2, d: Point2): boolean {
  const d1 = cross(c, d, a);
  const d2 = cross(c, d, b);
  const d3 = cross(a, b, c);
  const d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  if (d1 === 0 && onSegment(a, c, d)) return true;
  if (d2 === 0 && onSegment(b, c, d)) return true;
  if (d3 === 0 && onSegment(c, a, b)) return true;
  return d4 === 0 && onSegment(d, a, b);
}

function turnsStraightBack(a: Point2, b: Point2, c: Point2): boolean {
  if (cross(a, b, c) !== 0) return false;
  return (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) < 0;
}

/** The translation key of what is wrong with an outline, or null. */
export function checkOutline(outline: readonly Point2[]): string | null {
  const n = outline.length;
  if (n < MIN_CORNERS || n > MAX_CORNERS) return 'baseboard.error.corners';
  const at = (i: number) => outline[((i % n) + n) % n] as Point2;
  for (let i = 0; i < n; i += 1) if (turnsStraightBack(at(i - 1), at(i), at(i + 1))) return 'baseboard.error.self_intersecting';
  for (let i = 0; i < n; i += 1) {
    for (let j = i + 2; j < n; j += 1) {
      if (i === 0 && j === n - 1) continue;
      if (segmentsMeet(at(i), at(i + 1), at(j), at(j + 1))) return 'baseboard.error.self_intersecting';
    }
  }
  return null;
}

/** The key of what stops a baseboard being saved: its template's check, else its outline's. */
export function checkBaseboard(baseboard: Baseboard): string | null {
  return baseboard.template ? checkTemplate(baseboard.template) ?? checkOutline(baseboard.outline) : checkOutline(baseboard.outline);
}

export function cornerName(index: number): string {
  let name = '';
  let n = index + 1;
  while (n > 0) {
    const rest = (n - 1) % 26;
    name = String.fromCharCode(65 + rest) + name;
    n = Math.floor((n - 1) / 26);
  }
  return name;
}

export function edgeName(index: number, corners: number): string {
  return `${cornerName(index)}–${cornerName((index + 1) % corners)}`;
}

export function edgeMargin(baseboard: Baseboard, edge: number): number {
  return baseboard.edge_margins?.[edge] ?? baseboard.margin ?? DEFAULT_MARGIN_MM;
}

export function outlineBounds(points: readonly Point2[]): Bounds {
  const bounds = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const p of points) {
    bounds.minX = Math.min(bounds.minX, p.x);
    bounds.minY = Math.min(bounds.minY, p.y);
    bounds.maxX = Math.max(bounds.maxX, p.x);
    bounds.maxY = Math.max(bounds.maxY, p.y);
  }
  return bounds;
}

function sameTemplateKind(a: BaseboardTemplate | null | undefined, b: BaseboardTemplate): boolean {
  if (!a || a.type !== b.type) return false;
  return a.type === 'Rectangle' || (a as { orientation: number }).orientation === (b as { orientation: number }).orientation;
}

export function applyTemplate(baseboard: Baseboard | null, template: BaseboardTemplate): Baseboard {
  const outline = templateOutline(template);
  const keep =
    baseboard && sameTemplateKind(baseboard.template, template) && baseboard.outline.length === outline.length && baseboard.edge_margins;
  return {
    outline,
    template,
    margin: baseboard?.margin ?? null,
    edge_margins: keep ? [...(baseboard.edge_margins as (number | null)[])] : outline.map(() => null),
  };
}

const marginsOf = (baseboard: Baseboard) => baseboard.outline.map((_, i) => baseboard.edge_margins?.[i] ?? null);

export function freeTemplate(baseboard: Baseboard): Baseboard {
  return { ...baseboard, template: null, edge_margins: marginsOf(baseboard) };
}

export function moveCorner(baseboard: Baseboard, index: number, to: Point2): Baseboard {
  const outline = baseboard.outline.map((p, i) => (i === index ? { x: to.x, y: to.y } : p));
  return { ...baseboard, outline, template: null, edge_margins: marginsOf(baseboard) };
}

export function insertCorner(baseboard: Baseboard, after: number, at: Point2): Baseboard {
  if (baseboard.outline.length >= MAX_CORNERS) return baseboard;
  const outline = [...baseboard.outline];
  outline.splice(after + 1, 0, { x: at.x, y: at.y });
  const margins = marginsOf(baseboard);
  margins.splice(after + 1, 0, margins[after] ?? null);
  return { ...baseboard, outline, template: null, edge_margins: margins };
}

export function deleteCorner(baseboard: Baseboard, index: number): Baseboard {
  const n = baseboard.outline.length;
  if (n <= MIN_CORNERS) return baseboard;
  const margins = marginsOf(baseboard);
  const before = (index - 1 + n) % n;
  const a = margins[before] ?? null;
  const b = margins[index] ?? null;
  const fallback = baseboard.margin ?? DEFAULT_MARGIN_MM;
  const merged = a === null && b === null ? null : Math.max(a ?? fallback, b ?? fallback);
  margins[before] = merged;
  margins.splice(index, 1);
  const outline = baseboard.outline.filter((_, i) => i !== index);
  // Edge `before` ran into the deleted corner; when that corner was the first, the merged edge is now the last.
  return { ...baseboard, outline, template: null, edge_margins: margins };
}

export function setEdgeMargin(baseboard: Baseboard, edge: number, margin: number | null): Baseboard {
  const margins = marginsOf(baseboard);
  margins[edge] = margin;
  return { ...baseboard, edge_margins: margins };
}

export function freeBaseboard(points: Point2[], margin: number | null): Baseboard {
  const outline = counterClockwise(points.map((p) => ({ x: p.x, y: p.y })));
  return { outline, template: null, margin, edge_margins: outline.map(() => null) };
}

/** Even-odd point in polygon. */
export function insideOutline(p: Point2, outline: readonly Point2[]): boolean {
  let inside = false;
  for (let i = 0, j = outline.length - 1; i < outline.length; j = i, i += 1) {
    const a = outline[i] as Point2;
    const b = outline[j] as Point2;
    if (a.y > p.y !== b.y > p.y && p.x < ((b.x - a.x) * (p.y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

export function segmentDistance(p: Point2, a: Point2, b: Point2): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const len2 = dx * dx + dy * dy;
  const t = len2 > 0 ? Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2)) : 0;
  const ex = p.x - (a.x + t * dx);
  const ey = p.y - (a.y + t * dy);
  return Math.sqrt(ex * ex + ey * ey);
}

export function edgeLength(outline: readonly Point2[], edge: number): number {
  const a = outline[edge] as Point2;
  const b = outline[(edge + 1) % outline.length] as Point2;
  return Math.hypot(b.x - a.x, b.y - a.y);
}

/** The rectangle around the content, widened by the margin and rounded outwards to 10 mm. */
export function contentRectangle(points: Iterable<Point2 & { halfWidth?: number }>, margin: number | null | undefined): Bounds {
  const bounds = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const p of points) {
    const w = p.halfWidth ?? 0;
    bounds.minX = Math.min(bounds.minX, p.x - w);
    bounds.minY = Math.min(bounds.minY, p.y - w);
    bounds.maxX = Math.max(bounds.maxX, p.x + w);
    bounds.maxY = Math.max(bounds.maxY, p.y + w);
  }
  if (!Number.isFinite(bounds.minX)) return { minX: 0, minY: 0, maxX: 1000, maxY: 1000 };
  const m = margin ?? DEFAULT_MARGIN_MM;
  return {
    minX: Math.floor((bounds.minX - m) / 10) * 10,
    minY: Math.floor((bounds.minY - m) / 10) * 10,
    maxX: Math.ceil((bounds.maxX + m) / 10) * 10,
    maxY: Math.ceil((bounds.maxY + m) / 10) * 10,
  };
}

/** The nearest multiple of 15° around `from`, keeping the distance; whole millimetres. */
export function snapAngle(from: Point2, to: Point2): Point2 {
  const distance = Math.hypot(to.x - from.x, to.y - from.y);
  const step = Math.PI / 12;
  const angle = Math.round(Math.atan2(to.y - from.y, to.x - from.x) / step) * step;
  return roundPoint({ x: from.x + distance * Math.cos(angle), y: from.y + distance * Math.sin(angle) });
}

export const roundPoint = (p: Point2): Point2 => ({ x: Math.round(p.x), y: Math.round(p.y) });
