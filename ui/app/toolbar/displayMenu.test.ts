import { describe, expect, it } from 'vitest';

import { DEFAULT_LABEL_OPTIONS } from '../../view/TrackCanvas';
import { labelCount, overlays, withAllLabels } from './displayMenu';

describe('the display menu', () => {
  it.each([
    ['nothing to overlay', false, false, false, []],
    ['no baseboard and no terrain: scenery alone', false, false, true, ['scenery']],
    ['scenery before the first overlay', true, true, true, ['scenery', 'baseboard', 'sculptedRelief']],
    ['no terrain: no sculpted relief', true, false, false, ['baseboard']],
  ])('%s', (_name, baseboard, terrain, scenery, expected) => {
    expect(overlays(baseboard, terrain, scenery).map((o) => o.id)).toEqual(expected);
  });

  it('"All" and "None" leave the overlays alone, and the badge counts labels only', () => {
    const start = { ...DEFAULT_LABEL_OPTIONS, baseboard: true, sculptedRelief: false };
    const all = withAllLabels(start, true);
    expect(labelCount(all)).toBe(6);
    expect([all.baseboard, all.sculptedRelief]).toEqual([true, false]);
    const none = withAllLabels(all, false);
    expect(labelCount(none)).toBe(0);
    expect([none.baseboard, none.sculptedRelief]).toEqual([true, false]);
  });
});
