import { describe, expect, it } from 'vitest';

import type { TerrainGrid } from '../terrain/terrainGrid';
import type { SceneryObject } from '../scenery/sceneryTypes';
import { corridor, effectiveHeight, LEFT_ABOVE, LEFT_UNDER, HANDLED, ramp, sampleFlags, smoothMin, type TrackLine } from './corridor';
import { ReliefModel } from './reliefModel';
import { choiceFor, reliefOptions, structureSizes } from './reliefOptions';
import { builds, segmentChoice, structureGroups, type GroundProbe } from './structures';
import { groupOutlines, groupPortals } from './structurePlan';
import { riverBed } from './water';

// HO: 1:87, sleepers 27.5 mm; a real metre is 11.49 mm.
const RATIO = 87;
const SLEEPER = 27.5;
const M = 1000 / RATIO;
const options = reliefOptions(RATIO, SLEEPER, 10);
const sizes = structureSizes(RATIO, SLEEPER, 10);

/** A flat relief of 3 m × 1 m at height 0 in 10 mm cells. */
function flat(height = 0): TerrainGrid {
  const cols = 301;
  const rows = 101;
  return { x0: 0, y0: 0, cell: 10, cols, rows, heights: new Float32Array(cols * rows).fill(height), free: new Uint8Array(cols * rows), inside: null };
}

/** A straight track along y = 500 mm from x = 200 to 2800 mm, z given along x. */
function line(z: (x: number) => number, choice: string | null = null, track = 1): TrackLine {
  const points = [];
  for (let x = 200; x <= 2800; x += 10) points.push({ x, y: 500, z: z(x) });
  return { track, choice, points };
}

function probe(model: ReliefModel): GroundProbe {
  return {
    relief: (x, y) => (model.covers(x, y) ? model.sampleRelief(x, y) : null),
    shaped: (x, y) => model.sample(x, y),
    water: (x, y, r) => model.waterAt(x, y, r),
  };
}

function build(grid: TerrainGrid, lines: TrackLine[], objects: SceneryObject[] = []) {
  const model = new ReliefModel(grid, lines, options, objects);
  return { model, groups: structureGroups(lines, probe(model), sizes) };
}

describe('the relief shaped around a track on flat ground', () => {
  it('raises a 2 m track on an embankment sloping 1:1.5 and finds no structure', () => {
    const z = 2 * M;
    const { model, groups } = build(flat(), [line(() => z)]);
    expect(model.sample(1500, 500)).toBeCloseTo(z, 1);
    // The floor falls 10 mm every 15 mm beyond the shoulder; the shown bank is rounded over it.
    const low = (y: number) => model.corridor.low[(y / 10) * 301 + 150] as number;
    expect(low(540) - low(570)).toBeCloseTo(20, 3);
    expect(model.sample(1500, 560)).toBeLessThan(z);
    expect(model.sample(1500, 560)).toBeGreaterThanOrEqual(low(560) - 1e-3);
    expect(model.sample(1500, 600)).toBe(0);
    expect(model.corridor.leftOut[0]?.every((s) => s === HANDLED)).toBe(true);
    expect(groups).toEqual([]);
  });

  it.each([
    [8, 'Piers'],
    [15, 'Viaduct'],
  ])('leaves a track %i m high to a bridge chosen %s', (metres, auto) => {
    const { model, groups } = build(flat(), [line(() => metres * M)]);
    expect(model.sample(1500, 500)).toBeCloseTo(0, 3);
    expect(model.corridor.leftOut[0]?.[100]).toBe(LEFT_ABOVE);
    expect(groups.map((g) => [g.key, g.kind, g.auto])).toEqual([['bridge:1', 'bridge', auto]]);
  });

  it('takes a dip shorter than 3 m for no tunnel, a long one for a tunnel with two portals', () => {
    const deep = -8 * M;
    const short = build(flat(), [line((x) => (x >= 1500 && x <= 1510 ? deep : 0))]);
    expect(short.groups).toEqual([]);
    const long = build(flat(), [line((x) => (x >= 1000 && x <= 2000 ? deep : 0))]);
    expect(long.groups.map((g) => [g.key, g.auto])).toEqual([['tunnel:1', 'Tunnel']]);
    expect(long.model.corridor.mouths).toHaveLength(2);
    expect(long.model.corridor.leftOut[0]?.[130]).toBe(LEFT_UNDER);
  });

  it('builds no portal for a tunnel chosen "None", which stays an outline only', () => {
    const lines = [line((x) => (x >= 1000 && x <= 2000 ? -8 * M : 0), 'None')];
    const { model, groups } = build(flat(), lines);
    expect(model.corridor.mouths).toEqual([]);
    const group = groups[0]!;
    const choice = segmentChoice(group, group.segments[0]!, { 1: 'None' });
    expect([choice, builds(group.kind, choice)]).toEqual(['None', false]);
  });

  it('picks a tunnel by its portals, and one built with none by its dashed deck outline', () => {
    const outlinesOf = (choice?: string) => {
      const { model, groups } = build(flat(), [line((x) => (x >= 1000 && x <= 2000 ? -8 * M : 0), choice)]);
      const group = groups[0]!;
      const stored = choice ? { 1: choice } : null;
      return groupOutlines(group, groupPortals(group, model.corridor.mouths, stored, sizes), sizes);
    };
    const portals = outlinesOf();
    expect(portals.map((quad) => quad.length)).toEqual([5, 5]);
    const [deck] = outlinesOf('None');
    expect(deck!.length).toBeGreaterThan(4);
    expect(deck![0]).toEqual(deck![deck!.length - 1]);
    // Across the track the outline spans one deck width.
    const ys = deck!.map(([, y]) => y);
    expect(Math.max(...ys) - Math.min(...ys)).toBeCloseTo(sizes.deckWidth, 3);
  });

  it('keeps cells painted free beside a track unless its choice forces an embankment', () => {
    const z = 2 * M;
    const painted = () => {
      const grid = flat();
      for (let r = 52; r <= 60; r += 1) for (let c = 140; c <= 160; c += 1) grid.free[r * grid.cols + c] = 1;
      return grid;
    };
    expect(build(painted(), [line(() => z)]).model.sample(1500, 540)).toBe(0);
    expect(build(painted(), [line(() => z, 'Embankment')]).model.sample(1500, 540)).toBeGreaterThan(5);
  });

  it('keeps a high track chosen "Embankment" as a stretch that can be chosen again, on a raised relief', () => {
    const z = 15 * M;
    const { model, groups } = build(flat(), [line(() => z, 'Embankment')]);
    expect(model.sample(1500, 500)).toBeCloseTo(z, 1);
    expect(groups.map((g) => [g.key, g.auto])).toEqual([['bridge:1', 'Embankment']]);
  });

  it('names a second bridge of the same track with "#2"', () => {
    const high = 8 * M;
    const lines = [line((x) => (x < 1000 || x > 2000 ? high : 0))];
    expect(build(flat(), lines).groups.map((g) => g.key)).toEqual(['bridge:1', 'bridge:1#2']);
  });

  it('joins the stretches of two tracks that meet end to end into one group', () => {
    const high = 8 * M;
    const a: TrackLine = { track: 4, choice: null, points: line(() => high).points.filter((p) => p.x <= 1500) };
    const b: TrackLine = { track: 2, choice: null, points: line(() => high).points.filter((p) => p.x >= 1500) };
    expect(build(flat(), [a, b]).groups.map((g) => g.key)).toEqual(['bridge:2,4']);
  });

  it('counts a track as over water where a lake lies under it', () => {
    const lake: SceneryObject = {
      id: 9,
      position: { x: 1300, y: 300 },
      rotation: 0,
      altitude: 0,
      on_terrain: true,
      kind: { type: 'Lake', outline: [{ x: 0, y: 0 }, { x: 400, y: 0 }, { x: 400, y: 400 }, { x: 0, y: 400 }], depth: 20, color: '', smooth: false },
    };
    const { model, groups } = build(flat(), [line(() => 0.5)], [lake]);
    expect(model.sample(1500, 450)).toBeLessThan(-5);
    expect(model.wet(45 * 301 + 150)).toBe(true);
    expect(groups.map((g) => [g.kind, g.auto])).toEqual([['bridge', 'Piers']]);
  });
});

describe('tunnel portals in a hill', () => {
  /** A round hill 150 mm high, 260 mm in radius, at x = 1500 on the flat relief. */
  function hill(): TerrainGrid {
    const grid = flat();
    for (let r = 0; r < grid.rows; r += 1) {
      for (let c = 0; c < grid.cols; c += 1) {
        const d = Math.hypot(c * 10 - 1500, r * 10 - 500);
        grid.heights[r * grid.cols + c] = d < 260 ? 150 * (0.5 + 0.5 * Math.cos((Math.PI * d) / 260)) : 0;
      }
    }
    return grid;
  }

  /** The track at height 0 in pieces of `piece` mm joined end to end. */
  const pieces = (piece: number): TrackLine[] => {
    const whole = line(() => 0).points;
    const out: TrackLine[] = [];
    for (let from = 200; from < 2800; from += piece) out.push({ track: out.length + 1, choice: null, points: whole.filter((p) => p.x >= from && p.x <= from + piece) });
    return out;
  };

  it.each([
    ['one track', 2600],
    ['pieces joined end to end', 100],
  ])('hold the ground up behind the portal faces: %s', (_name, piece) => {
    const { model } = build(hill(), pieces(piece));
    const mouths = model.corridor.mouths;
    expect(mouths).toHaveLength(2);
    for (const m of mouths) {
      // Beside the opening, just behind the face: the portal's top, not a cutting.
      const inward = { x: m.x - Math.cos(m.angle) * 25, y: m.y + 40 };
      expect(model.sample(inward.x, inward.y)).toBeGreaterThan(m.z + m.top - 5);
      // In the opening the way stays at the track's height.
      expect(model.sample(m.x - Math.cos(m.angle) * 10, m.y)).toBeCloseTo(m.z, 0);
    }
  });
});

describe('sample flags', () => {
  const f = options.forcedDifference;
  const max = options.maxDifference;
  it.each([
    ['no ground', null, false, null, [false, false, LEFT_ABOVE]],
    ['close to the ground', -2 * f, false, null, [true, true, HANDLED]],
    ['far above', -(max + 1), false, null, [false, true, LEFT_ABOVE]],
    ['far under', max + 1, false, null, [true, false, LEFT_UNDER]],
    ['far above, chosen "Embankment"', -(max + 1), false, 'Embankment', [true, true, HANDLED]],
    ['far under, chosen "Cutting"', max + 1, false, 'Cutting', [true, true, HANDLED]],
    ['close, chosen "Piers"', -2 * f, false, 'Piers', [false, true, LEFT_ABOVE]],
    ['close, chosen "Tunnel"', 2 * f, false, 'Tunnel', [true, false, LEFT_UNDER]],
    ['on a free cell, slightly above', -f / 2, true, null, [true, true, HANDLED]],
    ['on a free cell, well above', -2 * f, true, null, [false, true, LEFT_ABOVE]],
  ])('%s', (_name, d, free, choice, [embankment, cutting, status]) => {
    expect(sampleFlags(d, free, choice, options)).toEqual({ embankment, cutting, status });
  });

  it('reads a stored choice the kind does not offer as the automatic one', () => {
    expect([choiceFor('bridge', 'Tunnel'), choiceFor('tunnel', 'Tunnel'), choiceFor('bridge', 'Nonsense'), choiceFor('bridge', 'Viaduct')]).toEqual([
      null,
      'Tunnel',
      null,
      'Viaduct',
    ]);
  });
});

describe('bank shapes', () => {
  it.each([
    [-2, 1, 0],
    [-0.5, 1, 0],
    [0, 1, 0.125],
    [0.5, 1, 0.5],
    [3, 1, 3],
    [-0.1, 0, 0],
  ])('ramp(%f) over a rounding of %f is %f', (x, rounding, out) => {
    expect(ramp(x, rounding)).toBeCloseTo(out, 9);
  });

  it.each([
    [1, 5, 0, 1],
    [1, 5, 2, 1],
    [3, 3, 4, 2],
    [2, 3, 4, 2 - (3 / 4) ** 2],
  ])('smooth minimum of %f and %f over %f is %f', (a, b, k, out) => {
    expect(smoothMin(a, b, k)).toBeCloseTo(out, 9);
  });

  it.each([
    ['inside the bounds, hard', 5, 0, 10, 0, 0, 0, 5],
    ['below the floor', -3, 0, Infinity, 0, 0, 0, 0],
    ['crossed bounds: the smaller slack wins', 5, 8, 2, 1, 3, 0, 8],
    ['crossed bounds, equal slacks: their mean', 5, 8, 2, 1, 1, 0, 5],
  ])('%s', (_n, h, low, high, lowSlack, highSlack, rounding, out) => {
    expect(effectiveHeight(h, low, high, lowSlack, highSlack, rounding)).toBeCloseTo(out, 9);
  });

  it('leaves the relief alone without tracks', () => {
    const grid = flat(3);
    const c = corridor(grid, [], options);
    expect([c.low.every((v) => v === -Infinity), c.high.every((v) => v === Infinity), c.mouths]).toEqual([true, true, []]);
  });
});

describe('river beds', () => {
  it.each([
    ['downhill along x', (x: number) => 100 - x / 10],
    ['uphill along x', (x: number) => x / 10],
    ['over a bump', (x: number) => 50 + 30 * Math.sin(x / 50)],
  ])('never climb: %s', (_name, ground) => {
    const points = [{ x: 0, y: 0 }, { x: 400, y: 0 }, { x: 800, y: 0 }];
    const bed = riverBed(points, (x) => ground(x), 10);
    const z = bed.map((p) => p.z);
    const start = z[0]! >= z[z.length - 1]! ? z : [...z].reverse();
    for (let i = 1; i < start.length; i += 1) expect(start[i]!).toBeLessThanOrEqual(start[i - 1]!);
    bed.forEach((p) => expect(p.z).toBeLessThanOrEqual(ground(p.x) - 1.5 + 1e-9));
  });
});
