import { describe, expect, it } from 'vitest';

import { nextPlacement } from './tabPlacement';

const a = { track: 1, port: 11 };
const b = { track: 1, port: 12 };
// A symmetric straight: both of its ports give the same shape at an end.
const straight = (end: { port: number }) => `shape at ${end.port}`;
const curve = (end: { port: number }, ghost: number) => `shape at ${end.port} by ${ghost}`;

describe('nextPlacement', () => {
  it.each([
    { name: 'the other port at the same end', shape: curve, current: { end: b, ghostPort: 21 }, delta: 1, next: { end: b, ghostPort: 22 } },
    { name: 'on to the other end', shape: curve, current: { end: b, ghostPort: 22 }, delta: 1, next: { end: a, ghostPort: 21 } },
    { name: 'back round from the first', shape: curve, current: { end: b, ghostPort: 21 }, delta: -1, next: { end: a, ghostPort: 22 } },
    { name: 'a symmetric piece: one placement per end', shape: straight, current: { end: b, ghostPort: 21 }, delta: 1, next: { end: a, ghostPort: 21 } },
  ] as const)('$name', ({ shape, current, delta, next }) => {
    expect(nextPlacement([b, a], [21, 22], current, delta, shape)).toEqual(next);
  });

  it('offers nothing without a free end', () => {
    expect(nextPlacement([], [21, 22], { end: b, ghostPort: 21 }, 1, curve)).toBeNull();
  });
});
