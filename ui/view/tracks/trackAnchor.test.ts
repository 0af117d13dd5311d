import { describe, expect, it } from 'vitest';

import { trackAnchor } from './TrackLabels';

const catalogue = {
  definitions: { 1: { id: 1, ports: [1, 2], paths: [1] }, 2: { id: 2, ports: [3, 4], paths: [] } },
  ports: {
    1: { position: { x: 0, y: 0 }, rotation: 180 },
    2: { position: { x: 200, y: 0 }, rotation: 0 },
    3: { position: { x: 0, y: 0 }, rotation: 180 },
    4: { position: { x: 100, y: 60 }, rotation: 0 },
  },
  paths: { '1_1': { id: 1, from_port: 1, to_port: 2, length: 200 } },
};
const track = (definition: number) => ({ id: 5, definition, position: { x: 0, y: 0 }, rotation: 0 });

describe('label anchor', () => {
  it('hangs over the middle of the first drawn path', () => {
    expect(trackAnchor(track(1), catalogue).toArray().map((v) => Number(v.toFixed(6)))).toEqual([1, 0, 0.05]);
  });

  it('falls back to the middle of the ports without a path', () => {
    expect(trackAnchor(track(2), catalogue).toArray()).toEqual([0.5, 0.3, 0.05]);
  });
});
