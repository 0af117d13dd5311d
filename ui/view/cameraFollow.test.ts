import { describe, expect, it } from 'vitest';

import { followShift, laidTracks, outsideView } from './cameraFollow';
import { dragZoomSpeed, wheelZoomSpeed, zoomPerStep } from './cameraZoom';

describe('the view following the laid pieces', () => {
  it.each([
    ['the first list', null, [1, 2], []],
    ['a project that was empty', new Set<number>(), [1], []],
    ['one piece laid', new Set([1, 2]), [1, 2, 3], [3]],
    ['a turnout and its two pieces', new Set([1]), [1, 2, 3, 4], [2, 3, 4]],
    ['a load of many pieces', new Set([1]), [1, 2, 3, 4, 5, 6], []],
    ['a piece removed', new Set([1, 2]), [1], []],
  ])('takes %s', (_, before, now, laid) => {
    expect(laidTracks(before, now)).toEqual(laid);
  });

  it.each([
    [{ x: 0, y: 0, z: 0.5 }, false],
    [{ x: 0.89, y: -0.89, z: 0.5 }, false],
    [{ x: 0.95, y: 0, z: 0.5 }, true],
    [{ x: 0, y: -1.4, z: 0.5 }, true],
    [{ x: 0, y: 0, z: 1.2 }, true],
  ])('counts %o out of sight: %s', (ndc, outside) => {
    expect(outsideView(ndc)).toBe(outside);
  });

  it('moves the view along the ground by the distance from its centre to the piece', () => {
    expect(followShift({ x: 12, y: -3 }, { x: 2, y: 1 })).toEqual({ x: 10, y: -4 });
  });
});

describe('the zoom', () => {
  it('zooms about 10 % per wheel notch, both ways, and a drag keeps its small steps', () => {
    expect(zoomPerStep(wheelZoomSpeed(false))).toBeGreaterThan(1.08);
    expect(zoomPerStep(wheelZoomSpeed(false))).toBeLessThan(1.15);
    expect(Math.sign(wheelZoomSpeed(false))).toBe(-Math.sign(wheelZoomSpeed(true)));
    expect(Math.sign(dragZoomSpeed())).toBe(Math.sign(wheelZoomSpeed(false)));
    expect(zoomPerStep(dragZoomSpeed())).toBeLessThan(1.03);
  });
});
