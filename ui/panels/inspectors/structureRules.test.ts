import { describe, expect, it } from 'vitest';

import { selectedStretches, structureArgs, structureSections, type SelectedStretch } from './structureRules';

const bridge = (key: string, tracks: number[], auto: SelectedStretch['auto'] = 'Piers'): SelectedStretch => ({ key, kind: 'bridge', tracks, auto });
const tunnel = (key: string, tracks: number[], auto: SelectedStretch['auto'] = 'Tunnel'): SelectedStretch => ({ key, kind: 'tunnel', tracks, auto });

describe('the structure inspector', () => {
  it('shows bridges first, then tunnels, each with its distinct tracks and offered choices', () => {
    const sections = structureSections([tunnel('tunnel:3', [3]), bridge('bridge:2,1', [2, 1]), bridge('bridge:1#2', [1])], null);
    expect(sections.map((s) => [s.kind, s.count, s.tracks, s.offered])).toEqual([
      ['bridge', 2, [1, 2], ['Auto', 'Embankment', 'Piers', 'Viaduct', 'None']],
      ['tunnel', 1, [3], ['Auto', 'Cutting', 'Tunnel', 'None']],
    ]);
  });

  it.each([
    ['no stored choice', null, 'Auto'],
    ['one choice for every track', { 1: 'Viaduct', 2: 'Viaduct' }, 'Viaduct'],
    ['a missing choice counts as automatic', { 1: 'Viaduct' }, null],
    ['a choice of the other kind counts as automatic', { 1: 'Tunnel', 2: 'Tunnel' }, 'Auto'],
  ])('the common choice with %s', (_name, stored, common) => {
    expect(structureSections([bridge('bridge:1,2', [1, 2])], stored)[0]?.common).toBe(common);
  });

  it('lists the automatic choices of the stretches once each', () => {
    const sections = structureSections([bridge('a', [1], 'Piers'), bridge('b', [2], 'Viaduct'), bridge('c', [3], 'Piers')], null);
    expect(sections[0]?.autos).toEqual(['Piers', 'Viaduct']);
  });

  it('sends the tracks of the section and null for the automatic choice', () => {
    const [section] = structureSections([bridge('bridge:4,7', [7, 4])], null);
    expect([structureArgs(section!, 'Auto'), structureArgs(section!, 'None')]).toEqual([
      { tracks: [4, 7], choice: null },
      { tracks: [4, 7], choice: 'None' },
    ]);
  });

  it('ignores selection entries that are not stretches', () => {
    expect(selectedStretches([{ key: 'x' }, { key: 'bridge:1', kind: 'bridge', tracks: [1], auto: 'Piers' }])).toHaveLength(1);
  });
});
