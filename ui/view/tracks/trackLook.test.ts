import { describe, expect, it } from 'vitest';

import { Colors } from '../scene';
import {
  blockBandLook,
  divergingSign,
  flashFrame,
  haloVariant,
  railLook,
  railPointCount,
  sleeperCount,
  sleeperDensity,
  sleeperLook,
} from './trackLook';

const helixPiece = { id: 1, track_type: 'Flexible', ports: [1, 2], paths: [1] };
const path = { id: 1, from_port: 1, to_port: 2, length: 1000 };
const track = (real: number) => ({ id: 1, definition: 1, position: { x: 0, y: 0 }, rotation: 0, real_length: real });

describe('sleepers', () => {
  it.each([
    ['drawn at its real length', 1000, 1, false],
    ['drawn at a quarter of it', 4000, 4, false],
    ['drawn at a tenth of it', 10000, 8, true],
    ['drawn three times longer', 300, 0.5, true],
  ])('follow the real length of a track %s', (_name, real, scale, beyond) => {
    expect(sleeperDensity(track(real), helixPiece, path)).toEqual({ scale, beyond });
  });

  it('keep one density for a turnout or a track without a real length', () => {
    expect(sleeperDensity(track(4000), { ...helixPiece, track_type: 'Turnout' }, path)).toEqual({ scale: 1, beyond: false });
    expect(sleeperDensity(track(0), helixPiece, path)).toEqual({ scale: 1, beyond: false });
  });

  it('give four times the sleepers to a quarter-length helix, and one to a short path', () => {
    expect(sleeperCount(10, 4, 0.1)).toBe(4 * sleeperCount(10, 1, 0.1));
    expect(sleeperCount(0.01, 1, 0.1)).toBe(1);
    expect(sleeperCount(0.3, 1, 0.1)).toBe(3);
    expect(railPointCount(0.01)).toBe(10);
    expect(railPointCount(2)).toBe(40);
  });

  it('turn violet-tinted beyond the clamp, and towards the selection when selected', () => {
    const state = { selected: false, hovered: false, activeTurnoutPath: false, translucent: false, light: true };
    expect(sleeperLook(state, false)).toEqual({ color: '#2a2218', emissive: '#2a2218', intensity: 0 });
    expect(sleeperLook(state, true).color).not.toBe('#2a2218');
    expect(sleeperLook({ ...state, light: false }, false).intensity).toBe(0.35);
    expect(sleeperLook({ ...state, selected: true }, true).intensity).toBe(0.35);
  });
});

describe('rails', () => {
  const base = { selected: false, hovered: false, activeTurnoutPath: false, translucent: false, light: true };
  it.each([
    ['plain brass', base, { color: Colors.RAIL_BRASS, emissive: Colors.RAIL_BRASS_EMISSIVE, intensity: 0.6 }],
    ['the glowing active path of a turnout', { ...base, activeTurnoutPath: true }, { color: Colors.RAIL_BRASS, emissive: Colors.HIGHLIGHT, intensity: 0.6 }],
    ['selected in the light theme', { ...base, selected: true }, { color: Colors.TRACK_SELECTION_LIGHT, emissive: Colors.TRACK_SELECTION_LIGHT, intensity: 1.2 }],
    ['selected in the dark theme', { ...base, selected: true, light: false }, { color: Colors.TRACK_SELECTION_DARK, emissive: Colors.TRACK_SELECTION_DARK, intensity: 1.2 }],
    ['selected on an active turnout path', { ...base, selected: true, activeTurnoutPath: true }, { color: Colors.HIGHLIGHT, emissive: Colors.HIGHLIGHT, intensity: 1.2 }],
    ['translucent', { ...base, translucent: true }, { color: Colors.RAIL_BRASS, emissive: Colors.RAIL_BRASS_EMISSIVE, intensity: 0.2 }],
  ])('are %s', (_name, state, look) => {
    expect(railLook(state)).toEqual(look);
  });

  it('are cyan when hovered, with the emissive half-way', () => {
    const look = railLook({ ...base, hovered: true });
    expect(look.color).toBe(Colors.HIGHLIGHT);
    expect(look.intensity).toBe(0.5);
    expect(look.emissive).not.toBe(Colors.RAIL_BRASS_EMISSIVE);
  });

  it('show the first halo that applies', () => {
    expect(haloVariant(true, true, true)).toBe('selected');
    expect(haloVariant(false, true, true)).toBe('preview');
    expect(haloVariant(false, false, true)).toBe('hover');
    expect(haloVariant(false, false, false)).toBeNull();
  });
});

describe('overlays', () => {
  it.each([
    [{ id: 1, occupied: true, reserved_by: 4 }, Colors.OCCUPIED, 0.8],
    [{ id: 1, occupied: false, reserved_by: 4 }, Colors.RESERVED, 0.8],
    [{ id: 1, occupied: false, reserved_by: null }, Colors.IDLE, 0.4],
  ])('colour a block band %j', (block, color, intensity) => {
    expect(blockBandLook(block, false, false)).toEqual({ color, intensity });
  });

  it.each([
    [30, 40, { speed: 30, kind: 'turnout', note: { speed: 40, kind: 'project' } }],
    [50, 40, { speed: 40, kind: 'project', note: { speed: 50, kind: 'turnout' } }],
    [null, 40, { speed: 40, kind: 'project', note: null }],
    [30, 0, { speed: 30, kind: 'turnout', note: null }],
    [null, null, null],
  ])('sign a turnout limited to %s with a project speed of %s', (turnout, project, sign) => {
    expect(divergingSign(turnout, project)).toEqual(sign);
  });

  it('flash a changed turnout for 1.4 s', () => {
    expect(flashFrame(0)).toEqual({ ringScale: 0.45, ringOpacity: 0.95, discOpacity: 0.3 });
    expect(flashFrame(700).ringOpacity).toBeCloseTo(0.95, 10);
    expect(flashFrame(1400)).toEqual({ ringScale: 0.45, ringOpacity: 0, discOpacity: 0 });
    expect(flashFrame(5000).discOpacity).toBe(0);
  });
});
