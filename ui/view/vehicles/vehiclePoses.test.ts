import { describe, expect, it } from 'vitest';

import { straightCatalogue, straightLine, trainsOn } from './vehicleFixture';
import { vehiclePoses, type MirroredLocomotive } from './vehiclePoses';

const tracks = straightLine(3);
const base = { trains: {}, tracks, catalogue: straightCatalogue, visible: null, normalExecution: false, projectScale: 'HO' };
const loco = (more: Partial<MirroredLocomotive>): MirroredLocomotive => ({
  id: 1,
  position: { track_id: 2, path_id: 1, abscissa: 50 },
  forward_direction: true,
  status: 'Stopped',
  ...more,
});
const heading = (z: number) => Math.round(Math.cos(z));

describe('vehicle poses', () => {
  it('places a locomotive on its track, lifted onto the rails', () => {
    const [pose] = vehiclePoses({ ...base, locomotives: { 1: loco({}) } });
    expect(pose?.position.x).toBeCloseTo(2.5, 6);
    expect(pose?.position.z).toBeCloseTo(0.0295, 6);
  });

  it.each([
    [true, false, 1],
    [false, true, 1],
    [false, false, -1],
    [true, true, -1],
  ])('faces forward %s, reversed in its train %s: heading %i', (forward, reversed, cos) => {
    const [pose] = vehiclePoses({ ...base, locomotives: { 1: loco({ forward_direction: forward, reversed_in_train: reversed }) } });
    expect(heading(pose?.rotation.z ?? 0)).toBe(cos);
  });

  it('leaves out what is off the network, on a hidden track or on a missing one', () => {
    const locomotives = {
      1: loco({ status: 'OffNetwork' }),
      2: loco({ id: 2, position: { track_id: 3, path_id: 1, abscissa: 0 } }),
      3: loco({ id: 3, position: { track_id: 9, path_id: 1, abscissa: 0 } }),
      4: loco({ id: 4 }),
    };
    const poses = vehiclePoses({ ...base, locomotives, visible: new Set([1, 2]) });
    expect(poses.map((p) => p.id)).toEqual([4]);
  });

  it.each([
    [false, false],
    [true, true],
  ])('fades a lost position only in Normal execution (Normal %s)', (normal, faded) => {
    const [pose] = vehiclePoses({ ...base, normalExecution: normal, locomotives: { 1: loco({ position_lost: true }) } });
    expect(pose?.faded).toBe(faded);
  });

  it('poses the wagons of a train on the network with their train, in the lead scale', () => {
    const { locomotives, trains } = trainsOn(1, 2);
    const poses = vehiclePoses({ ...base, tracks: straightLine(3), locomotives, trains });
    expect(poses.map((p) => [p.kind, p.trainId, p.scale])).toEqual([
      ['locomotive', 101, 'HO'],
      ['wagon', 101, 'HO'],
      ['wagon', 101, 'HO'],
    ]);
    expect(poses[2]?.position.x).toBeCloseTo(4.73, 6);
  });
});
