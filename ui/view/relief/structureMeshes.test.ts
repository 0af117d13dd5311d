import { describe, expect, it } from 'vitest';

import { ExtrudeGeometry } from 'three';

import { archShape, frameAt, frames, portalShades, portalShape, supportPlaces } from './structureMeshes';

describe('bridge shapes', () => {
  it.each([
    [100, 161, []],
    [161, 161, []],
    [300, 161, [150]],
    [400, 100, [100, 200, 300]],
  ])('a deck of %i mm with supports every %i mm has them at %j', (length, spacing, places) => {
    expect(supportPlaces(length, spacing)).toEqual(places);
  });

  it.each([
    ['a span narrower than its two piers', 30, 17.25, 0, 100, null],
    ['a span lower than the deck is thick', 160, 17.25, 90, 100, null],
    ['a span that fits an arch', 160, 17.25, 0, 100, 'arch'],
  ])('%s', (_name, width, pierHalf, ground, top, out) => {
    expect(archShape(width, pierHalf, ground, top, 13.8) ? 'arch' : null).toBe(out);
  });

  it('interpolates the line between samples, heights and ground included', () => {
    const line = frames([
      { x: 0, y: 0, z: 10, ground: 0 },
      { x: 100, y: 0, z: 20, ground: 4 },
    ]);
    expect(frameAt(line, 25)).toEqual({ x: 25, y: 0, z: 12.5, ground: 1, dx: 1, dy: 0 });
  });
});

describe('portal shades', () => {
  it('darken the openings\' inner faces from 0.6 at the front to 0.3 at the back, and nothing else', () => {
    const place = { x: 0, y: 0, z: 0, angle: 0, top: 90, openings: [{ offset: 0, halfOpening: 30 }] };
    const geometry = new ExtrudeGeometry(portalShape(place, 18, 71), { depth: 0.42, bevelEnabled: false, curveSegments: 8 }).translate(0, 0, -0.42);
    const shades = portalShades(geometry, place, 42);
    const values = new Set(Array.from(shades, (v) => Math.round(v * 100) / 100));
    expect([...values].sort()).toEqual([0.3, 0.6, 1]);
  });
});
