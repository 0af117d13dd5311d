import { describe, expect, it } from 'vitest';

import { lineAt, liftOver, mayScroll, pointAt, scrollFor, shownEnough, visibleBox, type Box } from './placement';

const box = (left: number, top: number, width: number, height: number): Box => ({ left, top, right: left + width, bottom: top + height });
const WINDOW = { width: 1000, height: 800 };
const BUBBLE = { width: 200, height: 80 };

describe('what of a target shows', () => {
  it.each<[string, Box, Box[], Box | null, boolean]>([
    ['in the open', box(100, 100, 50, 30), [], box(100, 100, 50, 30), true],
    ['cut by the window', box(980, 100, 50, 30), [], box(980, 100, 20, 30), true],
    ['scrolled out of its list', box(10, 500, 200, 30), [box(0, 100, 300, 300)], null, false],
    ['half under its list edge: too little of a tall element', box(10, 370, 200, 100), [box(0, 100, 300, 300)], box(10, 370, 200, 30), false],
    ['a small element partly shown is enough at its own height', box(10, 120, 200, 24), [box(0, 100, 300, 300), box(0, 0, 1000, 800)], box(10, 120, 200, 24), true],
    ['clipped by two ancestors', box(10, 150, 400, 100), [box(0, 100, 300, 300), box(0, 0, 250, 800)], box(10, 150, 240, 100), true],
  ])('%s', (_, target, clips, visible, enough) => {
    const shown = visibleBox(target, clips, WINDOW);
    expect(shown).toEqual(visible);
    expect(shownEnough(target, shown)).toBe(enough);
  });
});

describe('scrolling a target into view', () => {
  const list = box(0, 100, 300, 400);
  it.each<[string, Box, number | null]>([
    ['below the list: its bottom 12 px above the list bottom', box(0, 600, 300, 40), 50 + 640 - 488],
    ['above the list: its top 12 px below the list top', box(0, 40, 300, 40), 50 + 40 - 112],
    ['taller than the list: its top a third down, at most 96 px', box(0, 700, 300, 390), 50 + 700 - 196],
    ['already in place: no move under a pixel', box(0, 112.5, 300, 40), null],
  ])('%s', (_, target, top) => {
    expect(scrollFor(target, list, 50)).toBe(top);
  });

  it('scrolls at most three times, at least 700 ms apart', () => {
    expect(mayScroll(0, null, 0)).toBe(true);
    expect(mayScroll(1, 1000, 1600)).toBe(false);
    expect(mayScroll(1, 1000, 1700)).toBe(true);
    expect(mayScroll(3, 0, 10_000)).toBe(false);
  });
});

describe('placing the pointer', () => {
  it.each<[string, Box, string, number, number, number]>([
    ['a button at the top: below it', box(480, 10, 40, 30), 'bottom', 400, 54, 100],
    ['a button at the foot: above it', box(480, 760, 40, 30), 'top', 400, 666, 100],
    ['left half: on its right, centred on it', box(100, 300, 40, 40), 'right', 154, 280, 40],
    ['right half: on its left', box(900, 300, 40, 40), 'left', 686, 280, 40],
    ['no room on the right: below', box(10, 300, 780, 40), 'bottom', 300, 354, 100],
    ['near the left edge: clamped, the arrow still on the target', box(0, 10, 30, 30), 'bottom', 8, 54, 16],
  ])('%s', (_, target, side, left, top, arrow) => {
    expect(pointAt(target, BUBBLE, WINDOW)).toMatchObject({ side, left, top, arrow });
  });

  it('takes the side with the most room when none has enough', () => {
    const big = { width: 900, height: 700 };
    expect(pointAt(box(100, 300, 40, 40), big, WINDOW).side).toBe('right');
  });

  it('rings the target 4 px wider, kept 2 px inside the window', () => {
    expect(pointAt(box(100, 300, 40, 40), BUBBLE, WINDOW).ring).toEqual(box(96, 296, 48, 48));
    expect(pointAt(box(0, 0, 40, 30), BUBBLE, WINDOW).ring).toEqual({ left: 2, top: 2, right: 44, bottom: 34 });
  });

  it('without a visible target, lies under the top of the layout view, or 60 px down the window', () => {
    expect(lineAt(box(320, 50, 600, 500), BUBBLE, WINDOW)).toEqual({ side: 'line', left: 520, top: 62, arrow: null, ring: null });
    expect(lineAt(null, BUBBLE, WINDOW)).toEqual({ side: 'line', left: 400, top: 60, arrow: null, ring: null });
    expect(lineAt(box(900, 50, 200, 500), BUBBLE, WINDOW).left).toBe(792);
  });
});

describe('lifting the bubble', () => {
  const bubble = box(20, 600, 300, 100);
  it.each<[string, Box[], number]>([
    ['nothing over it', [], 0],
    ['a bar elsewhere', [box(500, 650, 200, 40)], 0],
    ['the suggestion bar over its lower half', [box(0, 650, 600, 40)], 58],
    ['two bars stacked: above both', [box(0, 650, 600, 40), box(0, 600, 600, 40)], 108],
  ])('%s', (_, bars, lift) => {
    expect(liftOver(bubble, bars)).toBe(lift);
  });
});
