import { describe, expect, it } from 'vitest';

import { trackPolylines, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { linesOfTracks, sameLinesKept, trackLines } from './trackLines';

// A 200 mm straight.
const infra: ViewCatalogue = {
  definitions: { 1: { id: 1, track_type: 'Fixed', ports: [11, 12], paths: [1] } },
  ports: { 11: { position: { x: 0, y: 0 }, rotation: 180 }, 12: { position: { x: 200, y: 0 }, rotation: 0 } },
  paths: { '1_1': { id: 1, from_port: 11, to_port: 12, length: 200 } },
};

const straight = (id: number, x: number): PlacedTrack => ({ id, definition: 1, position: { x, y: 0 }, rotation: 0 });

describe('the relief lines of the tracks, kept per track', () => {
  // New track objects for each case: what a track object gave is kept across the cases.
  const pair = () => [straight(1, 0), straight(2, 300)] as const;

  it('are those of all the tracks at once, in their order', () => {
    const [a, b] = pair();
    expect(linesOfTracks([a, b], infra, 10, null)).toEqual(trackLines(trackPolylines([a, b], infra), 10, null));
  });

  it.each<[string, (a: PlacedTrack, b: PlacedTrack) => PlacedTrack[], Record<string, unknown> | null, number, boolean[]]>([
    ['nothing changed', (a, b) => [a, b], null, 10, [true, true]],
    ['the second track moved', (a) => [a, straight(2, 350)], null, 10, [true, false]],
    ['a structure chosen for the first', (a, b) => [a, b], { 1: 'Cutting' }, 10, [false, true]],
    ['another cell size', (a, b) => [a, b], null, 20, [false, false]],
  ])('%s: an unchanged track gives back its very lines', (_, edit, choices, cell, kept) => {
    const [a, b] = pair();
    const first = linesOfTracks([a, b], infra, 10, null);
    const tracks = edit(a, b);
    const again = linesOfTracks(tracks, infra, cell, choices);
    expect(again.map((line, i) => line === first[i])).toEqual(kept);
    expect(again).toEqual(trackLines(trackPolylines(tracks, infra), cell, choices));
  });

  it('keep the list itself when it holds the same lines', () => {
    const [a, b] = pair();
    const first = linesOfTracks([a, b], infra, 10, null);
    expect(sameLinesKept(first, linesOfTracks([a, b], infra, 10, null))).toBe(first);
    expect(sameLinesKept(first, linesOfTracks([b, a], infra, 10, null))).not.toBe(first);
  });
});
