import { describe, expect, it } from 'vitest';

import { flexMinRadius } from '../flexRadius';
import { radiusArc, shapeFlexible, shapeToRadius } from './radiusShape';

const lengthOf = (nodes: ReturnType<typeof radiusArc>) => {
  // Sampled finely: the Bezier arcs are within a hair of the circle.
  let total = 0;
  for (let i = 0; i + 1 < nodes.length; i += 1) {
    const a = nodes[i]!;
    const b = nodes[i + 1]!;
    const p = [a.position, a.right_handle ?? a.position, b.left_handle ?? b.position, b.position];
    let previous = p[0]!;
    for (let k = 1; k <= 200; k += 1) {
      const t = k / 200;
      const s = 1 - t;
      const q = {
        x: s * s * s * p[0]!.x + 3 * s * s * t * p[1]!.x + 3 * s * t * t * p[2]!.x + t * t * t * p[3]!.x,
        y: s * s * s * p[0]!.y + 3 * s * s * t * p[1]!.y + 3 * s * t * t * p[2]!.y + t * t * t * p[3]!.y,
      };
      total += Math.hypot(q.x - previous.x, q.y - previous.y);
      previous = q;
    }
  }
  return total;
};

describe('shapeToRadius', () => {
  const base = { start: { x: 0, y: 0 }, heading: 0, side: 'left' as const, extent: null, length: 730 };

  it.each([450, 4500])('bends the whole track to R %d and keeps its length', (radius) => {
    const shaped = shapeToRadius({ ...base, radius });
    if (!('nodes' in shaped)) throw new Error('refused');
    expect(flexMinRadius(shaped.nodes)?.radius).toBeCloseTo(radius, -1);
    expect(lengthOf(shaped.nodes)).toBeCloseTo(730, 0);
  });

  it('uses segments of at most 30°', () => {
    expect(radiusArc({ x: 0, y: 0 }, 0, 100, 'left', Math.PI / 2, 0)).toHaveLength(4);
    expect(radiusArc({ x: 0, y: 0 }, 0, 100, 'left', Math.PI / 6, 0)).toHaveLength(2);
  });

  it('turns right when asked, and goes on straight after an arc shorter than the track', () => {
    const shaped = shapeToRadius({ ...base, radius: 400, side: 'right', extent: Math.PI / 4 });
    if (!('nodes' in shaped)) throw new Error('refused');
    const last = shaped.nodes[shaped.nodes.length - 1]!;
    expect(last.position.y).toBeLessThan(0);
    expect(lengthOf(shaped.nodes)).toBeCloseTo(730, 0);
  });

  it.each([
    { radius: 50, extent: null, problem: 'too_small', why: 'more than two turns for the length' },
    { radius: 400, extent: Math.PI, problem: 'too_long', why: 'an arc longer than the track' },
  ])('refuses $why', ({ radius, extent, problem }) => {
    expect(shapeToRadius({ ...base, radius, extent })).toEqual({ problem });
  });
});

describe('shapeFlexible', () => {
  const straight = [
    { position: { x: 0, y: 0 }, right_handle: { x: 100, y: 0 } },
    { position: { x: 600, y: 0 }, left_handle: { x: 500, y: 0 } },
  ];
  const fromFirst = { reversed: false, start: { x: 0, y: 0 }, heading: 0, bothEndsFixed: false };
  const values = { radius: 450, extent: null, extentUnit: 'deg' as const, side: 'left' as const };

  it.each([
    ['no radius', { ...values, radius: null }, fromFirst],
    ['no fixed end', values, null],
    ['both ends joined', values, { ...fromFirst, bothEndsFixed: true }],
  ])('is refused with %s', (_why, v, fixed) => {
    expect(shapeFlexible(straight, fixed, v, 914)).toBeNull();
  });

  it('bends the whole track to the radius and keeps its length', () => {
    const shaped = shapeFlexible(straight, fromFirst, values, 914);
    if (!shaped || !('nodes' in shaped)) throw new Error('refused');
    expect(flexMinRadius(shaped.nodes)?.radius).toBeCloseTo(450, -1);
    expect(lengthOf(shaped.nodes)).toBeCloseTo(600, 0);
  });

  it('builds from the last node when it is the fixed one, turning the asked way seen from the first', () => {
    const shaped = shapeFlexible(straight, { reversed: true, start: { x: 600, y: 0 }, heading: Math.PI, bothEndsFixed: false }, values, 914);
    if (!shaped || !('nodes' in shaped)) throw new Error('refused');
    expect(shaped.nodes[shaped.nodes.length - 1]!.position).toEqual({ x: 600, y: 0 });
    // Turning left on the way to the fixed last node (which it leaves heading +x): it comes from +y.
    expect(shaped.nodes[0]!.position.y).toBeGreaterThan(0);
  });

  it.each([
    [{ ...values, extent: 30 }, 450 * (Math.PI / 6)],
    [{ ...values, extent: 200, extentUnit: 'length' as const }, 200],
  ])('an extent %o gives an arc of %d mm, the rest straight on', (v, arc) => {
    const shaped = shapeFlexible(straight, fromFirst, v, 914);
    if (!shaped || !('nodes' in shaped)) throw new Error('refused');
    expect(lengthOf(shaped.nodes)).toBeCloseTo(600, 0);
    const last = shaped.nodes[shaped.nodes.length - 1]!;
    const joint = shaped.nodes[shaped.nodes.length - 2]!;
    expect(Math.hypot(last.position.x - joint.position.x, last.position.y - joint.position.y)).toBeCloseTo(600 - arc, 0);
  });

  it('an arc longer than the piece is "too_long"; one that winds more than twice is "too_small"', () => {
    expect(shapeFlexible(straight, fromFirst, { ...values, extent: 180 }, 914)).toEqual({ problem: 'too_long' });
    expect(shapeFlexible(straight, fromFirst, { ...values, radius: 40 }, 914)).toEqual({ problem: 'too_small' });
  });
});
