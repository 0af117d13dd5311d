import { describe, expect, it } from 'vitest';

import { withFacts } from './assistantFixture';
import type { AssistantFacts } from './facts';
import { advanceTour, shownGesture, tourGestures, visibleGesture, type Tour } from './tour';

const tourOf = (gestures: string[], since: Partial<AssistantFacts>, index = 0): Tour => ({
  topic: 'manual',
  item: 'drive',
  gestures,
  index,
  since: withFacts(since),
  held: 'none',
});

describe('tours', () => {
  it('drops the gestures already done when it starts', () => {
    expect(tourGestures(['exec_simu', 'mode_manual', 'loco_speed'], withFacts({}))).toEqual(['mode_manual', 'loco_speed']);
    expect(tourGestures(['mode_edit', 'loco_add', 'loco_identity'], withFacts({ creating: 'locomotive' }))).toEqual(['loco_identity']);
  });

  it.each<[string, string[], number, Partial<AssistantFacts>, Partial<AssistantFacts>, ReturnType<typeof advanceTour>]>([
    ['nothing happened', ['mode_manual', 'loco_speed'], 0, {}, {}, { kind: 'stay' }],
    ['the mode changed: next step', ['mode_manual', 'loco_speed'], 0, {}, { appMode: 'Manual' }, { kind: 'move', index: 1 }],
    ['one step per change, even when the next is done too', ['mode_manual', 'loco_speed'], 0, {}, { appMode: 'Manual', moving: true }, { kind: 'move', index: 1 }],
    ['the last step done: finished', ['mode_manual', 'loco_speed'], 1, { appMode: 'Manual' }, { appMode: 'Manual', moving: true }, { kind: 'finish' }],
    ['a step done before it began waits', ['loco_speed'], 0, { appMode: 'Manual', moving: true }, { appMode: 'Manual', moving: true }, { kind: 'stay' }],
    ['a click step waits for the click', ['emergency_stop'], 0, {}, { moving: true }, { kind: 'stay' }],
    ['a count rising over its start', ['mode_edit', 'loco_identity'], 1, { locos: 0 }, { locos: 1 }, { kind: 'finish' }],
  ])('%s', (_, gestures, index, since, now, step) => {
    expect(advanceTour(tourOf(gestures, since, index), withFacts(now))).toEqual(step);
  });

  it('points at the mode button first when the step needs another mode, then at the step itself', () => {
    const tour = tourOf(['loco_speed'], {});
    expect(shownGesture(tour, withFacts({ appMode: 'Edit' }))?.id).toBe('mode_manual');
    expect(advanceTour(tour, withFacts({ appMode: 'Manual' }))).toEqual({ kind: 'stay' });
    expect(shownGesture(tour, withFacts({ appMode: 'Manual' }))?.target).toBe('loco-speed');
  });

  it('shows a step already done when it began without its done rule, so that it waits for Next', () => {
    const gesture = shownGesture(tourOf(['loco_speed'], { appMode: 'Manual', moving: true }), withFacts({ appMode: 'Manual', moving: true }));
    expect(gesture?.id).toBe('loco_speed');
    expect(gesture?.done).toBeUndefined();
  });

  it.each<[string, AssistantFacts['hand'], AssistantFacts['hand'], string, boolean]>([
    ['a free hand', 'none', 'none', 'loco_identity', true],
    ['the hand held when the tour began', 'piece', 'piece', 'loco_identity', true],
    ['the gesture own hand', 'none', 'creating', 'loco_identity', true],
    ['something else in hand', 'none', 'piece', 'loco_identity', false],
  ])('the pointer shows with %s', (_, held, hand, gesture, shown) => {
    const tour = { ...tourOf([gesture], {}), held };
    expect(visibleGesture(tour, withFacts({ hand })) !== null).toBe(shown);
  });
});
