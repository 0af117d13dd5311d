import { Vector3 } from 'three';
import { describe, expect, it } from 'vitest';

import type { PlacedTrack, ViewCatalogue } from '../geometry';
import { groupEndLinks, groupPivot, movedPose, rememberPose, snapGroup, trackAt } from './groupMove';
import {
  facing,
  freePorts,
  heldConnections,
  mateToPort,
  nextAnchorPort,
  placementLinks,
  snapToFreePort,
  turned,
  type Connection,
  type FreePort,
} from './snapping';

// A straight of 100 mm (ports 1 → 2) and a turnout (point 3, straight 4, diverging 5).
const catalogue: ViewCatalogue = {
  definitions: {
    1: { id: 1, track_type: 'Fixed', ports: [1, 2], paths: [1] },
    2: { id: 2, track_type: 'Turnout', ports: [3, 4, 5], paths: [1, 2] },
  },
  paths: {
    '1_1': { id: 1, from_port: 1, to_port: 2, length: 100 },
    '2_1': { id: 1, from_port: 3, to_port: 4, length: 200 },
    '2_2': { id: 2, from_port: 3, to_port: 5, length: 195 },
  },
  ports: {
    1: { position: { x: 0, y: 0 }, rotation: 180 },
    2: { position: { x: 100, y: 0 }, rotation: 0 },
    3: { position: { x: 0, y: 0 }, rotation: 180 },
    4: { position: { x: 200, y: 0 }, rotation: 0 },
    5: { position: { x: 190, y: 30 }, rotation: 15 },
  },
};

const straight = (id: number, x: number, y = 0, rotation = 0, extra: Partial<PlacedTrack> = {}): PlacedTrack => ({
  id,
  definition: 1,
  position: { x, y },
  rotation,
  ...extra,
});

const link = (a: [number, number], b: [number, number]): Connection => [
  { track: a[0], port: a[1] },
  { track: b[0], port: b[1] },
];

describe('free ports', () => {
  const tracks = [straight(1, 0), straight(2, 100), straight(3, 500)];
  const connections = [link([1, 2], [2, 1]), link([2, 1], [1, 2])];

  it('leave out the ports a connection uses and give their world pose', () => {
    const free = freePorts(tracks, catalogue, connections);
    expect(free.map((f) => `${f.pr.track}:${f.pr.port}`)).toEqual(['1:1', '2:2', '3:1', '3:2']);
    const far = free.find((f) => f.pr.track === 2 && f.pr.port === 2)!;
    expect(far.worldPos.x).toBeCloseTo(2, 9);
    expect(far.worldRot).toBeCloseTo(0, 9);
  });

  it('count a link from a selected track to an unselected one as broken', () => {
    expect(heldConnections(connections, [2])).toEqual([]);
    expect(heldConnections(connections, [1, 2])).toHaveLength(2);
    const free = freePorts(tracks, catalogue, connections, { selectedTrackIds: [2], skipSelected: true, levelVisibility: new Set([1, 2]) });
    expect(free.map((f) => `${f.pr.track}:${f.pr.port}`)).toEqual(['1:1', '1:2']);
  });
});

describe('mating and snapping', () => {
  it('puts the port onto the target, heading the other way, whatever the poses', () => {
    let seed = 7;
    const random = () => {
      seed = (seed * 16807) % 2147483647;
      return seed / 2147483647;
    };
    for (let i = 0; i < 50; i += 1) {
      const local = new Vector3(random() * 4 - 2, random() * 4 - 2, 0);
      const localRotation = random() * 2 * Math.PI;
      const target: FreePort = { pr: { track: 9, port: 9 }, worldPos: new Vector3(random() * 10, random() * 10, random()), worldRot: random() * 8 - 4 };
      const { pos, rotation } = mateToPort(local, localRotation, target);
      const port = turned(local, rotation).add(pos);
      expect(port.distanceTo(target.worldPos)).toBeLessThan(1e-9);
      expect(facing(rotation + localRotation, target.worldRot, 1e-9)).toBe(true);
    }
  });

  const target: FreePort = { pr: { track: 1, port: 2 }, worldPos: new Vector3(1, 0, 0.3), worldRot: 0 };
  const at = (mm: number) => new Vector3(1 + mm * 0.01, 0, 0);

  it('snaps within 20 mm in plan whatever the height, and not at 21 mm', () => {
    const near = snapToFreePort([1, 2], at(19), 0, [target], catalogue, undefined, 20, true);
    expect(near?.movingPortId).toBe(1);
    expect(near?.pos.x).toBeCloseTo(1, 9);
    expect(near?.pos.z).toBeCloseTo(0.3, 9);
    expect(snapToFreePort([1, 2], at(21), 0, [target], catalogue, undefined, 20, true)).toBeNull();
    expect(snapToFreePort([1, 2], at(19), 0, [target], catalogue, undefined, 20, false)).toBeNull();
  });

  it('takes the nearest of several targets, the first on a tie', () => {
    const other: FreePort = { pr: { track: 5, port: 1 }, worldPos: new Vector3(1.2, 0, 0), worldRot: Math.PI };
    const same: FreePort = { ...target, pr: { track: 6, port: 1 } };
    const snap = snapToFreePort([1], at(8), 0, [target, other, same], catalogue, undefined, 20, true);
    expect(snap?.target.pr).toEqual({ track: 1, port: 2 });
  });
});

describe('laying a piece', () => {
  it('closes a loop: the snapped port and a far port within 2 mm make two links', () => {
    const free: FreePort[] = [
      { pr: { track: 1, port: 2 }, worldPos: new Vector3(1, 0, 0), worldRot: 0 },
      { pr: { track: 7, port: 1 }, worldPos: new Vector3(2.015, 0.005, 0), worldRot: Math.PI },
      { pr: { track: 8, port: 1 }, worldPos: new Vector3(2.05, 0, 0), worldRot: Math.PI },
    ];
    const links = placementLinks([1, 2], catalogue, new Vector3(1, 0, 0), 0, 0, free, free[0], 1);
    expect(links).toEqual([
      [{ track: 1, port: 2 }, 1],
      [{ track: 7, port: 1 }, 2],
    ]);
    expect(placementLinks([1, 2], catalogue, new Vector3(1, 0, 0), 0, 50, free, null, null)).toEqual([]);
  });

  it('continues from the far end of the straight path after a turnout laid by its point', () => {
    const links = [[{ track: 1, port: 2 }, 3]] as [{ track: number; port: number }, number][];
    expect(nextAnchorPort(2, catalogue, links, 3, [2])).toBe(4);
    expect(nextAnchorPort(2, catalogue, [...links, [{ track: 4, port: 1 }, 4]], 3, [2])).toBe(5);
    expect(nextAnchorPort(1, catalogue, [], null, [])).toBe(1);
    expect(nextAnchorPort(1, catalogue, [[{ track: 1, port: 2 }, 1], [{ track: 3, port: 1 }, 2]], 1, [])).toBeNull();
  });
});

describe('group moves', () => {
  const rest: FreePort = { pr: { track: 10, port: 1 }, worldPos: new Vector3(3, 0, 0), worldRot: Math.PI };
  const tracks = [straight(1, 0), straight(2, 100)];
  const within = [link([1, 2], [2, 1]), link([2, 1], [1, 2])];

  it('turns about the mean of the tracks and snaps the whole group onto a free port', () => {
    const pivot = groupPivot(tracks, catalogue);
    expect(pivot.toArray()).toEqual([0.5, 0, 0]);
    const selected = tracks.map((track) => ({ track, remembered: rememberPose(track) }));
    const snap = snapGroup(selected, pivot, { translation: new Vector3(0.9, 0.1, 0), rotation: 0.05 }, [rest], catalogue, within)!;
    expect(snap.target.pr).toEqual({ track: 10, port: 1 });
    const second = movedPose(selected[1]!.remembered, pivot, snap);
    expect(second.position.x).toBeCloseTo(2, 9);
    expect(second.position.y).toBeCloseTo(0, 9);
    expect(second.rotation).toBeCloseTo(0, 9);
    expect(snapGroup(selected, pivot, { translation: new Vector3(0, 1, 0), rotation: 0 }, [rest], catalogue, within)).toBeNull();
  });

  it('joins where a loose port rests within 5 mm heading within 45° of the other', () => {
    const ending = (mm: number, degrees: number) => {
      const heading = Math.PI + (degrees * Math.PI) / 180;
      const free: FreePort = { pr: { track: 10, port: 1 }, worldPos: new Vector3(2 + mm * 0.01, 0, 0), worldRot: heading };
      return groupEndLinks([trackAt(tracks[1]!, { position: new Vector3(1, 0, 0), rotation: 0 })], [free], catalogue, within);
    };
    expect(ending(4, 40)).toEqual([{ a: { track: 10, port: 1 }, b: { track: 2, port: 2 } }]);
    expect(ending(4, -40)).toHaveLength(1);
    expect(ending(4, 50)).toEqual([]);
    expect(ending(6, 0)).toEqual([]);
  });
});
