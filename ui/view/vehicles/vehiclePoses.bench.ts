// The view's per-change work for vehicles: 20 trains of 5 vehicles on a long line.
import { bench, describe } from 'vitest';

import { straightCatalogue, straightLine, trainsOn } from './vehicleFixture';
import { vehiclePoses } from './vehiclePoses';

const { locomotives, trains, trackCount } = trainsOn(20, 4);
const tracks = straightLine(Math.max(trackCount, 5000));
const input = { locomotives, trains, tracks, catalogue: straightCatalogue, visible: null, normalExecution: false, projectScale: 'HO' };
vehiclePoses(input);

describe('vehicle poses', () => {
  bench('20 trains of 5 vehicles', () => {
    // Every train moved since the last frame: new positions, the same tracks.
    for (const loco of Object.values(locomotives)) if (loco.position) loco.position = { ...loco.position, abscissa: (loco.position.abscissa + 1) % 200 };
    vehiclePoses(input);
  });
});
