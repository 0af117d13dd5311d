// A tour's steps: the gestures left once the skipped ones are dropped, the step it advances to as
// the facts change, and the gesture shown (a mode switch first when the step needs another mode).
import type { AssistantFacts, Hand, TopicId } from './facts';
import { GESTURES, MODE_GESTURE, type AssistantGesture } from './topics';

export interface Tour {
  topic: TopicId;
  item: string;
  gestures: string[];
  index: number;
  /** The facts when the current gesture began. */
  since: AssistantFacts;
  /** The hand when the tour began. */
  held: Hand;
}

export function tourGestures(ids: readonly string[], now: AssistantFacts): string[] {
  return ids.filter((id) => !GESTURES[id]?.skip?.(now));
}

export type Advance = { kind: 'stay' } | { kind: 'move'; index: number } | { kind: 'finish' };

const doneBetween = (g: AssistantGesture | undefined, now: AssistantFacts, since: AssistantFacts) =>
  Boolean(g?.done && g.done(now, since) && !g.done(since, since));

/** Where the tour goes on new facts: forward past each gesture just done, or finished past the last. */
export function advanceTour(tour: Tour, now: AssistantFacts): Advance {
  let index = tour.index;
  let since = tour.since;
  while (index < tour.gestures.length && doneBetween(GESTURES[tour.gestures[index] ?? ''], now, since)) {
    index += 1;
    since = now;
  }
  if (index >= tour.gestures.length) return { kind: 'finish' };
  return index === tour.index ? { kind: 'stay' } : { kind: 'move', index };
}

/** The gesture to point at; one already done when its step began waits for the Next button. */
export function shownGesture(tour: Tour, now: AssistantFacts): AssistantGesture | null {
  const own = GESTURES[tour.gestures[tour.index] ?? ''];
  if (!own) return null;
  if (own.mode && own.mode !== now.appMode) return GESTURES[MODE_GESTURE[own.mode] ?? ''] ?? null;
  if (own.done && own.done(tour.since, tour.since)) {
    const { done: _done, ...waiting } = own;
    return waiting;
  }
  return own;
}

/** The gesture while the user's hand allows it: empty, as at the tour's start, or the gesture's own. */
export function visibleGesture(tour: Tour | null, now: AssistantFacts): AssistantGesture | null {
  if (!tour) return null;
  const gesture = shownGesture(tour, now);
  if (!gesture) return null;
  return now.hand === 'none' || now.hand === tour.held || now.hand === gesture.during ? gesture : null;
}
