import { describe, expect, it } from 'vitest';

import { ghostPin, pageToNdc, pointerKept, type PinInput } from './ghostPin';

const at = (x: number, y: number) => ({ x, y });

describe('ghostPin', () => {
  it.each<{ name: string; input: PinInput; pinned: boolean; remembered: unknown }>([
    { name: 'within 80 px of the anchor', input: { pointer: at(79, 0), anchor: at(0, 0), remembered: null }, pinned: true, remembered: null },
    { name: 'beyond 80 px of the anchor', input: { pointer: at(81, 0), anchor: at(0, 0), remembered: null }, pinned: false, remembered: null },
    { name: 'far from the anchor, within 30 px of the remembered place', input: { pointer: at(529, 500), anchor: at(0, 0), remembered: at(500, 500) }, pinned: true, remembered: at(500, 500) },
    { name: 'out of the remembered circle: the place is dropped', input: { pointer: at(531, 500), anchor: at(0, 0), remembered: at(500, 500) }, pinned: false, remembered: null },
    { name: 'the pointer unknown at the key press: its next place is remembered', input: { pointer: at(300, 300), anchor: null, remembered: 'next' }, pinned: true, remembered: at(300, 300) },
    { name: 'the pointer never over the canvas, a key pressed', input: { pointer: null, anchor: at(0, 0), remembered: 'next' }, pinned: true, remembered: 'next' },
    { name: 'the pointer never over the canvas, no key', input: { pointer: null, anchor: at(0, 0), remembered: null }, pinned: false, remembered: null },
    { name: 'the anchor behind the camera', input: { pointer: at(10, 10), anchor: null, remembered: null }, pinned: false, remembered: null },
  ])('$name', ({ input, pinned, remembered }) => {
    expect(ghostPin(input)).toEqual({ pinned, remembered });
  });
});

describe('pageToNdc', () => {
  const rect = { left: 200, top: 50, width: 800, height: 400 };
  it.each([
    { name: 'the middle', client: at(600, 250), ndc: at(0, 0) },
    { name: 'the top left corner', client: at(200, 50), ndc: at(-1, 1) },
    { name: 'the bottom right corner', client: at(1000, 450), ndc: at(1, -1) },
    { name: 'a quarter in from the left, a quarter down', client: at(400, 150), ndc: at(-0.5, 0.5) },
  ])('$name', ({ client, ndc }) => {
    expect(pageToNdc(client, rect)).toEqual(ndc);
  });
});

describe('pointerKept', () => {
  it.each([
    { name: 'resting where it was at the last key', pointer: at(402, 300), remembered: at(400, 300), kept: true },
    { name: 'moved away since: aimed again', pointer: at(440, 300), remembered: at(400, 300), kept: false },
    { name: 'no place remembered', pointer: at(400, 300), remembered: null, kept: false },
    { name: 'a key pressed before the pointer was known', pointer: at(400, 300), remembered: 'next' as const, kept: true },
    { name: 'the pointer never over the view, a key pressed', pointer: null, remembered: at(400, 300), kept: true },
  ])('$name', ({ pointer, remembered, kept }) => {
    expect(pointerKept({ pointer, remembered })).toBe(kept);
  });
});
