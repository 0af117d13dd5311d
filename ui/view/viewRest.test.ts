import { describe, expect, it } from 'vitest';

import { restOf } from './viewRest';

const box = (width: number, height: number) => ({ width, height });

describe('restOf', () => {
  it.each([
    { name: 'drawn and measured', frames: 0, canvas: box(1200, 800), place: box(1200, 800), atRest: true },
    { name: 'a fractional layout', frames: 0, canvas: box(1200, 800), place: box(1200.5, 799.6), atRest: true },
    { name: 'a frame asked for, not drawn yet', frames: 1, canvas: box(1200, 800), place: box(1200, 800), atRest: false },
    { name: 'a panel opened beside it, not measured yet', frames: 0, canvas: box(1200, 800), place: box(860, 800), atRest: false },
    { name: 'the window taller, not measured yet', frames: 0, canvas: box(1200, 800), place: box(1200, 900), atRest: false },
    { name: 'the sidebar folding or a card coming in', frames: 0, canvas: box(1200, 800), place: box(1200, 800), transitions: 1, atRest: false },
  ])('$name', ({ frames, canvas, place, transitions, atRest }) => {
    expect(restOf(frames, canvas, place, transitions)).toBe(atRest);
  });
});
