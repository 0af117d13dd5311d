import { PerspectiveCamera, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';

import { autoFitStep, easeInOutCubic, interpolateZoom, perspectiveFit, planFit } from './cameraFit';
import { groundMask, groundState } from './ground';
import { shadowSetup, trackBounds } from './shadowFrustum';

const at = (...altitudes: number[]) => ({ port_altitudes: Object.fromEntries(altitudes.map((a, i) => [String(i), a])) });

describe('ground', () => {
  it.each([
    { name: 'everything above ground', all: [at(0, 20)], levels: [], z: 0, seeThrough: false },
    { name: 'every track below ground', all: [at(-40, -60), at(-50)], levels: [], z: -0.65, seeThrough: false },
    { name: 'some tracks below, some above', all: [at(-40), at(10)], levels: [], z: 0, seeThrough: true },
    { name: 'tracks below with a visible level at 0', all: [at(-40)], levels: [0], z: 0, seeThrough: true },
  ])('lies right with $name', ({ all, levels, z, seeThrough }) => {
    const state = groundState(all, all, levels);
    expect(state.z).toBeCloseTo(z, 10);
    expect(state.seeThrough).toBe(seeThrough);
  });

  it('keeps the camera above the lowest track when there is one underground', () => {
    expect(groundState([at(-100)], [], []).floor).toBeCloseTo(-1.05, 10);
    expect(groundState([at(0)], [], []).floor).toBe(0);
  });
});

describe('ground around the baseboard', () => {
  const board = [{ x: 0, y: 0 }, { x: 1000, y: 0 }, { x: 0, y: 500 }];
  const relief = { minX: -100, minY: -50, maxX: 900, maxY: 450 };
  it.each<[string, Parameters<typeof groundMask>[0], { points: number; hole: boolean; dim: string | null } | null]>([
    ['plain without a baseboard or a relief', { outline: null, terrain: null, light: true }, null],
    ['a baseboard dims the ground outside it', { outline: board, terrain: null, light: true }, { points: 3, hole: false, dim: '#9ca3af' }],
    ['a shown relief cuts the ground away under the baseboard', { outline: board, terrain: relief, light: false }, { points: 3, hole: true, dim: '#111111' }],
    ['without a baseboard the relief\'s rectangle is cut away, nothing dimmed', { outline: null, terrain: relief, light: true }, { points: 4, hole: true, dim: null }],
    ['an outline of two corners is no baseboard', { outline: board.slice(0, 2), terrain: null, light: true }, null],
  ])('%s', (_, input, expected) => {
    const mask = groundMask(input);
    expect(mask && { points: mask.outline.length, hole: mask.hole, dim: mask.dim?.colour ?? null }).toEqual(expected);
  });

  it('takes the outline in scene units', () => {
    expect(groundMask({ outline: null, terrain: relief, light: true })?.outline[2]).toEqual({ x: 9, y: 4.5 });
  });
});

describe('shadows', () => {
  it('light the origin with the smallest map when there is nothing', () => {
    expect(shadowSetup(null)).toEqual({ lightPosition: [5, 10, 40], target: [0, 0, 0], halfSize: 5, near: 0.5, far: 500, mapSize: 512 });
  });

  it('cover every track and size the map to the layout', () => {
    const catalogue = { definitions: { 1: { id: 1, ports: [1] } }, ports: { 1: { position: { x: 300, y: 400 }, rotation: 0 } } };
    const tracks = [
      { id: 1, definition: 1, position: { x: 0, y: 0 }, rotation: 0, port_altitudes: { 1: 50 } },
      { id: 2, definition: 1, position: { x: 10000, y: 0 }, rotation: 0 },
    ];
    const bounds = trackBounds(tracks, catalogue);
    expect(bounds).toEqual({ min: [-5, -5, 0], max: [105, 5, 1.5] });
    const setup = shadowSetup(bounds);
    expect(setup.halfSize).toBeCloseTo(Math.hypot(110, 10, 1.5) / 2 + 1, 10);
    expect(setup.mapSize).toBe(4096);
    expect(setup.far).toBeCloseTo(2 * setup.halfSize + 20, 10);
  });

  it('measure a changed track again and keep the others', () => {
    const catalogue = { definitions: { 1: { id: 1, ports: [1] } }, ports: { 1: { position: { x: 300, y: 400 }, rotation: 0 } } };
    const still = { id: 1, definition: 1, position: { x: 0, y: 0 }, rotation: 0 };
    const moving = { id: 2, definition: 1, position: { x: 1000, y: 0 }, rotation: 0 };
    expect(trackBounds([still, moving], catalogue)?.max[0]).toBeCloseTo(15, 10);
    const moved = { ...moving, position: { x: 2000, y: 0 } };
    expect(trackBounds([still, moved], catalogue)?.max[0]).toBeCloseTo(25, 10);
    const wider = { ...catalogue, ports: { 1: { position: { x: 600, y: 800 }, rotation: 0 } } };
    expect(trackBounds([still, moved], wider)?.min[0]).toBeCloseTo(-10, 10);
  });
});

describe('camera fit', () => {
  it.each([
    ['waits while the mirror may hold the tracks of the project before', 18, false, 'wait'],
    ['fits once the mirror holds the tracks of the project opened', 18, true, 'fit'],
    ['fits nothing in a project without tracks', 0, true, 'none'],
  ])('of a project without a saved camera %s', (_, count, filled, step) => {
    expect(autoFitStep(count as number, filled as boolean)).toBe(step);
  });

  it('frames the plan at 90 % and does nothing on an empty or flat box', () => {
    const fit = planFit([new Vector3(-2, -1, 0), new Vector3(2, 1, 0)], { width: 800, height: 600 });
    expect(fit).toEqual({ position: [0, 0, 20], target: [0, 0, 0], zoom: 180 });
    expect(planFit([], { width: 800, height: 600 })).toBeNull();
    expect(planFit([new Vector3(1, 1, 0), new Vector3(1, 1, 3)], { width: 800, height: 600 })).toBeNull();
  });

  it('puts every point inside 90 % of the perspective view, keeping the orientation', () => {
    const camera = new PerspectiveCamera(15, 1.5);
    camera.up.set(0, 0, 1);
    camera.position.set(5, -15, 7);
    camera.lookAt(1.5, 0, 0);
    const before = camera.quaternion.clone();
    const points = [new Vector3(-3, -2, 0), new Vector3(4, 3, 0), new Vector3(0, 0, 1)];
    const fit = perspectiveFit(points, camera);
    expect(fit).not.toBeNull();
    camera.position.copy(fit?.position as Vector3);
    camera.updateMatrixWorld();
    expect(camera.quaternion.equals(before)).toBe(true);
    const ndc = points.map((p) => p.clone().project(camera));
    for (const p of ndc) {
      expect(Math.abs(p.x)).toBeLessThanOrEqual(0.9 + 1e-6);
      expect(Math.abs(p.y)).toBeLessThanOrEqual(0.9 + 1e-6);
    }
    expect(Math.max(...ndc.map((p) => Math.max(Math.abs(p.x), Math.abs(p.y))))).toBeCloseTo(0.9, 3);
  });

  it('animates with an ease-in-out cubic and a geometric zoom', () => {
    expect(easeInOutCubic(0.25)).toBeCloseTo(0.0625, 10);
    expect(easeInOutCubic(0.5)).toBe(0.5);
    expect(easeInOutCubic(1)).toBe(1);
    expect(interpolateZoom(10, 1000, 0.5)).toBeCloseTo(100, 10);
    expect(interpolateZoom(0, 10, 0.5)).toBe(5);
  });
});
