import { describe, expect, it } from 'vitest';

import { fixedEndArc, freeEndArc, radiusLabel, radiusPresets, snapTargets, worldToTrack, type PresetPiece } from './editorRules';

describe('the free end dragged with a radius set', () => {
  const R = 400;
  const start = { x: 0, y: 0 };
  const arc = (pointer: { x: number; y: number }, previous = 0.5, side: 'left' | 'right' = 'left', nominal = 5000) =>
    freeEndArc(start, 0, R, side, previous, pointer, nominal);

  it('runs straight on to a pointer straight ahead', () => {
    const a = arc({ x: 300, y: 0 }, 0);
    expect(a.sweep).toBeCloseTo(0, 9);
    expect(a.tail).toBeCloseTo(300, 9);
  });

  it('ends on the circle when the pointer is on it, without a straight rest', () => {
    const a = arc({ x: R, y: R });
    expect(a.sweep).toBeCloseTo(Math.PI / 2, 6);
    expect(a.tail).toBeCloseTo(0, 6);
    expect(a.side).toBe('left');
  });

  it('turns the other way for a pointer on the other side before a half turn', () => {
    const a = arc({ x: R, y: -R }, 0.5);
    expect(a.side).toBe('right');
    expect(a.sweep).toBeCloseTo(Math.PI / 2, 6);
  });

  it('keeps winding past a half turn instead of flipping back to a small sweep', () => {
    // Three quarters round, the pointer on the circle below the start's right: a small sweep the
    // other way would be nearer in angle, but the arc winds on.
    const a = arc({ x: -R, y: R }, 3.3);
    expect(a.side).toBe('left');
    expect(a.sweep).toBeCloseTo((3 * Math.PI) / 2, 6);
    const further = arc({ x: 0, y: 2 * R }, 3.3);
    expect(further.sweep).toBeCloseTo(Math.PI, 6);
    const round = arc({ x: 10, y: 1 }, 6);
    expect(round.sweep).toBeGreaterThan(2 * Math.PI - 0.1);
  });

  it('stops at the piece length: the sweep is capped, then the rest', () => {
    const capped = arc({ x: -R, y: R }, 3.3, 'left', 1000);
    expect(capped.sweep).toBeCloseTo(1000 / R, 9);
    expect(capped.tail).toBe(0);
    const rest = arc({ x: 2000, y: 0 }, 0, 'left', 1000);
    expect(rest.tail).toBeCloseTo(1000, 9);
  });
});

describe('radius presets', () => {
  const piece = { vendor: 'Peco', scale: 'HO' };
  const radii: Record<string, number | null> = { a: 371, b: 371.04, c: 438, d: Infinity, e: 505, f: null };
  const pieces: (PresetPiece & { key: string })[] = [
    { key: 'a', label: 'Curve 22.5°', vendor: 'Peco', scale: 'HO', track_type: 'Fixed', paths: [1] },
    { key: 'b', label: 'Curve R1 half', vendor: 'Peco', scale: 'HO', track_type: 'Fixed', paths: [1] },
    { key: 'c', label: 'R2b curve', vendor: 'Peco', scale: 'HO', track_type: 'Fixed', paths: [1] },
    { key: 'd', label: 'Straight R9', vendor: 'Peco', scale: 'HO', track_type: 'Fixed', paths: [1] },
    { key: 'e', label: 'Curve R3', vendor: 'Peco', scale: 'N', track_type: 'Fixed', paths: [1] },
    { key: 'e', label: 'Turnout R3', vendor: 'Peco', scale: 'HO', track_type: 'Turnout', paths: [1, 2] },
    { key: 'f', label: 'Odd', vendor: 'Peco', scale: 'HO', track_type: 'Fixed', paths: [1] },
    { key: 'c', label: 'Other maker R7', vendor: 'Roco', scale: 'HO', track_type: 'Fixed', paths: [1] },
  ];

  it('keeps one finite radius per 0.1 mm of the same maker and scale, named by the first "R" word', () => {
    const presets = radiusPresets(piece, pieces, (p) => radii[(p as { key: string }).key] ?? null);
    expect(presets).toEqual([
      { radius: 371, name: 'R1' },
      { radius: 438, name: 'R2b' },
    ]);
  });
});

describe('the radius label', () => {
  const base = {
    tightest: 449.6,
    unit: 'mm' as const,
    radius: null,
    extent: null,
    extentUnit: 'deg' as const,
    length: 700,
    arcLength: 700,
    format: (mm: number, decimals: number) => (mm / (1)).toFixed(decimals),
    straightAfter: (length: string, unit: string) => `then ${length} ${unit} straight`,
  };

  it.each([
    [{}, 'R 450 mm'],
    [{ radius: 450, extent: 45.04, arcLength: 353.4 }, 'R 450 mm · 45° then 347 mm straight'],
    [{ radius: 450, extent: 300, extentUnit: 'length' as const, arcLength: 300 }, 'R 450 mm · 300 mm then 400 mm straight'],
    [{ radius: 450, arcLength: 699.5 }, 'R 450 mm'],
    [{ unit: 'in' as const, tightest: 450, format: (mm: number, d: number) => (mm / 25.4).toFixed(d) }, 'R 17.7 in'],
  ])('%o reads %s', (change, text) => {
    expect(radiusLabel({ ...base, ...change })).toBe(text);
  });
});

describe("the track's frame", () => {
  const frame = { id: 3, position: { x: 1000, y: 500 }, rotation: 90 };

  it('turns world points (scene units) into mm in the track frame', () => {
    const p = worldToTrack(frame, { x: 10, y: 7 });
    expect(p.x).toBeCloseTo(200, 9);
    expect(p.y).toBeCloseTo(0, 9);
  });

  it("lists other tracks' free ports with their way out in the frame", () => {
    const free = [
      { pr: { track: 3, port: 1 }, worldPos: { x: 10, y: 5 }, worldRot: 0 },
      { pr: { track: 4, port: 2 }, worldPos: { x: 10, y: 7 }, worldRot: Math.PI },
    ];
    const [target, ...rest] = snapTargets(frame, free);
    expect(rest).toEqual([]);
    expect(target?.ref).toEqual({ track: 4, port: 2 });
    expect(target?.heading).toBeCloseTo(Math.PI / 2, 9);
  });
});

describe('the fixed end dragged with a radius set', () => {
  const R = 400;
  const endOf = (m: ReturnType<typeof fixedEndArc>, side: 'left' | 'right') => {
    const turn = side === 'left' ? 1 : -1;
    const vx = R * Math.sin(m.sweep) + m.tail * Math.cos(m.sweep);
    const vy = turn * (R * (1 - Math.cos(m.sweep)) + m.tail * Math.sin(m.sweep));
    return { x: m.start.x + vx * Math.cos(m.heading) - vy * Math.sin(m.heading), y: m.start.y + vx * Math.sin(m.heading) + vy * Math.cos(m.heading) };
  };

  it.each([
    { why: 'far: the same sweep and a straight rest', pointer: { x: -300, y: 50 }, other: { x: 500, y: 200 }, side: 'left' as const, sweep: Math.PI / 4 },
    { why: 'turning right', pointer: { x: 0, y: 0 }, other: { x: 600, y: -100 }, side: 'right' as const, sweep: Math.PI / 6 },
    { why: 'nearer than the chord: a smaller arc through it', pointer: { x: 0, y: 0 }, other: { x: 100, y: 0 }, side: 'left' as const, sweep: Math.PI / 2 },
  ])('still ends at the other end when $why', ({ pointer, other, side, sweep }) => {
    const moved = fixedEndArc(pointer, other, R, side, sweep, 5000);
    const end = endOf(moved, side);
    expect(end.x).toBeCloseTo(other.x, 6);
    expect(end.y).toBeCloseTo(other.y, 6);
    expect(moved.start).toEqual(pointer);
  });

  it('keeps the sweep with a rest, or takes the arc through a near end without one', () => {
    expect(fixedEndArc({ x: 0, y: 0 }, { x: 800, y: 0 }, R, 'left', Math.PI / 4, 5000).sweep).toBeCloseTo(Math.PI / 4, 9);
    const near = fixedEndArc({ x: 0, y: 0 }, { x: 100, y: 0 }, R, 'left', Math.PI / 2, 5000);
    expect(near.tail).toBe(0);
    expect(2 * R * Math.sin(near.sweep / 2)).toBeCloseTo(100, 9);
  });
});
