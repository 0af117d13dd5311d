import { describe, expect, it } from 'vitest';

import { createI18n } from '../i18n';
import type { Translate } from '../state/errors';
import { createAppActions, levelHeight, levelsToCreate } from './appActions';

const t = createI18n().t as unknown as Translate;

describe('adding a level', () => {
  it.each([
    ['HO', 'Mm', 100],
    ['N', 'M', 60],
    ['Z', 'Mm', 40],
    ['G', 'Mm', 100],
    ['HO', 'Inch', 101.6],
    ['N', 'Inch', 63.5],
    ['Z', 'Inch', 38.1],
  ])('one level is %s %s high: %d mm', (scale, unit, mm) => {
    expect(levelHeight(scale, unit)).toBeCloseTo(mm, 10);
  });

  it('starts with the ground and level 1, then goes one above the highest', () => {
    expect(levelsToCreate(undefined, 60, t)).toEqual([
      { name: 'Ground', altitude: 0 },
      { name: 'Level 1', altitude: 60 },
    ]);
    const levels = { entities: { 1: { id: 1, altitude: 0 }, 2: { id: 2, altitude: 100 }, 3: { id: 3, altitude: -40 } } };
    expect(levelsToCreate(levels, 100, t)).toEqual([{ name: 'Level 3', altitude: 200 }]);
  });

  it('shows the level it made even when the next one was refused', async () => {
    const reported: unknown[] = [];
    const shown: number[] = [];
    const created: unknown[] = [];
    const actions = createAppActions({
      invoke: (async (cmd: string, args?: Record<string, unknown>) => {
        created.push([cmd, args]);
        if (created.length === 2) throw 'level.error.duplicate';
        return 7;
      }) as never,
      t,
      reportError: (action, failure) => reported.push([action, failure]),
      metadata: () => ({ scale: 'HO', unit: 'Mm' }),
      levels: () => null,
      showLevel: (id) => shown.push(id),
    });
    await actions.addLevelAbove();
    expect(created).toEqual([
      ['create_level', { name: 'Ground', altitude: 0 }],
      ['create_level', { name: 'Level 1', altitude: 100 }],
    ]);
    expect(reported).toEqual([['create_level', 'level.error.duplicate']]);
    expect(shown).toEqual([7]);
  });

  it('reports a failed action under its name', async () => {
    const reported: unknown[] = [];
    const actions = createAppActions({
      invoke: (async () => {
        throw 'travel.error.internal';
      }) as never,
      t,
      reportError: (action, failure) => reported.push([action, failure]),
      metadata: () => null,
      levels: () => null,
      showLevel: () => {},
    });
    await actions.resumeTravel(3);
    await actions.setLocomotiveSpeed(1, 20);
    expect(reported).toEqual([
      ['resume_travel', 'travel.error.internal'],
      ['speed', 'travel.error.internal'],
    ]);
  });
});
