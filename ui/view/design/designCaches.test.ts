// The design checks keep each piece's curve and each track's drawing between runs; another
// project opened lets them go, even when its catalogue is the very same object.
import { describe, expect, it, vi } from 'vitest';

import type { PlacedTrack, ViewCatalogue } from '../geometry';
import { releaseProjectCaches } from '../projectCaches';
import { designIssues } from './designChecks';

const sampled = vi.hoisted(() => ({ curves: 0 }));
vi.mock('../geometry', async (original) => {
  const actual = await original<typeof import('../geometry')>();
  return {
    ...actual,
    drawnCurve: (...args: Parameters<typeof actual.drawnCurve>) => {
      sampled.curves += 1;
      return actual.drawnCurve(...args);
    },
  };
});

const catalogue: ViewCatalogue = {
  definitions: { 1: { id: 1, track_type: 'Fixed', scale: 'HO', ports: [11, 12], paths: [1] } },
  ports: { 11: { position: { x: 0, y: 0 }, rotation: 180 }, 12: { position: { x: 200, y: 0 }, rotation: 0 } },
  paths: { '1_1': { id: 1, from_port: 11, to_port: 12, length: 200 } },
};
const tracks: PlacedTrack[] = [1, 2, 3].map((id) => ({ id, definition: 1, position: { x: 0, y: id * 300 }, rotation: 0, port_altitudes: { 11: id * 10, 12: id * 10 } }));
const run = () => designIssues({ tracks, catalogue, connections: [], baseboard: null, metadata: { scale: 'HO' } });

describe('what the design checks keep for the open project', () => {
  it.each<[string, boolean, number]>([
    ['the same project checked again samples nothing', false, 0],
    ['another project opened samples every piece again', true, 3],
  ])('%s', (_, replaced, curves) => {
    run();
    if (replaced) releaseProjectCaches();
    sampled.curves = 0;
    run();
    expect(sampled.curves).toBe(curves);
  });
});
