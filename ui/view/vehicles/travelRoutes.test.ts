import { describe, expect, it } from 'vitest';
import { Vector3 } from 'three';

import { connectionIndex, routeSteps, shortenedEnd } from './travelRoutes';
import { straightCatalogue, straightLine } from './vehicleFixture';

// Three straights; the middle one laid the other way round, so the walk crosses it backwards.
const tracks = straightLine(3);
tracks[2] = { id: 2, definition: 1, position: { x: 400, y: 0 }, rotation: 180 };
const connections = [
  [{ track: 1, port: 12 }, { track: 2, port: 12 }],
  [{ track: 2, port: 11 }, { track: 3, port: 11 }],
];
const blocks = { 7: { from: { track: 1, port: 11 }, to: { track: 1, port: 12 } } };

describe('travel routes', () => {
  it('takes each step forwards or backwards from the port the walk enters by', () => {
    const route = { id: 1, from: { block_id: 7, side: 'End' }, path: [[2, 1], [3, 1]] as [number, number][] };
    expect(routeSteps(route, blocks, connectionIndex(connections), tracks, straightCatalogue)).toEqual([
      { trackId: 2, pathId: 1, backwards: true },
      { trackId: 3, pathId: 1, backwards: false },
    ]);
  });

  it('leaves out a step of an unknown track and a route from an unknown block', () => {
    const route = { id: 1, from: { block_id: 7, side: 'End' }, path: [[9, 1], [2, 1]] as [number, number][] };
    expect(routeSteps(route, blocks, connectionIndex(connections), tracks, straightCatalogue)).toHaveLength(1);
    expect(routeSteps({ ...route, from: { block_id: 8 } }, blocks, connectionIndex(connections), tracks, straightCatalogue)).toEqual([]);
  });

  it('shortens the last step to leave room for the arrow head', () => {
    const points = [new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(2, 0, 0)];
    const end = shortenedEnd(points);
    expect(end?.points.at(-1)?.x).toBeCloseTo(1.8, 6);
    expect(end?.tip.x).toBeCloseTo(1.9, 6);
  });
});
