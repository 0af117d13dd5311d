import { describe, expect, it } from 'vitest';

import type { PlacedTrack, ViewCatalogue } from '../geometry';
import { activePathId, nearestPort, positionAt } from './pickGeometry';

// Piece 1: a 200 mm straight. Piece 3: a turnout with a straight path and a second one.
const catalogue: ViewCatalogue = {
  definitions: {
    1: { id: 1, track_type: 'Fixed', ports: [11, 12], paths: [1] },
    3: { id: 3, track_type: 'Turnout', ports: [31, 32, 33], paths: [1, 2] },
  },
  ports: {
    11: { position: { x: 0, y: 0 }, rotation: 180 },
    12: { position: { x: 200, y: 0 }, rotation: 0 },
    31: { position: { x: 0, y: 0 }, rotation: 180 },
    32: { position: { x: 200, y: 0 }, rotation: 0 },
    33: { position: { x: 190, y: 40 }, rotation: 20 },
  },
  paths: {
    '1_1': { id: 1, from_port: 11, to_port: 12, length: 200 },
    '3_1': { id: 1, from_port: 31, to_port: 32, length: 200 },
    '3_2': { id: 2, from_port: 31, to_port: 33, length: 196 },
  },
};

// A straight laid at (1000, 500) mm and turned a quarter turn: it runs north from there.
const north: PlacedTrack = { id: 7, definition: 1, position: { x: 1000, y: 500 }, rotation: 90 };
const world = (x: number, y: number) => ({ x: x * 0.01, y: y * 0.01 });

describe('places picked on a track', () => {
  it.each([
    ['near its start', world(1003, 520), 11],
    ['near its end', world(998, 690), 12],
    ['past the middle', world(1000, 601), 12],
  ])('the nearest port %s', (_name, point, port) => {
    expect(nearestPort(north, point, catalogue)).toBe(port);
  });

  it.each([
    [world(1000, 500), 0],
    [world(1004, 550), 50],
    [world(1000, 700), 200],
    [world(1000, 760), 200],
  ])('the position on the path under %j', (point, abscissa) => {
    const position = positionAt(north, point, catalogue);
    expect(position?.track_id).toBe(7);
    expect(position?.path_id).toBe(1);
    expect(position?.abscissa).toBeCloseTo(abscissa, 0);
  });

  it('measures a flexible track by its own length', () => {
    const flexible = { ...north, flexible_data: { length: 400 } };
    expect(positionAt(flexible, world(1000, 600), catalogue)?.abscissa).toBeCloseTo(200, 0);
  });

  it.each([
    [2, 2],
    [null, 1],
    [99, 1],
  ])('a turnout whose active path is %s is measured on path %i', (active, path) => {
    expect(activePathId({ id: 3, definition: 3, position: { x: 0, y: 0 }, rotation: 0, active_path_id: active }, catalogue)).toBe(path);
  });
});
