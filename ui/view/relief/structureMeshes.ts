// The shapes of bridges and tunnel portals in scene units: decks and parapets as strips along a
// track's samples, supports as instances of one shaded box, viaduct walls pierced by round
// arches, and portal frames pierced by arch-topped openings.
import { BufferAttribute, BufferGeometry, BoxGeometry, Color, ExtrudeGeometry, Matrix4, Shape, Vector3 } from 'three';

import { SCENE_PER_MM } from '../scene';
import type { Mouth, Opening } from './corridor';
import type { StructureSample } from './structures';

const S = SCENE_PER_MM;

export interface Frame {
  x: number;
  y: number;
  z: number;
  ground: number;
  /** Unit direction along the line. */
  dx: number;
  dy: number;
}

/** Each sample with the line's direction there (the mean of its two segments). */
export function frames(samples: readonly StructureSample[]): Frame[] {
  return samples.map((p, i) => {
    const a = samples[Math.max(0, i - 1)] as StructureSample;
    const b = samples[Math.min(samples.length - 1, i + 1)] as StructureSample;
    const length = Math.hypot(b.x - a.x, b.y - a.y) || 1;
    return { x: p.x, y: p.y, z: p.z, ground: p.ground, dx: (b.x - a.x) / length, dy: (b.y - a.y) / length };
  });
}

/**
 * A closed strip along the frames: `offset` sideways (mm, left positive), `width` wide, from
 * `bottom` to `top` above each frame's height. Faces pointing down are darkened by `under`.
 */
export function stripGeometry(line: readonly Frame[], offset: number, width: number, bottom: number, top: number, colour: string, under = 1): BufferGeometry {
  const base = new Color(colour);
  const dark = base.clone().multiplyScalar(under);
  const positions: number[] = [];
  const colours: number[] = [];
  const corner = (f: Frame, side: number, up: number) => {
    const across = offset + side * (width / 2);
    return [(f.x - f.dy * across) * S, (f.y + f.dx * across) * S, (f.z + up) * S] as const;
  };
  const quad = (a: readonly number[], b: readonly number[], c: readonly number[], d: readonly number[], tone: Color) => {
    for (const v of [a, b, c, a, c, d]) {
      positions.push(v[0] as number, v[1] as number, v[2] as number);
      colours.push(tone.r, tone.g, tone.b);
    }
  };
  for (let i = 1; i < line.length; i += 1) {
    const f0 = line[i - 1] as Frame;
    const f1 = line[i] as Frame;
    quad(corner(f0, -1, top), corner(f1, -1, top), corner(f1, 1, top), corner(f0, 1, top), base);
    quad(corner(f0, 1, bottom), corner(f1, 1, bottom), corner(f1, -1, bottom), corner(f0, -1, bottom), dark);
    quad(corner(f0, 1, top), corner(f1, 1, top), corner(f1, 1, bottom), corner(f0, 1, bottom), base);
    quad(corner(f0, -1, bottom), corner(f1, -1, bottom), corner(f1, -1, top), corner(f0, -1, top), base);
  }
  const first = line[0];
  const last = line[line.length - 1];
  if (first && last) {
    quad(corner(first, 1, top), corner(first, 1, bottom), corner(first, -1, bottom), corner(first, -1, top), base);
    quad(corner(last, -1, top), corner(last, -1, bottom), corner(last, 1, bottom), corner(last, 1, top), base);
  }
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(new Float32Array(positions), 3));
  geometry.setAttribute('color', new BufferAttribute(new Float32Array(colours), 3));
  geometry.computeVertexNormals();
  return geometry;
}

/** The length along the frames up to each of them. */
function distances(line: readonly Frame[]): number[] {
  const out = [0];
  for (let i = 1; i < line.length; i += 1) {
    const a = line[i - 1] as Frame;
    const b = line[i] as Frame;
    out.push((out[i - 1] as number) + Math.hypot(b.x - a.x, b.y - a.y));
  }
  return out;
}

/** The frame at a distance along the line, interpolated. */
export function frameAt(line: readonly Frame[], at: number): Frame {
  const along = distances(line);
  let i = 1;
  while (i < line.length - 1 && (along[i] as number) < at) i += 1;
  const a = line[i - 1] as Frame;
  const b = line[Math.min(i, line.length - 1)] as Frame;
  const span = (along[i] as number) - (along[i - 1] as number);
  const t = span > 0 ? Math.min(1, Math.max(0, (at - (along[i - 1] as number)) / span)) : 0;
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length = Math.hypot(dx, dy) || 1;
  return { x: a.x + dx * t, y: a.y + dy * t, z: a.z + (b.z - a.z) * t, ground: a.ground + (b.ground - a.ground) * t, dx: dx / length, dy: dy / length };
}

export function lineLength(line: readonly Frame[]): number {
  return distances(line)[line.length - 1] ?? 0;
}

/** Where the supports stand: equal spans between the ends, ceil(length / spacing) − 1 of them. */
export function supportPlaces(length: number, spacing: number): number[] {
  const count = Math.max(0, Math.ceil(length / spacing) - 1);
  return Array.from({ length: count }, (_, k) => (length * (k + 1)) / (count + 1));
}

/** A unit box standing on z = 0, shaded from 0.85 at its foot to 0.6 at its top, sides darker. */
export function supportBox(colour: string): BufferGeometry {
  const box = new BoxGeometry(1, 1, 1).translate(0, 0, 0.5).toNonIndexed();
  const position = box.getAttribute('position') as BufferAttribute;
  const normal = box.getAttribute('normal') as BufferAttribute;
  const base = new Color(colour);
  const colours = new Float32Array(position.count * 3);
  for (let i = 0; i < position.count; i += 1) {
    const shade = (0.85 - 0.25 * position.getZ(i)) * (Math.abs(normal.getZ(i)) > 0.5 ? 1 : 0.8);
    colours.set([base.r * shade, base.g * shade, base.b * shade], i * 3);
  }
  box.setAttribute('color', new BufferAttribute(colours, 3));
  return box;
}

/** The matrix of a support box from the ground to the deck's underside at a frame. */
export function supportMatrix(f: Frame, underside: number, length: number, width: number): Matrix4 {
  const heading = Math.atan2(f.dy, f.dx);
  return new Matrix4()
    .makeTranslation(f.x * S, f.y * S, f.ground * S)
    .multiply(new Matrix4().makeRotationZ(heading))
    .multiply(new Matrix4().makeScale(length * S, width * S, Math.max(0, underside - f.ground) * S));
}

/** The basis placing a shape drawn in (along, up) and extruded across. */
function alongUpAcross(origin: Vector3, dx: number, dy: number): Matrix4 {
  const x = new Vector3(dx, dy, 0);
  const y = new Vector3(0, 0, 1);
  const z = new Vector3().crossVectors(x, y);
  return new Matrix4().makeBasis(x, y, z).setPosition(origin);
}

/**
 * The wall of one viaduct span (mm): `width` long between two supports of half-length
 * `pierHalf`, from `ground` to `top`, pierced by a round arch; null when no arch fits.
 */
export function archShape(width: number, pierHalf: number, ground: number, top: number, deckThickness: number): Shape | null {
  const height = top - ground;
  if (width - 2 * pierHalf <= 0 || height < deckThickness) return null;
  const radius = Math.min((width - 2 * pierHalf) / 2, 0.8 * height);
  const spring = top - 0.6 * deckThickness - radius;
  const mid = width / 2;
  const shape = new Shape();
  shape.moveTo(0, ground * S);
  shape.lineTo((mid - radius) * S, ground * S);
  shape.lineTo((mid - radius) * S, Math.max(ground, spring) * S);
  shape.absarc(mid * S, Math.max(ground, spring) * S, radius * S, Math.PI, 0, true);
  shape.lineTo((mid + radius) * S, ground * S);
  shape.lineTo(width * S, ground * S);
  shape.lineTo(width * S, top * S);
  shape.lineTo(0, top * S);
  shape.closePath();
  return shape;
}

/** A span's wall extruded one deck width, placed from one support to the next. */
export function archGeometry(from: Frame, to: Frame, shape: Shape, deckWidth: number): BufferGeometry {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  const length = Math.hypot(dx, dy) || 1;
  const geometry = new ExtrudeGeometry(shape, { depth: deckWidth * S, bevelEnabled: false, curveSegments: 16 });
  geometry.translate(0, 0, (-deckWidth / 2) * S);
  geometry.applyMatrix4(alongUpAcross(new Vector3(from.x * S, from.y * S, 0), dx / length, dy / length));
  return geometry;
}

export interface PortalPlace {
  x: number;
  y: number;
  z: number;
  angle: number;
  top: number;
  openings: Opening[];
}

/** A portal where the corridor carved a mouth, moved back into the hill by the setback. */
export function portalAtMouth(m: Mouth, setback: number): PortalPlace {
  return { x: m.x - Math.cos(m.angle) * setback, y: m.y - Math.sin(m.angle) * setback, z: m.z, angle: m.angle, top: m.top, openings: m.openings };
}

/** The frame of a portal seen from outside (side, up), in mm from the track, with its openings. */
export function portalShape(p: PortalPlace, frame: number, portalHeight: number): Shape {
  const outer = Math.max(...p.openings.map((o) => Math.abs(o.offset) + o.halfOpening)) + frame;
  const shape = new Shape();
  shape.moveTo(-outer * S, 0);
  for (const o of [...p.openings].sort((a, b) => a.offset - b.offset)) {
    const rise = Math.min(o.halfOpening, portalHeight / 2);
    const spring = Math.max(0, Math.min(p.top - frame, portalHeight) - rise);
    shape.lineTo((o.offset - o.halfOpening) * S, 0);
    shape.lineTo((o.offset - o.halfOpening) * S, spring * S);
    shape.absellipse(o.offset * S, spring * S, o.halfOpening * S, rise * S, Math.PI, 0, true, 0);
    shape.lineTo((o.offset + o.halfOpening) * S, 0);
  }
  shape.lineTo(outer * S, 0);
  shape.lineTo(outer * S, p.top * S);
  shape.lineTo(-outer * S, p.top * S);
  shape.closePath();
  return shape;
}

/** The portal's placement: its face across the track, extruded back into the hill. */
export function portalMatrix(p: PortalPlace): Matrix4 {
  const side = new Vector3(-Math.sin(p.angle), Math.cos(p.angle), 0);
  const up = new Vector3(0, 0, 1);
  const out = new Vector3().crossVectors(side, up);
  return new Matrix4().makeBasis(side, up, out).setPosition(p.x * S, p.y * S, p.z * S);
}

/**
 * Shades of a portal's vertices (before it is placed): the openings' inner faces darken from
 * 0.6 at the front to 0.3 at the back, the rest keeps its colour.
 */
export function portalShades(geometry: BufferGeometry, p: PortalPlace, depth: number): Float32Array {
  const position = geometry.getAttribute('position') as BufferAttribute;
  const normal = geometry.getAttribute('normal') as BufferAttribute;
  const shades = new Float32Array(position.count * 3);
  const margin = 1e-6;
  for (let i = 0; i < position.count; i += 1) {
    const x = position.getX(i) / S;
    const y = position.getY(i) / S;
    const inOpening = p.openings.some((o) => Math.abs(x - o.offset) <= o.halfOpening + margin) && y < p.top - margin;
    const side = Math.abs(normal.getZ(i)) < 0.5;
    const shade = side && inOpening ? 0.6 - 0.3 * Math.min(1, Math.max(0, -position.getZ(i) / S / depth)) : 1;
    shades.set([shade, shade, shade], i * 3);
  }
  return shades;
}

export function portalGeometry(p: PortalPlace, frame: number, portalHeight: number, depth: number): BufferGeometry {
  const geometry = new ExtrudeGeometry(portalShape(p, frame, portalHeight), { depth: depth * S, bevelEnabled: false, curveSegments: 16 });
  geometry.translate(0, 0, -depth * S);
  geometry.setAttribute('color', new BufferAttribute(portalShades(geometry, p, depth), 3));
  geometry.applyMatrix4(portalMatrix(p));
  return geometry;
}

/** The four corners of a portal's face, for its outline (mm). */
export function portalQuad(p: PortalPlace, frame: number): [number, number, number][] {
  const outer = Math.max(...p.openings.map((o) => Math.abs(o.offset) + o.halfOpening)) + frame;
  const sx = -Math.sin(p.angle);
  const sy = Math.cos(p.angle);
  return [
    [p.x - sx * outer, p.y - sy * outer, p.z],
    [p.x + sx * outer, p.y + sy * outer, p.z],
    [p.x + sx * outer, p.y + sy * outer, p.z + p.top],
    [p.x - sx * outer, p.y - sy * outer, p.z + p.top],
    [p.x - sx * outer, p.y - sy * outer, p.z],
  ];
}

/** A deck's outline at the track's height: one side out, the other back (mm). */
export function deckOutline(line: readonly Frame[], width: number): [number, number, number][] {
  const side = (f: Frame, s: number): [number, number, number] => [f.x - f.dy * s * (width / 2), f.y + f.dx * s * (width / 2), f.z];
  const left = line.map((f) => side(f, 1));
  const right = [...line].reverse().map((f) => side(f, -1));
  return [...left, ...right, ...(left[0] ? [left[0]] : [])];
}
