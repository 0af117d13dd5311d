// The assistant's state in the page: the card, the topic shown, the tour, the bubble, and the
// settings and project record it works from. One store for the window, so that creating a
// project can open the card.
import { createStore, type StoreApi } from 'zustand/vanilla';

import type { TopicId } from './facts';
import type { SettleMemory } from './offers';
import { defaultProgress, readSettings, writeSettings, type AssistantProgress, type AssistantSettings } from './progress';
import type { Tour } from './tour';

export type Bubble = { kind: 'offer'; id: string; folded: boolean } | { kind: 'cheer'; id: string } | null;

export interface AssistantState {
  open: boolean;
  topic: TopicId | null;
  tour: Tour | null;
  bubble: Bubble;
  settings: AssistantSettings;
  progress: AssistantProgress;
  /** The project the record belongs to, and where it is stored (null: the page only). */
  progressFor: { project: string | null; storage: string | null };
  memory: SettleMemory;
  show(): void;
  toggle(): void;
  openTopic(topic: TopicId | null): void;
  close(): void;
  startTour(tour: Tour): void;
  moveTour(index: number, since: Tour['since']): void;
  endTour(): void;
  say(bubble: Bubble): void;
  foldBubble(): void;
  setSettings(change: Partial<AssistantSettings>): void;
  /** Opens the card on its home view unless suggestions are turned off. */
  greet(): void;
}

export type AssistantStore = StoreApi<AssistantState>;

export function createAssistantStore(settings: AssistantSettings = readSettings()): AssistantStore {
  return createStore<AssistantState>()((set, get) => ({
    open: false,
    topic: null,
    tour: null,
    bubble: null,
    settings,
    progress: defaultProgress(),
    progressFor: { project: null, storage: null },
    memory: { prev: null, queue: [] },
    show: () => set((s) => ({ open: true, tour: null, topic: s.bubble?.kind === 'offer' ? null : s.topic })),
    toggle: () => (get().open ? get().close() : get().show()),
    openTopic: (topic) => set({ open: true, topic, tour: null }),
    close: () => set({ open: false }),
    startTour: (tour) => set({ tour, topic: tour.topic, open: false, bubble: null }),
    moveTour: (index, since) => set((s) => (s.tour ? { tour: { ...s.tour, index, since } } : {})),
    endTour: () => set({ tour: null }),
    say: (bubble) => set({ bubble }),
    foldBubble: () => set((s) => (s.bubble?.kind === 'offer' ? { bubble: { ...s.bubble, folded: true } } : {})),
    setSettings: (change) => {
      const next = { ...get().settings, ...change };
      writeSettings(next);
      set({ settings: next });
    },
    greet: () => {
      if (!get().settings.muted) set({ open: true, topic: null, tour: null });
    },
  }));
}

/** The window's assistant. */
export const assistantStore = createAssistantStore();
