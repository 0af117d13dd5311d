import { describe, expect, it } from 'vitest';

import type { PlacedTrack, ViewCatalogue } from '../geometry';
import type { PortReference } from './designChecks';
import { placedChains, realLengthChains } from './realLengthChains';

// Piece 1: a 200 mm straight along x; piece 2: 100 mm; piece 3: a turnout with one path.
const catalogue: ViewCatalogue = {
  definitions: {
    1: { id: 1, track_type: 'Fixed', ports: [11, 12], paths: [1] },
    2: { id: 2, track_type: 'Fixed', ports: [21, 22], paths: [1] },
    3: { id: 3, track_type: 'Turnout', ports: [31, 32], paths: [1] },
    4: { id: 4, track_type: 'Fixed', ports: [41, 42], paths: [1, 2] },
  },
  ports: {
    11: { position: { x: 0, y: 0 }, rotation: 180 },
    12: { position: { x: 200, y: 0 }, rotation: 0 },
    21: { position: { x: 0, y: 0 }, rotation: 180 },
    22: { position: { x: 100, y: 0 }, rotation: 0 },
    31: { position: { x: 0, y: 0 }, rotation: 180 },
    32: { position: { x: 200, y: 0 }, rotation: 0 },
    41: { position: { x: 0, y: 0 }, rotation: 180 },
    42: { position: { x: 200, y: 0 }, rotation: 0 },
  },
  paths: {
    '1_1': { id: 1, from_port: 11, to_port: 12, length: 200 },
    '2_1': { id: 1, from_port: 21, to_port: 22, length: 100 },
    '3_1': { id: 1, from_port: 31, to_port: 32, length: 200 },
    '4_1': { id: 1, from_port: 41, to_port: 42, length: 200 },
    '4_2': { id: 2, from_port: 42, to_port: 41, length: 200 },
  },
};

const track = (id: number, real: number | null, at: [number, number] = [0, 0], rotation = 0, definition = 1): PlacedTrack => ({
  id,
  definition,
  position: { x: at[0], y: at[1] },
  rotation,
  real_length: real,
});

const join = (a: number, pa: number, b: number, pb: number): [PortReference, PortReference] => [{ track: a, port: pa }, { track: b, port: pb }];

// Tracks 1, 2, 3 in a row along x, joined end to end.
const row = (reals: (number | null)[]) => reals.map((real, i) => track(i + 1, real, [i * 200, 0]));
const rowJoints = [join(1, 12, 2, 11), join(2, 12, 3, 11)];

describe('real-length chains', () => {
  it.each<[string, PlacedTrack[], [PortReference, PortReference][], number[][]]>([
    ['ratios 2.0 and 2.001 run together, 3.0 stands alone', row([400, 400.2, 600]), rowJoints, [[1, 2], [3]]],
    ['a track without a real length breaks the run', row([400, null, 400]), rowJoints, [[1], [3]]],
    ['tracks that are not joined are chains of their own', row([400, 400, 400]), [], [[1], [2], [3]]],
    ['a run starts at its end of lowest id', [track(1, 400, [200, 0]), track(2, 400, [400, 0]), track(3, 400, [0, 0])], [join(3, 12, 1, 11), join(1, 12, 2, 11)], [[2, 1, 3]]],
    ['a loop starts at its lowest id', [track(1, 400), track(2, 400), track(3, 400)], [join(1, 12, 2, 11), join(2, 12, 3, 11), join(3, 12, 1, 11)], [[1, 2, 3]]],
    ['turnouts and pieces of two paths carry no label', [track(1, 400, [0, 0], 0, 3), track(2, 400, [200, 0], 0, 4)], [join(1, 32, 2, 41)], []],
  ])('%s', (_, tracks, connections, expected) => {
    expect(realLengthChains(tracks, catalogue, connections).map((c) => c.trackIds)).toEqual(expected);
  });

  it('sums the lengths of a chain and gives its ratio', () => {
    const [chain] = realLengthChains(row([400, 400.2, null]), catalogue, rowJoints);
    expect(chain).toMatchObject({ trackIds: [1, 2], screen: 400, real: 800.2 });
    expect(chain?.ratio).toBeCloseTo(2.0005, 6);
  });

  it('takes the trimmed length as the length on screen', () => {
    const trimmed = { ...track(1, 300), port_offsets: { 11: 25, 12: 25 } };
    expect(realLengthChains([trimmed], catalogue, [])[0]).toMatchObject({ screen: 150, ratio: 2 });
  });
});

describe('where a chain is labelled', () => {
  const PUSH = 27.5 / 2 + 2;
  const placeOf = (tracks: PlacedTrack[], connections: [PortReference, PortReference][] = []) => placedChains(tracks, catalogue, connections, PUSH)[0]?.place;

  it.each<[string, PlacedTrack[], [PortReference, PortReference][], { x: number; y: number }, { x: number; y: number }]>([
    ['a straight along x: its middle, pushed towards +y', [track(1, 400)], [], { x: 100, y: PUSH }, { x: 0, y: 1 }],
    ['a straight along y: pushed towards +x', [track(1, 400, [0, 0], 90)], [], { x: PUSH, y: 100 }, { x: 1, y: 0 }],
    // 100 mm walked backwards from x = 300, then the 200 mm one from its to port: halfway is x = 150.
    ['halfway along tracks walked backwards', [track(1, 200, [300, 0], 180, 2), track(2, 400)], [join(1, 22, 2, 12)], { x: 150, y: PUSH }, { x: 0, y: 1 }],
    // An L: the joint is halfway; the centre lies inside the corner, so the label goes outside.
    ['an L: away from its centre', [track(1, 400), track(2, 400, [200, 0], 90)], [join(1, 12, 2, 11)], { x: 200, y: -PUSH }, { x: 0, y: -1 }],
  ])('%s', (_, tracks, connections, at, side) => {
    const place = placeOf(tracks, connections);
    expect(place?.at.x).toBeCloseTo(at.x, 3);
    expect(place?.at.y).toBeCloseTo(at.y, 3);
    expect(place?.side.x).toBeCloseTo(side.x, 6);
    expect(place?.side.y).toBeCloseTo(side.y, 6);
  });

  it('stands at the height of the track there', () => {
    const climbing = { ...track(1, 400), port_altitudes: { 11: 0, 12: 10 } };
    expect(placeOf([climbing])?.at.z).toBeCloseTo(5, 3);
  });
});
