// The lines along which tracks keep their margin: every edge moved inwards by its margin, rounded
// around the inner corners, cut where another edge's margin takes over.
import { edgeMargin, insideOutline, segmentDistance, type Baseboard, type Point2 } from './baseboardGeometry';

const STEP_MM = 5;
const EPS = 1e-6;

interface Source {
  edge: number;
  at: (t: number) => Point2;
  length: number;
  arc: boolean;
}

function inwardNormal(a: Point2, b: Point2): Point2 {
  const len = Math.hypot(b.x - a.x, b.y - a.y) || 1;
  return { x: -(b.y - a.y) / len, y: (b.x - a.x) / len };
}

function arcSource(edge: number, centre: Point2, radius: number, from: Point2, to: Point2): Source {
  const start = Math.atan2(from.y, from.x);
  let sweep = Math.atan2(to.y, to.x) - start;
  while (sweep > Math.PI) sweep -= 2 * Math.PI;
  while (sweep <= -Math.PI) sweep += 2 * Math.PI;
  const at = (t: number) => ({ x: centre.x + radius * Math.cos(start + sweep * t), y: centre.y + radius * Math.sin(start + sweep * t) });
  return { edge, at, length: Math.abs(sweep) * radius, arc: true };
}

function sourcesOf(baseboard: Baseboard): Source[] {
  const outline = baseboard.outline;
  const n = outline.length;
  const corner = (i: number) => outline[((i % n) + n) % n] as Point2;
  const normal = (i: number) => inwardNormal(corner(i), corner(i + 1));
  const sources: Source[] = [];
  for (let i = 0; i < n; i += 1) {
    const m = edgeMargin(baseboard, i);
    const a = corner(i);
    const b = corner(i + 1);
    const nrm = normal(i);
    sources.push(arcSource(i, a, m, normal(i - 1), nrm));
    const p = { x: a.x + nrm.x * m, y: a.y + nrm.y * m };
    const q = { x: b.x + nrm.x * m, y: b.y + nrm.y * m };
    sources.push({ edge: i, at: (t) => ({ x: p.x + (q.x - p.x) * t, y: p.y + (q.y - p.y) * t }), length: Math.hypot(q.x - p.x, q.y - p.y), arc: false });
    sources.push(arcSource(i, b, m, nrm, normal(i + 1)));
  }
  return sources;
}

function keeper(baseboard: Baseboard) {
  const outline = baseboard.outline;
  const n = outline.length;
  const margins = outline.map((_, i) => edgeMargin(baseboard, i));
  // Each edge's box grown by its margin: a point outside it is farther than the margin from the
  // edge, so that edge can neither drop it nor tie with it. Most samples are near one edge only.
  const boxes = outline.map((a, j) => {
    const b = outline[(j + 1) % n] as Point2;
    const grow = (margins[j] as number) + 2 * EPS;
    return { minX: Math.min(a.x, b.x) - grow, maxX: Math.max(a.x, b.x) + grow, minY: Math.min(a.y, b.y) - grow, maxY: Math.max(a.y, b.y) + grow };
  });
  return (edge: number, p: Point2): boolean => {
    if (!insideOutline(p, outline)) {
      let onOutline = false;
      for (let j = 0; j < n && !onOutline; j += 1) onOutline = segmentDistance(p, outline[j] as Point2, outline[(j + 1) % n] as Point2) <= EPS;
      if (!onOutline) return false;
    }
    for (let j = 0; j < n; j += 1) {
      const box = boxes[j] as (typeof boxes)[number];
      if (p.x < box.minX || p.x > box.maxX || p.y < box.minY || p.y > box.maxY) continue;
      const d = segmentDistance(p, outline[j] as Point2, outline[(j + 1) % n] as Point2);
      const m = margins[j] as number;
      if (d < m - EPS) return false;
      if (j < edge && Math.abs(d - m) <= EPS) return false;
    }
    return true;
  };
}

function refine(source: Source, keep: (edge: number, p: Point2) => boolean, kept: number, dropped: number): Point2 {
  let good = kept;
  let bad = dropped;
  for (let i = 0; i < 40; i += 1) {
    const mid = (good + bad) / 2;
    if (keep(source.edge, source.at(mid))) good = mid;
    else bad = mid;
  }
  return source.at(good);
}

function piecesOf(source: Source, keep: (edge: number, p: Point2) => boolean): Point2[][] {
  if (source.length <= 0) return [];
  const count = Math.max(source.arc ? 8 : 1, Math.ceil(source.length / STEP_MM));
  const ts = Array.from({ length: count + 1 }, (_, i) => i / count);
  const flags = ts.map((t) => keep(source.edge, source.at(t)));
  const pieces: Point2[][] = [];
  let current: Point2[] | null = null;
  for (let i = 0; i < ts.length; i += 1) {
    const t = ts[i] as number;
    if (flags[i]) {
      if (!current) {
        current = [];
        if (i > 0) current.push(refine(source, keep, t, ts[i - 1] as number));
        else current.push(source.at(t));
        if (i > 0) current.push(source.at(t));
      } else current.push(source.at(t));
    } else if (current) {
      current.push(refine(source, keep, ts[i - 1] as number, t));
      pieces.push(current);
      current = null;
    }
  }
  if (current) pieces.push(current);
  return pieces.filter((piece) => piece.length >= 2);
}

const near = (a: Point2, b: Point2) => Math.hypot(a.x - b.x, a.y - b.y) <= 0.001;

/** The margin guide lines of a baseboard, as polylines in mm. */
export function marginGuides(baseboard: Baseboard): Point2[][] {
  if (baseboard.outline.length < 3) return [];
  const keep = keeper(baseboard);
  const sources = sourcesOf(baseboard);
  const joined: Point2[][] = [];
  for (const source of sources) {
    for (const piece of piecesOf(source, keep)) {
      const last = joined[joined.length - 1];
      if (last && near(last[last.length - 1] as Point2, piece[0] as Point2)) last.push(...piece.slice(1));
      else joined.push(piece);
    }
  }
  if (joined.length > 1) {
    const first = joined[0] as Point2[];
    const last = joined[joined.length - 1] as Point2[];
    if (near(last[last.length - 1] as Point2, first[0] as Point2)) {
      joined[0] = [...last, ...first.slice(1)];
      joined.pop();
    }
  }
  return joined;
}
