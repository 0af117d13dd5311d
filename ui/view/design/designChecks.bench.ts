// The design checks run on every change: 2,000 joined straights in rows, half of them climbing,
// on a baseboard, must stay within a frame or two.
import { bench, describe } from 'vitest';

import type { PlacedTrack, ViewCatalogue } from '../geometry';
import { designIssues, type DesignInput } from './designChecks';

const catalogue: ViewCatalogue = {
  definitions: { 1: { id: 1, track_type: 'Fixed', scale: 'HO', ports: [11, 12], paths: [1] } },
  ports: { 11: { position: { x: 0, y: 0 }, rotation: 180 }, 12: { position: { x: 200, y: 0 }, rotation: 0 } },
  paths: { '1_1': { id: 1, from_port: 11, to_port: 12, length: 200 } },
};

const ROW = 40;
const tracks: PlacedTrack[] = [];
const connections: [{ track: number; port: number }, { track: number; port: number }][] = [];
for (let i = 0; i < 2000; i += 1) {
  const row = Math.floor(i / ROW);
  const col = i % ROW;
  const z0 = row % 2 === 0 ? col * 4 : 0;
  tracks.push({ id: i + 1, definition: 1, position: { x: col * 200, y: row * 60 }, rotation: 0, port_altitudes: { 11: z0, 12: row % 2 === 0 ? z0 + 4 : 0 } });
  if (col > 0) connections.push([{ track: i, port: 12 }, { track: i + 1, port: 11 }]);
}
// Crossing tracks over the rows, for the clearance grid.
for (let k = 0; k < 20; k += 1) tracks.push({ id: 3000 + k, definition: 1, position: { x: k * 400 + 100, y: -100 }, rotation: 90, port_altitudes: { 11: 50, 12: 50 } });

const input: DesignInput = {
  tracks,
  catalogue,
  connections,
  baseboard: { outline: [{ x: -100, y: -200 }, { x: 8000, y: -200 }, { x: 8000, y: 3000 }, { x: -100, y: 3000 }], margin: 50 },
  metadata: { scale: 'HO' },
};

let edit = 0;

describe('design checks', () => {
  // What the view does on each change: one track replaced, the others' drawings known already.
  bench('2,000 tracks with heights, joints and a baseboard, after one track moved', () => {
    edit += 1;
    const moved = { ...(tracks[edit % 2000] as PlacedTrack) };
    designIssues({ ...input, tracks: tracks.map((t, i) => (i === edit % 2000 ? moved : t)) });
  });
  bench('the same from nothing (a project just opened)', () => {
    designIssues({ ...input, tracks: tracks.map((t) => ({ ...t })) });
  });
});
