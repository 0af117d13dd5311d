import { describe, expect, it } from 'vitest';

import { drawnCurve, toPlan, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { templateOutline, type Point2 } from '../baseboard/baseboardGeometry';
import { boxSegmentDistance, designIssues, edgeFinding, issueKey, type DesignInput, type DesignIssue } from './designChecks';

// Piece 1: a 200 mm straight along x. Piece 7: a flexible track between its two ports.
const catalogue: ViewCatalogue = {
  definitions: {
    1: { id: 1, track_type: 'Fixed', scale: 'HO', ports: [11, 12], paths: [1] },
    7: { id: 7, track_type: 'Flexible', scale: 'HO', ports: [71, 72], paths: [1] },
  },
  ports: {
    11: { position: { x: 0, y: 0 }, rotation: 180 },
    12: { position: { x: 200, y: 0 }, rotation: 0 },
    71: { position: { x: 0, y: 0 }, rotation: 180 },
    72: { position: { x: 100, y: 100 }, rotation: 90 },
  },
  paths: {
    '1_1': { id: 1, from_port: 11, to_port: 12, length: 200 },
    '7_1': { id: 1, from_port: 71, to_port: 72, length: 157 },
  },
};

const straight = (id: number, x: number, y: number, rotation: number, z: [number, number] = [0, 0]): PlacedTrack => ({
  id,
  definition: 1,
  position: { x, y },
  rotation,
  port_altitudes: { 11: z[0], 12: z[1] },
});

// A quarter circle of radius 100 mm: far tighter than 30 m in HO (345 mm).
const K = 55.23;
const flexible = (id: number, realLength: number | null): PlacedTrack => ({
  id,
  definition: 7,
  position: { x: 0, y: 0 },
  rotation: 0,
  real_length: realLength,
  flexible_data: {
    length: 157,
    path: [
      { position: { x: 0, y: 0 }, right_handle: { x: K, y: 0 } },
      { position: { x: 100, y: 100 }, left_handle: { x: 100, y: 100 - K } },
    ],
  },
});

const joint = (a: number, b: number) => [{ track: a, port: 12 }, { track: b, port: 11 }] as const;

function issues(tracks: PlacedTrack[], more: Partial<DesignInput> = {}): DesignIssue[] {
  return designIssues({ tracks, catalogue, connections: [], baseboard: null, metadata: { scale: 'HO' }, ...more });
}

const kinds = (list: DesignIssue[]) => list.map(issueKey).sort();

describe('height checks', () => {
  it.each<[string, PlacedTrack[], DesignInput['connections'], string[]]>([
    ['a flat crossing has no height issue', [straight(1, 0, 0, 0), straight(2, 100, -100, 90)], [], []],
    ['HO tracks 60 mm apart need clearance', [straight(1, 0, 0, 0), straight(2, 100, -100, 90, [60, 60])], [], ['clearance:1,2']],
    ['90 mm apart clear', [straight(1, 0, 0, 0), straight(2, 100, -100, 90, [90, 90])], [], []],
    ['1.5 mm apart is the same track bed, not a crossing', [straight(1, 0, 0, 0), straight(2, 100, -100, 90, [1.5, 1.5])], [], []],
    ['joined tracks are never a clearance issue', [straight(1, 0, 0, 0, [0, 60]), straight(2, 200, 0, 0, [60, 60])], [joint(1, 2)], ['too_steep:1', 'grade_change:1,2']],
    ['a joint 0.4 mm apart is no step', [straight(1, 0, 0, 0), straight(2, 200, 0, 0, [0.4, 0.4])], [joint(1, 2)], []],
    ['a joint 0.6 mm apart is a step', [straight(1, 0, 0, 0), straight(2, 200, 0, 0, [0.6, 0.6])], [joint(1, 2)], ['step:1,2']],
    ['a step skips the grade test', [straight(1, 0, 0, 0), straight(2, 200, 0, 0, [1, 6])], [joint(1, 2)], ['step:1,2']],
    ['flat then 2.5 % up changes the grade too sharply', [straight(1, 0, 0, 0), straight(2, 200, 0, 0, [0, 5])], [joint(1, 2)], ['grade_change:1,2']],
    ['an even climb through the joint is fine', [straight(1, 0, 0, 0, [0, 5]), straight(2, 200, 0, 0, [5, 10])], [joint(1, 2)], []],
    ['3.5 % is too steep, 3 % is not', [straight(1, 0, 0, 0, [0, 7]), straight(2, 0, 500, 0, [0, 6])], [], ['too_steep:1']],
  ])('%s', (_, tracks, connections, expected) => {
    expect(kinds(issues(tracks, { connections }))).toEqual([...expected].sort());
  });

  it('keeps the smallest clearance of a pair, at the higher track', () => {
    const [issue] = issues([straight(1, 0, 0, 0), straight(2, 100, -100, 90, [60, 64])]);
    expect(issue).toMatchObject({ kind: 'clearance', tracks: [1, 2], required: 80 });
    expect(issue?.kind === 'clearance' && issue.clearance).toBeCloseTo(62, 0);
    expect(issue?.at.z).toBeGreaterThan(60);
  });

  it('an N project needs 45 mm', () => {
    expect(kinds(issues([straight(1, 0, 0, 0), straight(2, 100, -100, 90, [50, 50])], { metadata: { scale: 'N' } }))).toEqual([]);
  });

  it('signs two level tracks where they cross', () => {
    const [issue] = issues([straight(1, 0, 0, 0), straight(2, 100, -100, 90, [60, 60])]);
    expect(Math.abs((issue?.at.x ?? 0) - 100)).toBeLessThanOrEqual(5);
    expect(Math.abs(issue?.at.y ?? 99)).toBeLessThanOrEqual(5);
  });

  // What the checks keep between two runs must follow whichever track of a pair is replaced.
  it('sees a change of either track of a pair, and of the project scale', () => {
    const low = straight(1, 0, 0, 0);
    const high = straight(2, 100, -100, 90, [60, 60]);
    expect(kinds(issues([low, high]))).toEqual(['clearance:1,2']);
    expect(kinds(issues([low, { ...high, position: { x: 100, y: 300 } }]))).toEqual([]);
    expect(kinds(issues([{ ...low, position: { x: 0, y: 400 } }, high]))).toEqual([]);
    expect(kinds(issues([low, high], { metadata: { scale: 'N' } }))).toEqual([]);
    expect(kinds(issues([low, high]))).toEqual(['clearance:1,2']);
  });

  it('lists clearances by their tracks', () => {
    const crossing = (id: number, x: number) => straight(id, x, -100, 90, [60, 60]);
    const list = issues([straight(9, 0, 0, 0), crossing(5, 150), crossing(3, 50)]);
    expect(list.map((i) => i.kind === 'clearance' && i.tracks)).toEqual([[3, 9], [5, 9]]);
  });
});

describe('flexible curves', () => {
  it.each<[string, number | null, { min_flex_radius?: number }, string[]]>([
    ['a 100 mm bend in HO is tight', null, {}, ['tight_curve:1']],
    ['a track with a real length never is', 800, {}, []],
    ['a project allowing 8 m accepts it', null, { min_flex_radius: 8 }, []],
  ])('%s', (_, realLength, limits, expected) => {
    expect(kinds(issues([flexible(1, realLength)], { metadata: { scale: 'HO', ...limits } }))).toEqual(expected);
  });
});

describe('baseboard edges', () => {
  const board = { outline: templateOutline({ type: 'Rectangle', origin: { x: 0, y: 0 }, width: 1000, depth: 600 }), margin: 50 };
  const halfSleeper = 27.5 / 2;
  it.each<[string, number, string[]]>([
    ['well inside', 300, []],
    ['inside the margin of the top edge', 600 - halfSleeper - 20, ['edge_margin:1']],
    ['sleepers 0.04 mm over the edge are tolerated', 600 - halfSleeper + 0.04, []],
    ['0.06 mm over overhangs', 600 - halfSleeper + 0.06, ['off_baseboard:1']],
    ['wholly outside', 700, ['off_baseboard:1']],
  ])('%s', (_, y, expected) => {
    expect(kinds(issues([straight(1, 300, y, 0)], { baseboard: board }))).toEqual(expected);
  });

  it('reports the edge, the distance and the margin', () => {
    const [issue] = issues([straight(1, 300, 600 - halfSleeper - 20, 0)], { baseboard: { ...board, edge_margins: [null, null, 35, null] } });
    expect(issue).toMatchObject({ kind: 'edge_margin', edge: 2, corners: 4, required: 35 });
    expect(issue?.kind === 'edge_margin' && issue.distance).toBeCloseTo(20, 6);
  });
});

describe('the box test that spares most tracks the edge test', () => {
  const board = { outline: templateOutline({ type: 'Rectangle', origin: { x: 0, y: 0 }, width: 1000, depth: 600 }), margin: 50 };
  const halfSleeper = 27.5 / 2;

  // The edge test on every point of the track, as the checks would run it without the box test.
  function everyPoint(track: PlacedTrack): string[] {
    const curve = drawnCurve(track, 1, catalogue);
    if (!curve) return [];
    const segments = Math.max(2, Math.ceil(curve.lengthMm() / 5));
    const points = Array.from({ length: segments + 1 }, (_, i) => toPlan(track, curve.getPoint(i / segments)));
    const found = edgeFinding(points, halfSleeper, board);
    if (found.off) return [`off_baseboard:${track.id}`];
    return found.margin ? [`edge_margin:${track.id}`] : [];
  }

  // Turned pieces near an edge and a corner, just inside and just outside the margin.
  const placements: [number, number, number][] = [];
  for (const rotation of [0, 17, 45, 90, 135, 200, 300]) {
    for (const [x, y] of [[400, 300], [400, 520], [400, 540], [900, 500], [960, 560], [40, 40], [-30, 300], [980, 300], [1200, 300]] as const) {
      placements.push([x, y, rotation]);
    }
  }
  it.each(placements)('a straight at (%i, %i) turned %i° is found as on every point', (x, y, rotation) => {
    const track = straight(1, x, y, rotation);
    expect(kinds(issues([track], { baseboard: board }))).toEqual(everyPoint(track));
  });
});

describe('the distance between a box and a segment', () => {
  const box = { minX: 0, minY: 0, maxX: 10, maxY: 4, minZ: 0, maxZ: 0 };
  it.each<[string, Point2, Point2, number]>([
    ['crossing it', { x: 5, y: -5 }, { x: 5, y: 9 }, 0],
    ['wholly inside it', { x: 1, y: 1 }, { x: 2, y: 2 }, 0],
    ['beside a side', { x: -3, y: 1 }, { x: -3, y: 3 }, 3],
    ['nearest at its end', { x: 13, y: 2 }, { x: 20, y: 2 }, 3],
    ['nearest at a corner of the box', { x: 12, y: 10 }, { x: 16, y: 6 }, Math.SQRT2 * 4],
    ['passing a corner on the slant', { x: 8, y: 8 }, { x: 14, y: 2 }, Math.SQRT2],
  ])('%s', (_, a, b, distance) => {
    expect(boxSegmentDistance(box, a, b)).toBeCloseTo(distance, 9);
  });
});

describe('the checks on generated layouts agree with a plain test of every pair', () => {
  // A small seeded generator, so that a failing layout comes back the same.
  function random(seed: number): () => number {
    let state = seed;
    return () => {
      state = (state * 1103515245 + 12345) % 2147483648;
      return state / 2147483648;
    };
  }

  function layout(seed: number, count: number): PlacedTrack[] {
    const next = random(seed);
    const heights = [0, 0, 1.5, 40, 60, 70, 100];
    return Array.from({ length: count }, (_, i) => {
      const z = heights[Math.floor(next() * heights.length)] as number;
      const climb = next() < 0.3 ? 4 + next() * 6 : 0;
      return straight(i + 1, next() * 1800 - 300, next() * 1200 - 300, Math.floor(next() * 360), [z, z + climb]);
    });
  }

  // The smallest height less than the required clearance between samples of two tracks closer
  // than a sleeper's length, every pair against every pair, as a plain loop.
  function plainClearances(tracks: PlacedTrack[], joints: DesignInput['connections']): string[] {
    const joined = new Set(joints.map(([a, b]) => `${Math.min(a.track, b.track)},${Math.max(a.track, b.track)}`));
    const samples = tracks.map((track) => {
      const curve = drawnCurve(track, 1, catalogue);
      if (!curve) return [];
      const count = Math.max(2, Math.ceil(curve.lengthMm() / 10) + 1);
      return Array.from({ length: count }, (_, i) => toPlan(track, curve.getPoint(i / (count - 1))));
    });
    const found: string[] = [];
    const sorted = tracks.map((t, i) => [t, i] as const).sort((p, q) => p[0].id - q[0].id);
    for (let m = 0; m < sorted.length; m += 1) {
      for (let k = m + 1; k < sorted.length; k += 1) {
        const [a, ia] = sorted[m] as readonly [PlacedTrack, number];
        const [b, ib] = sorted[k] as readonly [PlacedTrack, number];
        if (joined.has(`${a.id},${b.id}`)) continue;
        let best = Infinity;
        let bestApart = Infinity;
        let at: { x: number; y: number; z: number } | null = null;
        for (const p of samples[ia] ?? []) {
          for (const q of samples[ib] ?? []) {
            const d = Math.abs(p.z - q.z);
            if (!(d > 2 && d < 80) || d > best) continue;
            const apart = Math.hypot(p.x - q.x, p.y - q.y);
            if (apart >= 27.5 || (d === best && apart >= bestApart)) continue;
            best = d;
            bestApart = apart;
            at = p.z >= q.z ? p : q;
          }
        }
        if (at) found.push(`clearance:${a.id},${b.id} ${best.toFixed(9)} at ${at.x.toFixed(6)},${at.y.toFixed(6)},${at.z.toFixed(6)}`);
      }
    }
    return found;
  }

  const clearances = (list: DesignIssue[]) =>
    list.flatMap((i) => (i.kind === 'clearance' ? [`clearance:${i.tracks.join(',')} ${i.clearance.toFixed(9)} at ${i.at.x.toFixed(6)},${i.at.y.toFixed(6)},${i.at.z.toFixed(6)}`] : []));

  // The last one has a track far off, which spreads the grid the tracks are sorted on.
  it.each([
    [1, 60, false],
    [2, 120, false],
    [3, 250, false],
    [4, 400, false],
    [5, 200, true],
  ])('layout %i of %i tracks (one far off: %s)', (seed, count, far) => {
    const tracks = layout(seed, count);
    if (far) tracks.push(straight(count + 1, 4_000_000, -2_500_000, 30, [60, 60]));
    const joints: DesignInput['connections'] = tracks.slice(1, 20).map((t) => [{ track: t.id - 1, port: 12 }, { track: t.id, port: 11 }] as const);
    const board = { outline: templateOutline({ type: 'Rectangle', origin: { x: 0, y: 0 }, width: 1200, depth: 700 }), margin: 50 };
    // A catalogue of its own for each run: nothing kept from an earlier one.
    const fresh = (list: PlacedTrack[]) => designIssues({ tracks: list, catalogue: { ...catalogue }, connections: joints, baseboard: board, metadata: { scale: 'HO' } });
    const opened = fresh(tracks);
    expect(clearances(opened)).toEqual(plainClearances(tracks, joints));
    expect(kinds(opened).filter((k) => /^(off_baseboard|edge_margin)/.test(k))).toEqual(tracks.flatMap(everyPoint).sort());

    // One track moved, then the same with nothing kept: the kept drawings and pairs give the same issues.
    const again = designIssues({ tracks, catalogue, connections: joints, baseboard: board, metadata: { scale: 'HO' } });
    const moved = tracks.map((t, i) => (i === 7 ? { ...t, position: { x: t.position.x + 35, y: t.position.y - 20 } } : t));
    designIssues({ tracks, catalogue, connections: joints, baseboard: board, metadata: { scale: 'HO' } });
    const changed = designIssues({ tracks: moved, catalogue, connections: joints, baseboard: board, metadata: { scale: 'HO' } });
    expect(again).toEqual(opened);
    expect(changed).toEqual(fresh(moved));
  });

  function everyPoint(track: PlacedTrack): string[] {
    const board = { outline: templateOutline({ type: 'Rectangle', origin: { x: 0, y: 0 }, width: 1200, depth: 700 }), margin: 50 };
    const curve = drawnCurve(track, 1, catalogue);
    if (!curve) return [];
    const segments = Math.max(2, Math.ceil(curve.lengthMm() / 5));
    const points = Array.from({ length: segments + 1 }, (_, i) => toPlan(track, curve.getPoint(i / segments)));
    const found = edgeFinding(points, 27.5 / 2, board);
    if (found.off) return [`off_baseboard:${track.id}`];
    return found.margin ? [`edge_margin:${track.id}`] : [];
  }
});
