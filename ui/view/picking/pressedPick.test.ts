import { describe, expect, it } from 'vitest';

import { releasedPick, type Press } from './pressedPick';

const pressed: Press<string> = { target: 'track 4 at 30 mm', button: 0, x: 400, y: 300 };

describe('releasedPick', () => {
  it.each([
    { name: 'released where it was pressed', press: pressed, release: { button: 0, x: 400, y: 300 }, picked: 'track 4 at 30 mm' },
    { name: 'a hand that shook by a few pixels', press: pressed, release: { button: 0, x: 403, y: 304 }, picked: 'track 4 at 30 mm' },
    { name: 'a drag of the view', press: pressed, release: { button: 0, x: 440, y: 300 }, picked: null },
    { name: 'pressed elsewhere than on a strip', press: null, release: { button: 0, x: 400, y: 300 }, picked: null },
    { name: 'the right button', press: { ...pressed, button: 2 }, release: { button: 2, x: 400, y: 300 }, picked: null },
  ])('$name', ({ press, release, picked }) => {
    expect(releasedPick(press, release)).toBe(picked);
  });
});
