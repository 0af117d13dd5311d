import { describe, expect, it } from 'vitest';

import { forestTrees, MAX_FOREST_TREES } from './forest';
import { openingsPerFloor, roofRise } from './house';
import { findPreset, forestDensity, modelMm, newSeed } from './presets';
import { dashSpans, ribbonGeometry, roadMarkings, roadSkirt, subLine } from './sceneryMeshes';
import { canFinish, offsetLine, shownLine, smoothLine } from './shapes';
import { waterNormalBytes } from './waterNormals';

describe('palette sizes follow the project scale', () => {
  it.each([
    ['HO', 87, 103.4, 32.2, 210],
    ['N', 160, 56.3, 17.5, 711],
    ['Z', 220, 40.9, 12.7, 1000],
  ])('%s: house width, floor height and forest density', (_scale, ratio, width, floor, density) => {
    const kind = findPreset('house_small')!.make(ratio, 1);
    expect(kind).toMatchObject({ type: 'House', width, floor_height: floor, floors: 2, roof: 'Gable' });
    expect(findPreset('forest')!.make(ratio, 1)).toMatchObject({ density });
  });

  it('rounds model sizes to a tenth of a millimetre', () => {
    expect(modelMm(6, 87)).toBe(69);
    expect(modelMm(3.5, 160)).toBe(21.9);
    expect(forestDensity(60, 87)).toBe(2);
  });

  it('draws seeds below 2147483647', () => {
    expect(newSeed(() => 0.999999999999)).toBeLessThan(2147483647);
    expect(newSeed(() => 0)).toBe(0);
  });
});

describe('forest trees', () => {
  const square = (side: number) => [
    { x: 0, y: 0 },
    { x: side, y: 0 },
    { x: side, y: side },
    { x: 0, y: side },
  ];
  const forest = { outline: square(300), density: 210, variants: ['Conifer', 'Deciduous'] as const, min_height: 100, max_height: 200, seed: 42 };

  it('grows the same trees from the same seed and others from another', () => {
    const a = forestTrees({ ...forest, variants: [...forest.variants] });
    expect(a.length).toBeGreaterThan(0);
    expect(forestTrees({ ...forest, variants: [...forest.variants] })).toEqual(a);
    expect(forestTrees({ ...forest, variants: [...forest.variants], seed: 43 })).not.toEqual(a);
  });

  it('keeps every tree inside the outline and within the heights', () => {
    const triangle = [{ x: 0, y: 0 }, { x: 500, y: 0 }, { x: 0, y: 500 }];
    for (const t of forestTrees({ ...forest, outline: triangle, variants: ['Conifer'] })) {
      expect(t.x + t.y).toBeLessThan(500);
      expect(t.height).toBeGreaterThanOrEqual(100);
      expect(t.height).toBeLessThanOrEqual(200);
    }
  });

  it('caps a dense forest over 25 m² of ground at 20000 trees', () => {
    const trees = forestTrees({ ...forest, outline: square(5000), density: 1000, variants: ['Bush'] });
    expect(trees.length).toBeLessThanOrEqual(MAX_FOREST_TREES);
    expect(trees.length).toBeGreaterThan(15000);
    expect(Math.max(...trees.map((t) => t.height))).toBeLessThanOrEqual(40);
  });

  it.each([
    ['two points', { outline: square(300).slice(0, 2) }],
    ['no density', { density: 0 }],
    ['no variants', { variants: [] }],
  ])('grows nothing with %s', (_case, change) => {
    expect(forestTrees({ ...forest, variants: [...forest.variants], ...change })).toEqual([]);
  });
});

describe('house proportions', () => {
  it.each([
    [3, 2],
    [1, 1],
    [0.56, 1],
    [0.5, 0],
  ])('a wall %s floor heights long has %s openings per floor', (length, count) => {
    expect(openingsPerFloor(length * 30, 30)).toBe(count);
  });

  it('caps the roof pitch at 75 degrees', () => {
    expect(roofRise('Gable', 100, 80, 89)).toBeCloseTo(roofRise('Gable', 100, 80, 75));
    expect(roofRise('Flat', 100, 80, 40)).toBe(0);
    expect(roofRise('Hip', 100, 80, 45)).toBeCloseTo(40);
  });
});

describe('drawn shapes', () => {
  it.each([
    ['Road', 1, false],
    ['Road', 2, true],
    ['Lake', 2, false],
    ['Lake', 3, true],
    ['Forest', 2, false],
  ] as const)('a %s of %s points can be finished: %s', (type, count, finishable) => {
    expect(canFinish(type, Array.from({ length: count }, (_, i) => ({ x: i * 10, y: 0 })))).toBe(finishable);
  });

  it('widens a line with mitred joints capped at three times the half width', () => {
    const straight = offsetLine([{ x: 0, y: 0 }, { x: 100, y: 0 }], 10);
    expect(straight.left.map((p) => p.y)).toEqual([5, 5]);
    const hairpin = offsetLine([{ x: 0, y: 0 }, { x: 100, y: 0 }, { x: 0, y: 1 }], 10);
    const joint = hairpin.left[1]!;
    expect(Math.hypot(joint.x - 100, joint.y)).toBeLessThanOrEqual(15 + 1e-9);
  });

  it('merges repeated points instead of offsetting along no direction', () => {
    const { left } = offsetLine([{ x: 0, y: 0 }, { x: 0, y: 0 }, { x: 100, y: 0 }], 10);
    expect(left).toHaveLength(2);
    expect(left.every((p) => Number.isFinite(p.x) && Number.isFinite(p.y))).toBe(true);
  });
});

describe('smoothed lines', () => {
  const zigzag = [{ x: 0, y: 0, z: 0 }, { x: 100, y: 50, z: 10 }, { x: 200, y: 0, z: 20 }];

  it('runs through the first and last points exactly, heights by point index', () => {
    const curve = smoothLine(zigzag, false);
    expect(curve[0]).toEqual(zigzag[0]);
    expect(curve[curve.length - 1]).toEqual(zigzag[2]);
    // max(4 × 3, ceil(length / 5 mm)) samples
    expect(curve).toHaveLength(Math.ceil((2 * Math.hypot(100, 50)) / 5));
    const middle = curve.reduce((best, p) => (Math.abs(p.x - 100) < Math.abs(best.x - 100) ? p : best));
    expect(middle.y).toBeCloseTo(50, 0);
    expect(middle.z).toBeCloseTo(10, 0);
  });

  it('closes an outline and keeps at most 4000 samples', () => {
    const ring = [{ x: 0, y: 0 }, { x: 100000, y: 0 }, { x: 100000, y: 100000 }, { x: 0, y: 100000 }];
    const curve = smoothLine(ring, true);
    expect(curve).toHaveLength(4000);
    expect(curve[0]).toMatchObject({ x: 0, y: 0 });
    expect(Math.hypot(curve[3999]!.x, curve[3999]!.y)).toBeLessThan(200);
  });

  it('leaves an unsmoothed line as drawn, repeated points merged', () => {
    expect(shownLine([zigzag[0]!, zigzag[0]!, zigzag[1]!], false, false)).toEqual([zigzag[0], zigzag[1]]);
    expect(smoothLine([zigzag[0]!], false)).toHaveLength(1);
  });
});

describe('road markings and skirts', () => {
  const straight = [{ x: 0, y: 0, z: 0 }, { x: 100, y: 0, z: 0 }];
  const triangles = (g: ReturnType<typeof roadMarkings>) => (g?.index?.count ?? 0) / 3;

  it('dashes 0.5 × width long every 1.25 × width, the last one cut at the end', () => {
    expect(dashSpans(100, 40)).toEqual([[0, 20], [50, 70]]);
    expect(dashSpans(60, 40)).toEqual([[0, 20], [50, 60]]);
  });

  it('cuts a piece out of a line by distance, heights between', () => {
    const climbing = [{ x: 0, y: 0, z: 0 }, { x: 10, y: 0, z: 10 }, { x: 20, y: 0, z: 10 }];
    expect(subLine(climbing, 5, 15)).toEqual([{ x: 5, y: 0, z: 5 }, { x: 10, y: 0, z: 10 }, { x: 15, y: 0, z: 10 }]);
  });

  it.each([
    ['no centre line nor edges', 'None', false, 0],
    ['a solid centre line', 'Solid', false, 2],
    ['two edge lines', 'None', true, 4],
    ['dashes every 1.25 × width', 'Dashed', false, 2 * 2],
  ])('draws %s', (_case, centre, edges, count) => {
    expect(triangles(roadMarkings(straight, 40, centre, edges))).toBe(count);
  });

  it('skirts a road only where it leaves height 0, at most 3 mm', () => {
    expect(roadSkirt(straight, 60)).toBe(0);
    expect(roadSkirt([straight[0]!, { x: 100, y: 0, z: 0.6 }], 60)).toBe(3);
    expect(roadSkirt([straight[0]!, { x: 100, y: 0, z: 0.6 }], 20)).toBe(2);
    expect((ribbonGeometry(straight, 60, 3)?.index?.count ?? 0) / 3).toBe(6);
  });
});

describe('water ripples', () => {
  it('make a tiling map of upward normals', () => {
    const size = 128;
    const bytes = waterNormalBytes(size);
    expect(bytes).toHaveLength(size * size * 4);
    for (let o = 0; o < bytes.length; o += 4) expect(bytes[o + 2]).toBeGreaterThan(127);
    // Seamless: across the wrap the map changes no more than between any two neighbours inside it.
    const at = (i: number, j: number) => bytes[(j * size + i) * 4]!;
    let inside = 0;
    let across = 0;
    for (let j = 0; j < size; j++) {
      for (let i = 1; i < size; i++) inside = Math.max(inside, Math.abs(at(i, j) - at(i - 1, j)));
      across = Math.max(across, Math.abs(at(0, j) - at(size - 1, j)));
    }
    expect(across).toBeLessThanOrEqual(inside);
  });
});
