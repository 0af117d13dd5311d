import { BufferGeometry, Color, Float32BufferAttribute, Matrix4 } from 'three';
import { describe, expect, it } from 'vitest';

import { mergePieces, objectMatrix, objectPieces, type SceneryPart } from './sceneryPieces';
import type { SceneryKind, SceneryObject } from './sceneryTypes';

const object = (kind: SceneryKind, extra: Partial<SceneryObject> = {}): SceneryObject => ({ id: 1, position: { x: 0, y: 0 }, rotation: 0, kind, ...extra });
const house = (roof: string, wall_color = '#e8dcc4'): SceneryKind => ({ type: 'House', width: 90, depth: 30, floors: 2, floor_height: 30, roof, roof_pitch: 40, wall_color, roof_color: '' });
const parts = (kind: SceneryKind) => objectPieces(object(kind)).map((p) => p.part);
const count = (list: SceneryPart[], part: SceneryPart) => list.filter((p) => p === part).length;

describe('the pieces of each kind', () => {
  it.each([
    // Two floors of six openings: two on each long wall, one on each short wall (the front's door among them).
    ['a gable house', house('Gable'), { wall: 1, opening: 12, roof: 2 }],
    ['a hip house', house('Hip'), { wall: 1, opening: 12, roof: 1 }],
    ['a flat-roofed house', house('Flat'), { wall: 1, opening: 12, roof: 1 }],
  ])('%s: walls, openings and roof', (_, kind, expected) => {
    const list = parts(kind);
    for (const [part, n] of Object.entries(expected)) expect(count(list, part as SceneryPart)).toBe(n);
    const door = objectPieces(object(kind)).filter((p) => p.color === '#5a3a22');
    expect(door).toHaveLength(1);
  });

  it('paints the gable ends in the walls\' colour and falls back to the default colours', () => {
    const pieces = objectPieces(object(house('Gable', '#123456')));
    expect(pieces.filter((p) => p.part === 'roof').map((p) => p.color).sort()).toEqual(['#123456', '#a0442c']);
  });

  it.each([
    ['Wood', true],
    ['Picket', true],
    ['Wire', true],
    ['Wall', false],
    ['Hedge', false],
  ])('a %s fence is one piece, with posts: %s', (style, posts) => {
    const kind = { type: 'Fence', points: [{ x: 0, y: 0 }, { x: 100, y: 0 }], style, height: 10, post_spacing: 25 } as SceneryKind;
    const [piece, ...rest] = objectPieces(object(kind));
    expect(rest).toEqual([]);
    expect(piece!.part).toBe('fence');
    // A box has 24 corners: the rails alone, or the rails and the posts.
    const rails = style === 'Wire' ? 3 : style === 'Wall' || style === 'Hedge' ? 1 : 2;
    const boxes = piece!.geometry.getAttribute('position').count / 24;
    if (posts) expect(boxes).toBeGreaterThan(rails);
    else expect(boxes).toBe(rails);
  });

  it('draws a road as its surface and its markings, water as water, and trees not at all', () => {
    expect(parts({ type: 'Road', points: [{ x: 0, y: 0 }, { x: 500, y: 0 }], width: 60, color: '', smooth: false, center_line: 'Dashed', edge_lines: true })).toEqual(['road', 'marking']);
    expect(parts({ type: 'Road', points: [{ x: 0, y: 0 }, { x: 500, y: 0 }], width: 60, color: '', smooth: false, center_line: 'None', edge_lines: false })).toEqual(['road']);
    expect(parts({ type: 'River', points: [{ x: 0, y: 0 }, { x: 500, y: 0 }], width: 60, depth: 10, color: '', smooth: false })).toEqual(['water']);
    expect(parts({ type: 'Lake', outline: [{ x: 0, y: 0 }, { x: 100, y: 0 }, { x: 50, y: 80 }], depth: 10, color: '', smooth: false })).toEqual(['water']);
    expect(parts({ type: 'Tree', variant: 'Bush', height: 20, color: '', seed: 1 })).toEqual([]);
    // A lake of two points bounds nothing.
    expect(parts({ type: 'Lake', outline: [{ x: 0, y: 0 }, { x: 100, y: 0 }], depth: 10, color: '', smooth: false })).toEqual([]);
  });

  it('sets an object at its position, turned, on its altitude unless its points carry the heights', () => {
    const at = (o: SceneryObject) => {
      const m = objectMatrix(o).elements;
      return [m[12], m[13], m[14], Math.round(Math.atan2(m[1]!, m[0]!) * 180 / Math.PI)].map((v) => Math.round(v! * 1000) / 1000);
    };
    expect(at(object(house('Gable'), { position: { x: 100, y: -200 }, rotation: 90, altitude: 50 }))).toEqual([1, -2, 0.5, 90]);
    expect(at(object(house('Gable'), { altitude: 50, on_terrain: true }))).toEqual([0, 0, 0, 0]);
    const road = { type: 'Road', points: [], width: 1, color: '', smooth: false, center_line: 'None', edge_lines: false } as SceneryKind;
    expect(at(object(road, { altitude: 50 }))).toEqual([0, 0, 0, 0]);
  });
});

const triangle = (color?: [number, number, number]) => {
  const g = new BufferGeometry();
  g.setAttribute('position', new Float32BufferAttribute([0, 0, 0, 1, 0, 0, 0, 1, 0], 3));
  g.setAttribute('normal', new Float32BufferAttribute([1, 0, 0, 1, 0, 0, 1, 0, 0], 3));
  if (color) g.setAttribute('color', new Float32BufferAttribute([...color, ...color, ...color], 3));
  return g;
};

describe('merged pieces', () => {
  it('moves each piece by its matrix, its normals turned with it, and offsets its indices', () => {
    const merged = mergePieces([
      { geometry: triangle(), color: '#ffffff' },
      { geometry: triangle(), color: '#ffffff', matrix: new Matrix4().makeRotationZ(Math.PI / 2).setPosition(10, 0, 0) },
    ])!;
    const position = merged.getAttribute('position');
    const normal = merged.getAttribute('normal');
    expect(Array.from(merged.getIndex()!.array)).toEqual([0, 1, 2, 3, 4, 5]);
    expect([position.getX(4), position.getY(4)].map((v) => Math.round(v * 1e6) / 1e6)).toEqual([10, 1]);
    expect([normal.getX(3), normal.getY(3)].map((v) => Math.round(v * 1e6) / 1e6)).toEqual([0, 1]);
  });

  it('paints each piece its colour, tinting the colours a piece has of its own', () => {
    const red = new Color('#ff0000');
    const merged = mergePieces([
      { geometry: triangle(), color: '#ff0000' },
      { geometry: triangle([0.5, 0.5, 0.5]), color: '#ffffff' },
    ])!;
    const color = merged.getAttribute('color');
    expect([color.getX(0), color.getY(0), color.getZ(0)]).toEqual([red.r, red.g, red.b]);
    expect([color.getX(5), color.getY(5), color.getZ(5)]).toEqual([0.5, 0.5, 0.5]);
  });

  it('is nothing without pieces', () => {
    expect(mergePieces([])).toBeNull();
  });
});
