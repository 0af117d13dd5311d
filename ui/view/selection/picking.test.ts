import { OrthographicCamera, PerspectiveCamera, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';

import { boxSelect, ndcRect, pickOutline, pickTrack, toScreen, type WorldOutline } from './picking';

const size = { width: 800, height: 600 };

/** A plan camera showing x in [-4, 4] and y in [-3, 3]: 100 pixels per scene unit. */
function planCamera() {
  const camera = new OrthographicCamera(-4, 4, 3, -3, 0.1, 100);
  camera.position.set(0, 0, 20);
  camera.lookAt(0, 0, 0);
  camera.updateMatrixWorld();
  camera.updateProjectionMatrix();
  return camera;
}

const line = (...points: [number, number][]) => points.map(([x, y]) => new Vector3(x, y, 0));

// Screen x = 400 + 100 x, screen y = 300 - 100 y.
const tracks = new Map<number, Vector3[][]>([
  [1, [line([-1, 0], [1, 0])]],
  [2, [line([-1, 1], [1, 1])]],
  [3, [line([2, -2], [3, -2])]],
]);

describe('pickTrack', () => {
  it.each([
    { at: { x: 400, y: 291 }, picked: 1, why: '9 px above the rail' },
    { at: { x: 400, y: 289 }, picked: null, why: '11 px above the rail' },
    { at: { x: 511, y: 300 }, picked: null, why: '11 px past the end' },
    { at: { x: 509, y: 300 }, picked: 1, why: 'past the end, within reach of the end point' },
    { at: { x: 400, y: 205 }, picked: 2, why: 'nearer the second' },
  ])('$why', ({ at, picked }) => {
    expect(pickTrack(tracks, planCamera(), size, at)).toBe(picked);
  });

  it('takes the later of two rails at the same distance', () => {
    const close = new Map([
      [1, [line([-1, 0], [1, 0])]],
      [2, [line([-1, 0.1], [1, 0.1])]],
    ]);
    expect(pickTrack(close, planCamera(), size, { x: 400, y: 295 })).toBe(2);
    expect(pickTrack(close, planCamera(), size, { x: 400, y: 297 })).toBe(1);
  });

  it('breaks a line at a point behind the camera', () => {
    const camera = new PerspectiveCamera(50, 4 / 3, 0.1, 100);
    camera.position.set(0, -5, 1);
    camera.up.set(0, 0, 1);
    camera.lookAt(0, 0, 1);
    camera.updateMatrixWorld();
    // From behind the camera to in front of it: no segment joins the two halves on screen.
    const across = new Map([[7, [[new Vector3(0, -10, 1), new Vector3(0, 10, 1)]]]]);
    expect(pickTrack(across, camera, size, { x: 400, y: 300 })).toBeNull();
  });
});

describe('pickTrack seen in perspective', () => {
  // Looking down at a ramp: a track's box is skipped only when even its corners on the screen are
  // out of reach, so a rail seen at a slant is still found near any of its points.
  const camera = new PerspectiveCamera(50, 4 / 3, 0.1, 100);
  camera.position.set(0, -6, 4);
  camera.up.set(0, 0, 1);
  camera.lookAt(0, 0, 0);
  camera.updateMatrixWorld();
  const ramp = Array.from({ length: 41 }, (_, i) => new Vector3(-2 + i * 0.1, 2 - i * 0.05, i * 0.02));
  const far = new Map([
    [4, [ramp]],
    [5, [line([-3, -2], [-2.5, -2])]],
  ]);
  it.each([
    { along: 5, dy: 0, picked: 4 },
    { along: 35, dy: 8, picked: 4 },
    { along: 35, dy: 14, picked: null },
  ])('$dy px from the point $along of the ramp: $picked', ({ along, dy, picked }) => {
    const on = toScreen(ramp[along] as Vector3, camera, size) as { x: number; y: number };
    expect(pickTrack(far, camera, size, { x: on.x, y: on.y - dy })).toBe(picked);
  });
});

describe('boxSelect', () => {
  const cases = [
    { from: { x: 250, y: 50 }, to: { x: 550, y: 350 }, selected: [], ids: [1, 2], why: 'both rails wholly inside' },
    { from: { x: 550, y: 350 }, to: { x: 250, y: 50 }, selected: [], ids: [1, 2], why: 'dragged the other way' },
    { from: { x: 350, y: 50 }, to: { x: 550, y: 350 }, selected: [], ids: [], why: 'rails only partly inside' },
    { from: { x: 250, y: 50 }, to: { x: 550, y: 350 }, selected: [2], ids: [1], why: 'already selected left out' },
    { from: { x: 0, y: 0 }, to: { x: 800, y: 600 }, selected: [], ids: [1, 2, 3], why: 'the whole view, ascending' },
    { from: { x: 300, y: 300 }, to: { x: 303, y: 302 }, selected: [], ids: [], why: 'too small to be a box' },
  ];
  it.each(cases)('$why', ({ from, to, selected, ids }) => {
    expect(boxSelect(tracks, planCamera(), ndcRect(from, to, size), selected)).toEqual(ids);
  });
});

describe('pickOutline', () => {
  // A field (x 0..2, y 0..1), a house inside it (x 0.5..1, y 0.25..0.75), and a fence along y = -1.
  const area = (id: number, x0: number, y0: number, x1: number, y1: number): WorldOutline => ({
    id,
    points: line([x0, y0], [x1, y0], [x1, y1], [x0, y1]),
    closed: true,
  });
  const outlines = [area(1, 0, 0, 2, 1), area(2, 0.5, 0.25, 1, 0.75), { id: 3, points: line([0, -1], [2, -1]), closed: false }];
  it.each([
    { at: { x: 475, y: 250 }, picked: 2, why: 'inside the house and the field: the smaller' },
    { at: { x: 550, y: 250 }, picked: 1, why: 'inside the field alone' },
    { at: { x: 395, y: 250 }, picked: 1, why: '5 px outside the field' },
    { at: { x: 385, y: 250 }, picked: null, why: '15 px outside the field' },
    { at: { x: 500, y: 408 }, picked: 3, why: '8 px from the fence' },
    { at: { x: 500, y: 415 }, picked: null, why: '15 px from the fence' },
  ])('$why', ({ at, picked }) => {
    expect(pickOutline(outlines, planCamera(), size, at)).toBe(picked);
  });
});
