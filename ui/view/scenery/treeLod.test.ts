import { Matrix4, OrthographicCamera, PerspectiveCamera, Sphere, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';

import { FINE_MIN_PIXELS, partitionTrees, treeSet, viewOf } from './treeLod';

const UNIT = new Sphere(new Vector3(0, 0, 0.5), 0.5);

/** Trees of the given heights at the given x along the view's axis, colour i / 10 each. */
function trees(list: { x: number; y?: number; height: number }[]) {
  const matrices = new Float32Array(list.length * 16);
  const colors = new Float32Array(list.length * 3);
  list.forEach((t, i) => {
    new Matrix4().makeScale(t.height, t.height, t.height).setPosition(t.x, t.y ?? 0, 0).toArray(matrices, i * 16);
    colors.fill(i / 10, i * 3, i * 3 + 3);
  });
  return treeSet(matrices, colors, UNIT);
}

const target = (n: number) => ({ matrices: new Float32Array(n * 16), colors: new Float32Array(n * 3) });
const xs = (t: { matrices: Float32Array }, n: number) => Array.from({ length: n }, (_, i) => t.matrices[i * 16 + 12]);
const shades = (t: { colors: Float32Array }, n: number) => Array.from({ length: n }, (_, i) => Math.round(t.colors[i * 3]! * 10));

// Looking along +x from the origin, 500 px high: a tree h tall at distance d stands
// h / d × 500 / (2 tan 22.5°) ≈ 604 h / d pixels.
function lookingAlongX() {
  const camera = new PerspectiveCamera(45, 1, 0.1, 1000);
  camera.up.set(0, 0, 1);
  camera.position.set(0, 0, 0.5);
  camera.lookAt(10, 0, 0.5);
  camera.updateMatrixWorld();
  return viewOf(camera, 500);
}

describe('the trees a frame draws', () => {
  it('keeps only the trees in view, the nearest first, in their colours', () => {
    const set = trees([{ x: 30, height: 1 }, { x: -5, height: 1 }, { x: 3, height: 1 }, { x: 10, y: 40, height: 1 }, { x: 12, height: 1 }]);
    const fine = target(5);
    const coarse = target(5);
    const counts = partitionTrees(set, lookingAlongX(), fine, coarse);
    // Behind the camera and far off to the side: not drawn.
    expect(counts.fine + counts.coarse).toBe(3);
    expect([...xs(fine, counts.fine), ...xs(coarse, counts.coarse)]).toEqual([3, 12, 30]);
    expect([...shades(fine, counts.fine), ...shades(coarse, counts.coarse)]).toEqual([2, 4, 0]);
  });

  it.each([
    // 604 h / d pixels: 1 unit tall at 10 → 60 px (fine); at 40 → 15 px (coarse).
    [10, 1, 'fine'],
    [40, 1, 'coarse'],
    [40, 4, 'fine'],
  ])('at %s, a tree %s tall is drawn %s', (x, height, expected) => {
    const fine = target(1);
    const coarse = target(1);
    const counts = partitionTrees(trees([{ x, height }]), lookingAlongX(), fine, coarse);
    expect(counts).toEqual(expected === 'fine' ? { fine: 1, coarse: 0 } : { fine: 0, coarse: 1 });
  });

  it('sizes the trees of a plan by its zoom alone', () => {
    const plan = new OrthographicCamera(-10, 10, 10, -10, 0.1, 100);
    plan.position.set(0, 0, 20);
    plan.updateMatrixWorld();
    // 20 units over 500 px: 25 px per unit, whatever the height the tree stands at.
    const tall = (FINE_MIN_PIXELS + 1) / 25;
    const short = (FINE_MIN_PIXELS - 1) / 25;
    const counts = partitionTrees(trees([{ x: 0, height: tall }, { x: 1, height: short }]), viewOf(plan, 500), target(2), target(2));
    expect(counts).toEqual({ fine: 1, coarse: 1 });
  });
});
