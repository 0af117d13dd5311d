// What each scenery object is made of, part by part: a house its walls, roof and openings, a road
// its surface and markings, a fence its rails and posts, a river or lake its water. The pieces
// are in the object's own frame; the view merges the pieces of every object by part, so that a
// part of all the objects is one draw whatever their number.
import { BoxGeometry, BufferAttribute, BufferGeometry, Color, Float32BufferAttribute, Matrix3, Matrix4, PlaneGeometry, Euler, Quaternion, Vector3 } from 'three';

import { SCENE_PER_MM } from '../scene';
import { openingCentres, openingsPerFloor } from './house';
import { hasPointHeights } from './outlines';
import { areaGeometry, fenceSegments, gableGeometry, ribbonGeometry, roadMarkings, roadSkirt, roofGeometry } from './sceneryMeshes';
import { shownLine } from './shapes';
import type { SceneryKind, SceneryObject, SceneryPoint } from './sceneryTypes';

const S = SCENE_PER_MM;
const DEG = Math.PI / 180;

/** The parts drawn with a material of their own. */
export const SCENERY_PARTS = ['wall', 'roof', 'opening', 'fence', 'road', 'marking', 'water'] as const;
export type SceneryPart = (typeof SCENERY_PARTS)[number];

export interface Piece {
  part: SceneryPart;
  /** In the object's frame, scene units. */
  geometry: BufferGeometry;
  color: string;
}

const DEFAULT_WALL = '#e8dcc4';
const DEFAULT_ROOF = '#a0442c';
const DOOR = '#5a3a22';
const WINDOW = '#2b3440';
const MARKING_COLOR = '#f2f2ee';
const DEFAULT_ROAD = '#4b4f55';
const DEFAULT_WATER = '#3f7f9c';
export const FENCE_COLORS: Record<string, string> = { Wood: '#7a5634', Picket: '#efeae0', Wire: '#8c9096', Wall: '#a59a8a', Hedge: '#3f6b33' };

/** Where the object's frame lies in the scene: at its position and base, turned by its rotation. */
export function objectMatrix(object: SceneryObject): Matrix4 {
  const base = object.on_terrain || hasPointHeights(object) ? 0 : (object.altitude ?? 0);
  return new Matrix4().makeRotationZ((object.rotation || 0) * DEG).setPosition(object.position.x * S, object.position.y * S, base * S);
}

const placed = (geometry: BufferGeometry, position: [number, number, number], rotation?: Euler) => {
  const m = new Matrix4().compose(new Vector3(...position), new Quaternion().setFromEuler(rotation ?? new Euler()), new Vector3(1, 1, 1));
  return geometry.applyMatrix4(m);
};

/** The object's pieces; none for trees and forests, which are drawn as instances. */
export function objectPieces(object: SceneryObject): Piece[] {
  const kind = object.kind;
  switch (kind.type) {
    case 'House':
      return housePieces(kind);
    case 'Road':
      return roadPieces(kind);
    case 'Fence':
      return fencePieces(kind);
    case 'River':
      return water(ribbonGeometry(shownLine(kind.points, kind.smooth, false), kind.width), kind.color);
    case 'Lake':
      return water(areaGeometry(shownLine(kind.outline, kind.smooth, true)), kind.color);
    default:
      return [];
  }
}

function water(geometry: BufferGeometry | null, color: string): Piece[] {
  return geometry ? [{ part: 'water', geometry, color: color || DEFAULT_WATER }] : [];
}

function roadPieces(kind: Extract<SceneryKind, { type: 'Road' }>): Piece[] {
  const line = shownLine(kind.points, kind.smooth, false);
  const pieces: Piece[] = [];
  const surface = ribbonGeometry(line, kind.width, roadSkirt(line, kind.width));
  if (surface) pieces.push({ part: 'road', geometry: surface, color: kind.color || DEFAULT_ROAD });
  const markings = roadMarkings(line, kind.width, kind.center_line, kind.edge_lines);
  if (markings) pieces.push({ part: 'marking', geometry: markings, color: MARKING_COLOR });
  return pieces;
}

function housePieces(kind: Extract<SceneryKind, { type: 'House' }>): Piece[] {
  const wallHeight = kind.floors * kind.floor_height;
  const eaves = 0.15 * kind.floor_height;
  const walls = kind.wall_color || DEFAULT_WALL;
  const roofColor = kind.roof_color || DEFAULT_ROOF;
  const pieces: Piece[] = [
    { part: 'wall', geometry: placed(new BoxGeometry(kind.width * S, kind.depth * S, wallHeight * S), [0, 0, (wallHeight * S) / 2]), color: walls },
  ];
  for (const o of houseOpenings(kind)) {
    // Upright, facing out of its wall: stood up about x, then turned to the wall about z.
    const geometry = placed(new PlaneGeometry(o.width, o.height), o.position, new Euler(Math.PI / 2, 0, o.turn, 'ZXY'));
    pieces.push({ part: 'opening', geometry, color: o.door ? DOOR : WINDOW });
  }
  if (kind.roof === 'Gable') {
    pieces.push({ part: 'roof', geometry: placed(gableGeometry(kind.width, kind.depth, kind.roof_pitch), [0, 0, wallHeight * S]), color: walls });
  }
  if (kind.roof === 'Flat') {
    const slab = Math.min(0.12 * kind.floor_height, 3);
    const box = new BoxGeometry((kind.width + eaves) * S, (kind.depth + eaves) * S, slab * S);
    pieces.push({ part: 'roof', geometry: placed(box, [0, 0, (wallHeight + slab / 2) * S]), color: roofColor });
  } else {
    const roof = roofGeometry(kind.roof, kind.width, kind.depth, kind.roof_pitch, eaves);
    pieces.push({ part: 'roof', geometry: placed(roof, [0, 0, wallHeight * S]), color: roofColor });
  }
  return pieces;
}

interface Opening {
  position: [number, number, number];
  turn: number;
  width: number;
  height: number;
  door: boolean;
}

/** Windows on every floor of the four walls, and a door in the middle of the front ground floor. */
export function houseOpenings(kind: Extract<SceneryKind, { type: 'House' }>): Opening[] {
  const a = kind.floor_height;
  const out: Opening[] = [];
  const walls = [
    { length: kind.width, normal: [0, -1], turn: 0, front: true },
    { length: kind.depth, normal: [1, 0], turn: Math.PI / 2, front: false },
    { length: kind.width, normal: [0, 1], turn: Math.PI, front: false },
    { length: kind.depth, normal: [-1, 0], turn: -Math.PI / 2, front: false },
  ];
  for (const wall of walls) {
    const n = openingsPerFloor(wall.length, a);
    const half = (wall.normal[0] !== 0 ? kind.width : kind.depth) / 2;
    const tangent = [-wall.normal[1]!, wall.normal[0]!];
    const centres = openingCentres(wall.length, n);
    for (let floor = 0; floor < kind.floors; floor++) {
      centres.forEach((c, i) => {
        const door = wall.front && floor === 0 && i === Math.floor((n - 1) / 2);
        const along = c - wall.length / 2;
        const w = (door ? 0.4 : 0.35) * a;
        const h = (door ? 0.75 : 0.42) * a;
        const bottom = door ? 0 : floor * a + 0.35 * a;
        out.push({
          position: [
            (wall.normal[0]! * half + tangent[0]! * along) * S + wall.normal[0]! * 0.002,
            (wall.normal[1]! * half + tangent[1]! * along) * S + wall.normal[1]! * 0.002,
            (bottom + h / 2) * S,
          ],
          turn: wall.turn,
          width: w * S,
          height: h * S,
          door,
        });
      });
    }
  }
  return out;
}

/** A fence's thicknesses and heights, as shares of its height, by style. */
function fenceStyle(style: string) {
  const solid = style === 'Wall' || style === 'Hedge';
  // Rails: wood 0.06h thick and 0.1h high, picket 0.04h by 0.06h, wires 0.012h; walls and hedges one solid strip.
  const thickness = style === 'Hedge' ? 0.6 : style === 'Wall' ? 0.18 : style === 'Wire' ? 0.012 : style === 'Picket' ? 0.04 : 0.06;
  const rails = solid ? [0.5] : style === 'Wire' ? [0.35, 0.65, 0.95] : style === 'Picket' ? [0.3, 0.7] : [0.45, 0.85];
  const railSize = solid ? 1 : style === 'Wire' ? 0.012 : style === 'Picket' ? 0.06 : 0.1;
  const post = style === 'Wire' ? 0.05 : style === 'Picket' ? 0.07 : 0.12;
  const postHeight = style === 'Picket' ? 0.9 : 1;
  return { solid, thickness, rails, railSize, post, postHeight };
}

function fencePieces(kind: Extract<SceneryKind, { type: 'Fence' }>): Piece[] {
  const h = kind.height * S;
  const style = fenceStyle(kind.style);
  const color = FENCE_COLORS[kind.style] ?? FENCE_COLORS.Wood!;
  const boxes: BufferGeometry[] = [];
  for (const s of fenceSegments(kind.points)) {
    for (const r of style.rails) {
      const box = new BoxGeometry(s.length, style.thickness * h, style.railSize * h);
      boxes.push(placed(box, [s.x, s.y, s.z + r * h], new Euler(0, -s.pitch, s.heading, 'ZYX')));
    }
  }
  if (!style.solid) {
    const side = style.post * h;
    const postHeight = style.postHeight * h;
    for (const p of postPositions(kind.points, kind.style === 'Picket' ? kind.post_spacing / 6 : kind.post_spacing)) {
      boxes.push(placed(new BoxGeometry(side, side, postHeight), [p.x * S, p.y * S, p.z * S + postHeight / 2]));
    }
  }
  return boxes.length === 0 ? [] : [{ part: 'fence', geometry: joined(boxes), color }];
}

/** Posts every `spacing` along the line, carried over its corners, and one at its end. */
export function postPositions(points: readonly SceneryPoint[], spacing: number): { x: number; y: number; z: number }[] {
  const out: { x: number; y: number; z: number }[] = [];
  if (points.length < 2 || !(spacing > 0)) return out;
  let carry = 0;
  for (let i = 1; i < points.length; i++) {
    const a = points[i - 1]!;
    const b = points[i]!;
    const length = Math.hypot(b.x - a.x, b.y - a.y);
    for (let d = carry; d < length && out.length < 5000; d += spacing) {
      const t = d / length;
      out.push({ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t, z: (a.z ?? 0) + ((b.z ?? 0) - (a.z ?? 0)) * t });
    }
    carry = Math.max(0, spacing - ((length - carry) % spacing || spacing));
  }
  const last = points[points.length - 1]!;
  out.push({ x: last.x, y: last.y, z: last.z ?? 0 });
  return out;
}

// ---- merging -------------------------------------------------------------------------------

export interface PlacedPiece {
  geometry: BufferGeometry;
  /** Its colour; a geometry with colours of its own has them tinted by it. */
  color: string;
  /** Where it goes in the scene; as it is when absent. */
  matrix?: Matrix4;
}

const tint = new Color();

/**
 * One geometry of the pieces, each moved by its matrix and painted its colour per vertex; the
 * texture coordinates (the water's ripples) stay the object's own, so its ripples do not move
 * when it merges. Null when there is nothing.
 */
export function mergePieces(pieces: readonly PlacedPiece[], withUv = false): BufferGeometry | null {
  let vertices = 0;
  let indices = 0;
  for (const { geometry } of pieces) {
    const count = geometry.getAttribute('position').count;
    vertices += count;
    indices += geometry.index ? geometry.index.count : count;
  }
  if (vertices === 0) return null;
  const positions = new Float32Array(vertices * 3);
  const normals = new Float32Array(vertices * 3);
  const colors = new Float32Array(vertices * 3);
  const uvs = withUv ? new Float32Array(vertices * 2) : null;
  const index = new Uint32Array(indices);
  const p = new Vector3();
  const identity = new Matrix4();
  const normalMatrix = new Matrix3();
  let v = 0;
  let i = 0;
  for (const { geometry, color, matrix = identity } of pieces) {
    const position = geometry.getAttribute('position');
    const normal = geometry.getAttribute('normal');
    const own = geometry.getAttribute('color');
    const uv = geometry.getAttribute('uv');
    normalMatrix.getNormalMatrix(matrix);
    tint.set(color);
    for (let k = 0; k < position.count; k += 1) {
      const at = (v + k) * 3;
      p.fromBufferAttribute(position, k).applyMatrix4(matrix).toArray(positions, at);
      if (normal) p.fromBufferAttribute(normal, k).applyMatrix3(normalMatrix).normalize().toArray(normals, at);
      colors[at] = tint.r * (own ? own.getX(k) : 1);
      colors[at + 1] = tint.g * (own ? own.getY(k) : 1);
      colors[at + 2] = tint.b * (own ? own.getZ(k) : 1);
      if (uvs && uv) {
        uvs[(v + k) * 2] = uv.getX(k);
        uvs[(v + k) * 2 + 1] = uv.getY(k);
      }
    }
    if (geometry.index) for (let k = 0; k < geometry.index.count; k += 1) index[i + k] = geometry.index.getX(k) + v;
    else for (let k = 0; k < position.count; k += 1) index[i + k] = v + k;
    v += position.count;
    i += geometry.index ? geometry.index.count : position.count;
  }
  const merged = new BufferGeometry();
  merged.setAttribute('position', new Float32BufferAttribute(positions, 3));
  merged.setAttribute('normal', new Float32BufferAttribute(normals, 3));
  merged.setAttribute('color', new Float32BufferAttribute(colors, 3));
  if (uvs) merged.setAttribute('uv', new Float32BufferAttribute(uvs, 2));
  merged.setIndex(new BufferAttribute(index, 1));
  merged.computeBoundingSphere();
  return merged;
}

/** Several geometries of one piece as one, in their own frame. */
function joined(geometries: BufferGeometry[]): BufferGeometry {
  const merged = mergePieces(geometries.map((geometry) => ({ geometry, color: '#ffffff' }))) as BufferGeometry;
  merged.deleteAttribute('color');
  return merged;
}
