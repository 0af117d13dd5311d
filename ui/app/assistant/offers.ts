// The assistant's unprompted suggestions: when each is raised (between two settled readings of
// the facts), whether it still applies when its turn comes, its text and what accepting does.
import { circuitClosed, type AssistantFacts, type TopicId } from './facts';

export type OfferAction =
  | { kind: 'tour'; topic: TopicId; item: string }
  | { kind: 'topic'; topic: TopicId }
  | { kind: 'task'; task: 'fit_frame' };

export interface OfferText {
  key: string;
  params?: Record<string, unknown>;
}

export interface AssistantOffer {
  id: string;
  topic: TopicId;
  label: 'show_me' | 'tell_me' | 'do_it';
  when: (prev: AssistantFacts, now: AssistantFacts) => boolean;
  still: (now: AssistantFacts) => boolean;
  text: (now: AssistantFacts) => OfferText;
  action: (now: AssistantFacts) => OfferAction;
}

const missing = (f: AssistantFacts) => f.turnoutsMissingAddress.length > 0;
const tour = (topic: TopicId, item: string): OfferAction => ({ kind: 'tour', topic, item });

export const OFFERS: readonly AssistantOffer[] = [
  {
    id: 'circuit_closed',
    topic: 'tracks',
    label: 'show_me',
    when: (p, n) => !circuitClosed(p) && circuitClosed(n) && n.tracks >= p.tracks,
    still: (n) => circuitClosed(n) && !n.moving,
    text: (n) => ({ key: n.trainsPlaced > 0 ? 'circuit_closed_train' : 'circuit_closed' }),
    action: (n) => (n.locos === 0 ? tour('rolling', 'create') : n.trainsPlaced === 0 ? tour('rolling', 'place') : tour('manual', 'drive')),
  },
  {
    id: 'turnout_first',
    topic: 'turnouts',
    label: 'tell_me',
    when: (p, n) => p.turnouts === 0 && n.turnouts > 0,
    still: (n) => n.turnouts > 0 && missing(n),
    text: (n) => ({ key: n.execMode === 'Normal' ? 'turnout_first_real' : 'turnout_first' }),
    action: () => ({ kind: 'topic', topic: 'turnouts' }),
  },
  {
    id: 'turnouts_real',
    topic: 'turnouts',
    label: 'show_me',
    when: (p, n) => p.execMode !== 'Normal' && n.execMode === 'Normal' && missing(n),
    still: (n) => n.execMode === 'Normal' && missing(n),
    text: (n) => ({ key: 'turnouts_real', params: { count: n.turnoutsMissingAddress.length } }),
    action: () => tour('turnouts', 'address'),
  },
  {
    id: 'loco_created',
    topic: 'rolling',
    label: 'show_me',
    when: (p, n) => p.locos === 0 && n.locos > 0 && n.trainsPlaced === 0,
    still: (n) => n.locos > 0 && n.trainsPlaced === 0,
    text: (n) =>
      n.tracks === 0
        ? { key: 'loco_created_no_track' }
        : n.execMode === 'Normal'
          ? { key: 'loco_created_real', params: { address: n.firstLocoAddress } }
          : { key: 'loco_created' },
    action: (n) => (n.tracks === 0 ? tour('tracks', 'take') : tour('rolling', 'place')),
  },
  {
    id: 'train_placed',
    topic: 'manual',
    label: 'show_me',
    when: (p, n) => p.trainsPlaced === 0 && n.trainsPlaced > 0 && !n.drove,
    still: (n) => n.trainsPlaced > 0 && !n.drove,
    text: () => ({ key: 'train_placed' }),
    action: () => tour('manual', 'drive'),
  },
  {
    id: 'manual_first',
    topic: 'manual',
    label: 'show_me',
    when: (p, n) => p.appMode !== 'Manual' && n.appMode === 'Manual' && n.trainsPlaced > 0 && !n.drove,
    still: (n) => n.appMode === 'Manual' && n.trainsPlaced > 0 && !n.drove,
    text: () => ({ key: 'manual_first' }),
    action: () => tour('manual', 'drive'),
  },
  {
    id: 'auto_no_blocks',
    topic: 'auto',
    label: 'show_me',
    when: (p, n) => p.appMode !== 'Auto' && n.appMode === 'Auto' && n.blocks < 2,
    still: (n) => n.blocks < 2,
    text: () => ({ key: 'auto_no_blocks' }),
    action: () => tour('auto', 'block'),
  },
  {
    id: 'frame_fit',
    topic: 'frame',
    label: 'do_it',
    when: (p, n) => p.hand === 'piece' && n.hand === 'none' && n.tracks >= 3 && !n.hasFrame,
    still: (n) => n.tracks >= 3 && !n.hasFrame && n.appMode === 'Edit',
    text: () => ({ key: 'frame_fit' }),
    action: () => ({ kind: 'task', task: 'fit_frame' }),
  },
];

export function offerOf(id: string): AssistantOffer | undefined {
  return OFFERS.find((o) => o.id === id);
}

/** The offers not made yet whose moment came between the two readings, in table order. */
export function raisedOffers(prev: AssistantFacts, now: AssistantFacts, made: readonly string[]): string[] {
  return OFFERS.filter((o) => !made.includes(o.id) && o.when(prev, now)).map((o) => o.id);
}

/**
 * The stored `frameSized` flag after a settled reading: a board found on a project's first
 * reading counts as sized when the flag was never stored; a board reshaped within its own shape
 * (or made free) becomes sized; a board drawn where there was none is not. Undefined: unchanged.
 */
export function settledFrameSized(prev: AssistantFacts | null, now: AssistantFacts, stored: boolean | undefined): boolean | undefined {
  if (!prev || prev.projectId !== now.projectId) return now.hasFrame && stored === undefined ? true : undefined;
  if (prev.hasFrame && now.hasFrame) {
    const reshaped = prev.frameOutline !== now.frameOutline && (prev.frameShape === now.frameShape || now.frameShape === 'Free');
    return reshaped && stored !== true ? true : undefined;
  }
  if (!prev.hasFrame && now.hasFrame) return false;
  return undefined;
}

/** The first pending offer that may be shown now, and the queue left; null while it must wait. */
export function nextOffer(
  queue: readonly string[],
  now: AssistantFacts,
  made: readonly string[],
  busy: boolean,
): { show: string | null; queue: string[] } | null {
  if (queue.length === 0 || busy) return null;
  if (now.hand !== 'none' && now.hand !== 'piece' && now.hand !== 'tool') return null;
  const [first, ...rest] = queue as [string, ...string[]];
  const offer = offerOf(first);
  if (!offer || made.includes(first) || !offer.still(now)) return { show: null, queue: rest };
  return { show: first, queue: rest };
}

export interface SettleMemory {
  /** The facts of the last settled reading, null at start and after a reset. */
  prev: AssistantFacts | null;
  queue: string[];
}

export interface SettleResult extends SettleMemory {
  frameSized: boolean | undefined;
}

/**
 * One settled reading: the `frameSized` flag to store (undefined: unchanged) and the offers
 * queued. Offers are raised only between two readings of the same project, so opening a
 * project raises none, and never while the project's tracks cannot be read.
 */
export function settle(memory: SettleMemory, now: AssistantFacts, progress: { offers: readonly string[]; frameSized?: boolean }, muted: boolean): SettleResult {
  if (now.projectId === null) return { prev: now, queue: memory.queue, frameSized: undefined };
  const { prev } = memory;
  const sized = settledFrameSized(prev, now, progress.frameSized);
  const frameSized = sized === undefined || sized === progress.frameSized ? undefined : sized;
  const queue = [...memory.queue];
  if (prev && prev.projectId === now.projectId && !muted) {
    for (const id of raisedOffers(prev, now, progress.offers)) if (!queue.includes(id)) queue.push(id);
  }
  return { prev: now, queue, frameSized };
}
