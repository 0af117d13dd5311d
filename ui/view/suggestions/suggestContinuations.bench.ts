import { bench, describe } from 'vitest';

import type { PlacedTrack } from '../geometry';
import { freePorts } from '../placement/snapping';
import { edgeCheck } from './edgeWarning';
import { overlapCheck } from './overlap';
import { suggestContinuations } from './suggestContinuations';

// 325 pieces of one maker, scale and series, so that every one is considered: straights of many
// lengths, curves of many radii and angles, and two-way turnouts.
const definitions: Record<string, unknown> = {};
const paths: Record<string, unknown> = {};
const ports: Record<string, unknown> = {};
let portId = 1;
for (let id = 1; id <= 325; id += 1) {
  const kind = id % 5;
  const a = portId++;
  const b = portId++;
  const r = 300 + (id % 13) * 40;
  const angle = ((15 + (id % 4) * 7.5) * Math.PI) / 180;
  const curveEnd = { x: r * Math.sin(angle), y: r * (1 - Math.cos(angle)) };
  ports[a] = { position: { x: 0, y: 0 }, rotation: 180 };
  const definitionPorts = [a, b];
  const definitionPaths = [1];
  if (kind === 0) {
    const c = portId++;
    ports[b] = { position: { x: 200, y: 0 }, rotation: 0 };
    ports[c] = { position: curveEnd, rotation: (angle * 180) / Math.PI };
    definitionPorts.push(c);
    definitionPaths.push(2);
    paths[`${id}_1`] = { id: 1, from_port: a, to_port: b, length: 200 };
    paths[`${id}_2`] = { id: 2, from_port: a, to_port: c, length: r * angle };
  } else if (kind % 2 === 1) {
    ports[b] = { position: { x: 50 + id, y: 0 }, rotation: 0 };
    paths[`${id}_1`] = { id: 1, from_port: a, to_port: b, length: 50 + id };
  } else {
    ports[b] = { position: curveEnd, rotation: (angle * 180) / Math.PI };
    paths[`${id}_1`] = { id: 1, from_port: a, to_port: b, length: r * angle };
  }
  definitions[id] = {
    id,
    vendor: 'Maker',
    series: 'Series',
    scale: 'HO',
    reference: `P-${id}`,
    label: `Piece ${id}`,
    track_type: kind === 0 ? 'Turnout' : 'Fixed',
    ports: definitionPorts,
    paths: definitionPaths,
  };
}
const catalogue = { definitions, paths, ports } as never;

// A layout of 200 straights in rows, the anchor at the end of the first.
const tracks: PlacedTrack[] = Array.from({ length: 200 }, (_, i) => ({
  id: i + 1,
  definition: 1,
  position: { x: (i % 20) * 400, y: Math.floor(i / 20) * 300 },
  rotation: 0,
}));
const free = freePorts(tracks, catalogue, []);
const overlaps = overlapCheck(tracks, catalogue, 16.5);
const input = {
  anchor: { track: 1, port: (definitions[1] as { ports: number[] }).ports[1] as number },
  tracks,
  catalogue,
  free,
  lastDefId: 1,
  query: '',
  preferredDefId: null,
  preferredPortId: null,
  overlaps,
};

// A baseboard round the rows, with its margins.
const board = { outline: [{ x: -300, y: -300 }, { x: 8300, y: -300 }, { x: 8300, y: 3300 }, { x: -300, y: 3300 }], margin: 50 };
const edge = edgeCheck(board, catalogue, 'HO');

describe('next-rail suggestions over a catalogue of 325 pieces', () => {
  bench('rank the continuations of a free port', () => {
    suggestContinuations(input);
  });
  bench('rank them with the baseboard edge check too', () => {
    suggestContinuations({ ...input, edge });
  });
  bench('rank them without the overlap check', () => {
    suggestContinuations({ ...input, overlaps: null });
  });
  bench('rank them for a search', () => {
    suggestContinuations({ ...input, query: 'p-1' });
  });
});
