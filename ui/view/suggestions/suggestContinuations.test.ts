import { describe, expect, it } from 'vitest';

import type { PlacedTrack } from '../geometry';
import { freePorts, type Connection } from '../placement/snapping';
import { edgeCheck } from './edgeWarning';
import { overlapCheck } from './overlap';
import { suggestContinuations, type SuggestionInput } from './suggestContinuations';

// A small N-scale series: a 100 mm straight, a 30° curve of radius 360 mm, and a turnout whose
// straight road is the straight and whose branch is the curve.
const R = 360;
const end = { x: R * Math.sin(Math.PI / 6), y: R * (1 - Math.cos(Math.PI / 6)) };
const piece = (id: number, reference: string, label: string, track_type: string, ports: number[], paths: number[]) => ({
  id,
  vendor: 'Peco',
  series: 'Streamline',
  scale: 'N',
  reference,
  label,
  track_type,
  ports,
  paths,
});
const catalogue = {
  definitions: {
    '1': piece(1, 'SL-E100', 'Straight', 'Fixed', [11, 12], [1]),
    '2': piece(2, 'SL-E360', 'Curve R1', 'Fixed', [21, 22], [2]),
    '3': piece(3, 'SL-E391F', 'Turnout left', 'Turnout', [31, 32, 33], [3, 4]),
    '4': { ...piece(4, 'SL-E200', 'Other vendor straight', 'Fixed', [11, 12], [1]), vendor: 'Other' },
  },
  paths: {
    '1_1': { id: 1, from_port: 11, to_port: 12, length: 100 },
    '2_2': { id: 2, from_port: 21, to_port: 22, length: (R * Math.PI) / 6 },
    '3_3': { id: 3, from_port: 31, to_port: 32, length: 100 },
    '3_4': { id: 4, from_port: 31, to_port: 33, length: (R * Math.PI) / 6 },
    '4_1': { id: 1, from_port: 11, to_port: 12, length: 100 },
  },
  ports: {
    '11': { position: { x: 0, y: 0 }, rotation: 180 },
    '12': { position: { x: 100, y: 0 }, rotation: 0 },
    '21': { position: { x: 0, y: 0 }, rotation: 180 },
    '22': { position: end, rotation: 30 },
    '31': { position: { x: 0, y: 0 }, rotation: 180 },
    '32': { position: { x: 100, y: 0 }, rotation: 0 },
    '33': { position: end, rotation: 30 },
  },
};

const track = (id: number, definition: number, x: number, y: number, rotation = 0): PlacedTrack => ({ id, definition, position: { x, y }, rotation });

function input(tracks: PlacedTrack[], anchor: { track: number; port: number }, extra: Partial<SuggestionInput> = {}, connections: Connection[] = []): SuggestionInput {
  return {
    anchor,
    tracks,
    catalogue,
    free: freePorts(tracks, catalogue, connections),
    lastDefId: 1,
    query: '',
    preferredDefId: null,
    preferredPortId: null,
    ...extra,
  };
}

const summary = (list: ReturnType<typeof suggestContinuations>) => list.map((s) => [s.reference, s.ghostPortId, s.score, s.reason, s.turn]);

describe('suggestContinuations', () => {
  it('after a straight: the same straight first (30 + 15), the curve, the turnout last (−12)', () => {
    const list = suggestContinuations(input([track(1, 1, 0, 0)], { track: 1, port: 12 }));
    expect(summary(list)).toEqual([
      ['SL-E100', 11, 45, 'continues', 'straight'],
      ['SL-E360', 21, 0, null, 'left'],
      ['SL-E391F', 31, -12, null, 'branch'],
    ]);
    expect(list.every((s) => s.reference !== 'SL-E200')).toBe(true);
    expect(list[0]?.pos.x).toBeCloseTo(1, 9);
  });

  it('gives +6 to a piece whose far end comes nearer to a free port ahead', () => {
    const tracks = [track(1, 1, 0, 0), track(2, 1, 1000, 0)];
    const [first] = suggestContinuations(input(tracks, { track: 1, port: 12 }));
    expect(first).toMatchObject({ reference: 'SL-E100', score: 51 });
  });

  it('ranks first the piece that closes onto a free port, with reason "closes"', () => {
    // A straight whose free end waits where the curve laid at the anchor would end.
    const tracks = [track(1, 1, 0, 0), track(2, 1, 100 + end.x, end.y, 30)];
    const [first] = suggestContinuations(input(tracks, { track: 1, port: 12 }));
    expect(first).toMatchObject({ reference: 'SL-E360', reason: 'closes', closes: [{ track: 2, port: 11 }] });
    expect(first?.score).toBeGreaterThanOrEqual(100);
  });

  it('after a curve: the same curve the same way continues (+30), the other way +4', () => {
    const list = suggestContinuations(input([track(1, 2, 0, 0)], { track: 1, port: 22 }, { lastDefId: 2 }));
    const curve = list.find((s) => s.reference === 'SL-E360');
    expect(curve).toMatchObject({ ghostPortId: 21, turn: 'left', reason: 'continues', score: 45 });
  });

  it('after the straight road of a turnout, a straight gains +6', () => {
    const list = suggestContinuations(input([track(1, 3, 0, 0)], { track: 1, port: 32 }, { lastDefId: 3 }));
    expect(list.find((s) => s.reference === 'SL-E100')).toMatchObject({ score: 6, turn: 'straight' });
    expect(list[0]?.reference).toBe('SL-E100');
  });

  it.each([
    { query: 'SL-E3', first: 'SL-E360', bonus: true },
    { query: 'sl-e39', first: 'SL-E391F', bonus: true },
    { query: 'sle39', first: 'SL-E391F', bonus: false },
  ])('a search for "$query" lists matching pieces, the prefix bonus $bonus', ({ query, first, bonus }) => {
    const list = suggestContinuations(input([track(1, 1, 0, 0)], { track: 1, port: 12 }, { query }));
    expect(list[0]?.reference).toBe(first);
    const turnout = list.find((s) => s.reference === 'SL-E391F');
    expect(turnout?.score).toBe(bonus ? 8 : -12);
  });

  it('puts the preferred piece and port first', () => {
    const list = suggestContinuations(input([track(1, 1, 0, 0)], { track: 1, port: 12 }, { preferredDefId: 3, preferredPortId: 32 }));
    expect(list[0]).toMatchObject({ reference: 'SL-E391F', ghostPortId: 32 });
  });

  it('keeps an overlapping candidate but lists it after the clean ones', () => {
    const list = suggestContinuations(
      input([track(1, 1, 0, 0)], { track: 1, port: 12 }, { overlaps: (piece) => piece.definition === 1 }),
    );
    expect(list.map((s) => [s.reference, s.warning])).toEqual([
      ['SL-E360', null],
      ['SL-E391F', null],
      ['SL-E100', 'overlaps'],
    ]);
  });

  // The anchor straight from x = 0 to 100; the next straight would end at x = 200, the curve at
  // x = 280, y = 48 (both 7.5 mm wide each side in N).
  it.each([
    { name: 'a board the curve runs off', right: 250, top: 1000, margin: 10, straight: null, curve: 'off_baseboard' },
    { name: 'a board whose margin the straight enters', right: 250, top: 1000, margin: 60, straight: 'edge_margin', curve: 'off_baseboard' },
    { name: 'a board the curve leaves sideways', right: 1000, top: 30, margin: 0, straight: null, curve: 'off_baseboard' },
    { name: 'a roomy board', right: 1000, top: 1000, margin: 50, straight: null, curve: null },
  ])('on $name, the baseboard edge check warns of it and lists it after the clean ones', ({ right, top, margin, straight, curve }) => {
    const board = { outline: [{ x: -100, y: -200 }, { x: right, y: -200 }, { x: right, y: top }, { x: -100, y: top }], margin };
    const list = suggestContinuations(
      input([track(1, 1, 0, 0)], { track: 1, port: 12 }, { edge: edgeCheck(board, catalogue as never, 'N') }),
    );
    const warning = (reference: string) => list.find((s) => s.reference === reference)?.warning ?? null;
    expect([warning('SL-E100'), warning('SL-E360')]).toEqual([straight, curve]);
    const clean = list.filter((s) => s.warning === null).length;
    expect(list.slice(clean).every((s) => s.warning !== null)).toBe(true);
  });

  it('tests the overlap at the height of the anchor, up a ramp too', () => {
    // Both tracks 100 mm up, a straight waiting 50 mm ahead of the anchor.
    const up = (t: PlacedTrack): PlacedTrack => ({ ...t, port_altitudes: { '11': 100, '12': 100 } });
    const tracks = [up(track(1, 1, 0, 0)), up(track(2, 1, 150, 0))];
    const overlaps = overlapCheck(tracks, catalogue as never, 9);
    const list = suggestContinuations(input(tracks, { track: 1, port: 12 }, { overlaps }));
    expect(list.find((s) => s.reference === 'SL-E100')).toMatchObject({ warning: 'overlaps', altitude: 100 });
  });

  it('offers nothing for an anchor that is no longer a free port', () => {
    const tracks = [track(1, 1, 0, 0), track(2, 1, 100, 0)];
    const joined: Connection[] = [[{ track: 1, port: 12 }, { track: 2, port: 11 }]];
    expect(suggestContinuations(input(tracks, { track: 1, port: 12 }, {}, joined))).toEqual([]);
  });
});
