import { describe, expect, it } from 'vitest';

import { joinMouths, mergeMouths, type Mouth } from './corridor';
import { reliefOptions, type ReliefOptions } from './reliefOptions';

// The merge as first written: after each join, the search starts again at the first pair.
function mergeFromTheStart(mouths: Mouth[], o: ReliefOptions): Mouth[] {
  const list = mouths.map((m) => ({ ...m, openings: [...m.openings] }));
  const { recess, frame } = o.mouth;
  const sideways = 2 * frame + 2 * o.cell * Math.SQRT2;
  const angleBetween = (a: number, b: number) => Math.abs(Math.atan2(Math.sin(a - b), Math.cos(a - b)));
  for (let merged = true; merged; ) {
    merged = false;
    for (let i = 0; i < list.length && !merged; i += 1) {
      for (let j = i + 1; j < list.length && !merged; j += 1) {
        const a = list[i] as Mouth;
        const b = list[j] as Mouth;
        if (angleBetween(a.angle, b.angle) > Math.PI / 6) continue;
        const mean = Math.atan2(Math.sin(a.angle) + Math.sin(b.angle), Math.cos(a.angle) + Math.cos(b.angle));
        const dx = b.x - a.x;
        const dy = b.y - a.y;
        const along = dx * Math.cos(mean) + dy * Math.sin(mean);
        const side = -dx * Math.sin(mean) + dy * Math.cos(mean);
        if (Math.abs(along) > recess + 2 * frame) continue;
        const spans = (m: Mouth, shift: number) => m.openings.map((op) => [shift + op.offset - op.halfOpening, shift + op.offset + op.halfOpening] as const);
        const sa = spans(a, 0);
        const sb = spans(b, side);
        const gap = Math.min(...sa.flatMap(([a0, a1]) => sb.map(([b0, b1]) => Math.max(0, b0 - a1, a0 - b1))));
        if (gap >= sideways) continue;
        list.splice(j, 1);
        list[i] = joinMouths(a, b, mean, side, [...sa, ...sb], frame);
        merged = true;
      }
    }
  }
  return list;
}

/** A small linear congruential generator: the same cases on every run. */
function random(seed: number): () => number {
  let s = seed;
  return () => {
    s = (s * 1664525 + 1013904223) % 4294967296;
    return s / 4294967296;
  };
}

const o = reliefOptions(87, 27.5, 10);
const halfOpening = o.mouth.halfOpening;

function portals(count: number, spread: number, seed: number): Mouth[] {
  const next = random(seed);
  return Array.from({ length: count }, () => ({
    x: next() * spread,
    y: next() * spread,
    z: next() * 20,
    angle: (next() < 0.5 ? 0 : Math.PI) + (next() - 0.5) * 0.8,
    top: 5 + next() * 30,
    halfOpening,
    openings: [{ offset: 0, halfOpening }],
  }));
}

describe('merging tunnel portals', () => {
  const side = 2 * halfOpening + o.mouth.frame;
  it.each([
    ['none', [] as Mouth[]],
    ['three side by side, joined one after the other', [0, 2, 1].map((k) => ({ x: 0, y: k * side, z: 0, angle: 0, top: 10, halfOpening, openings: [{ offset: 0, halfOpening }] }))],
    ['two facing each other, kept apart', [0, Math.PI].map((angle) => ({ x: 0, y: 0, z: 0, angle, top: 10, halfOpening, openings: [{ offset: 0, halfOpening }] }))],
    ['a crowded board', portals(120, 400, 1)],
    ['a sparse board', portals(200, 4000, 2)],
    ['a dense cluster', portals(60, 60, 3)],
  ])('%s: as when the search starts again at the first pair', (_, mouths) => {
    expect(mergeMouths(mouths, o)).toEqual(mergeFromTheStart(mouths, o));
  });
});
