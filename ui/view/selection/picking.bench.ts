import { OrthographicCamera, Vector3 } from 'three';
import { bench, describe } from 'vitest';

import { boxSelect, ndcRect, pickTrack } from './picking';

// 5,000 straights of 60 points each (a 300 mm piece every 5 mm), laid in rows over the view.
const tracks = new Map<number, Vector3[][]>();
for (let id = 0; id < 5000; id += 1) {
  const x = (id % 100) * 0.08 - 4;
  const y = Math.floor(id / 100) * 0.12 - 3;
  tracks.set(id, [Array.from({ length: 61 }, (_, i) => new Vector3(x + i * 0.001, y, 0))]);
}
const camera = new OrthographicCamera(-4, 4, 3, -3, 0.1, 100);
camera.position.set(0, 0, 20);
camera.lookAt(0, 0, 0);
camera.updateMatrixWorld();
const size = { width: 800, height: 600 };

describe('selection over 5,000 tracks', () => {
  bench('box selection of half the view', () => {
    boxSelect(tracks, camera, ndcRect({ x: 0, y: 0 }, { x: 400, y: 600 }, size));
  });
  bench('pick by distance', () => {
    pickTrack(tracks, camera, size, { x: 400, y: 300 });
  });
});
