import { describe, expect, it } from 'vitest';

import { shareStructure } from './sharing';

describe('structural sharing of a refetched value', () => {
  const before = {
    tracks: { 1: { id: 1, position: { x: 0, y: 0 } }, 2: { id: 2, position: { x: 5, y: 0 } } },
    list: [{ a: 1 }, { a: 2 }],
    name: 'x',
  };

  it('answers the old value itself when nothing changed', () => {
    expect(shareStructure(before, structuredClone(before))).toBe(before);
  });

  it('renews only the path to a change', () => {
    const next = structuredClone(before);
    next.tracks[2].position.x = 6;
    const shared = shareStructure(before, next);
    expect(shared).toEqual(next);
    expect(shared).not.toBe(before);
    expect(shared.tracks).not.toBe(before.tracks);
    expect(shared.tracks[1]).toBe(before.tracks[1]);
    expect(shared.tracks[2]).not.toBe(before.tracks[2]);
    expect(shared.list).toBe(before.list);
  });

  it.each([
    { case: 'a key added', change: (v: any) => (v.tracks[3] = { id: 3 }) },
    { case: 'a key removed', change: (v: any) => delete v.tracks[2] },
    { case: 'an array grown', change: (v: any) => v.list.push({ a: 3 }) },
    { case: 'an array shortened', change: (v: any) => v.list.pop() },
    { case: 'a value of another type', change: (v: any) => (v.name = ['x']) },
    { case: 'null in place of an object', change: (v: any) => (v.tracks[1] = null) },
  ])('sees $case', ({ change }) => {
    const next = structuredClone(before) as any;
    change(next);
    const shared = shareStructure(before, next);
    expect(shared).toEqual(next);
    expect(shared).not.toBe(before);
  });

  it('keeps an element that moved in an array as new (arrays compare by place)', () => {
    const next = [before.list[1], before.list[0]].map((v) => ({ ...v }));
    const shared = shareStructure(before.list, next);
    expect(shared).toEqual(next);
    expect(shared[0]).not.toBe(before.list[0]);
  });
});
