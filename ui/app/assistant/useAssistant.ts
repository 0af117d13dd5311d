// The assistant in the window: it derives the facts from the mirror and the editing state, keeps
// the project's record, raises and presents offers once the facts settle, runs tours and the fit
// task, and opens the web site's pages.
import { useCallback, useEffect, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'zustand';

import { invoke as bridgeInvoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { useProgramSettings } from '../../state/programSettings';
import type { Invoke } from '../../state/refetch';
import { useBaseboardEditStore } from '../../view/baseboard/baseboardEditStore';
import type { PlacedTrack, ViewCatalogue } from '../../view/geometry';
import { openInBrowser } from '../openLink';
import type { SidebarCategory } from '../sidebar/sidebarState';
import { ANCHORS } from './anchors';
import { assistantStore as windowStore, type AssistantStore } from './assistantStore';
import { deriveFacts, suggestedTopic, type AssistantFacts, type FactsInput, type TopicId } from './facts';
import { fittedFrame } from './fitFrame';
import { nextOffer, offerOf, settle, type OfferText } from './offers';
import { progressStorageKey, projectKey, readProgress, resetTopics, toggleChecked, writeProgress, type AssistantProgress } from './progress';
import { checkKey, itemOf, linkAddress, mayTick, type AssistantGesture, type AssistantLink } from './topics';
import { advanceTour, tourGestures, visibleGesture } from './tour';

export interface AssistantDeps {
  revealSection: (section: SidebarCategory) => void;
  settleMs?: number;
  invoke?: Invoke;
  store?: AssistantStore;
  site?: string;
}

const EMPTY = {};
const metadataIdOf = (metadata: Record<string, unknown> | null) => {
  const id = metadata?.id;
  return typeof id === 'string' || typeof id === 'number' ? String(id) : null;
};

/** The facts of the window, kept as the same object while their JSON text is unchanged. */
function useFacts(store: AssistantStore): AssistantFacts {
  const edit = useEditState((s) => s);
  const drawingFrame = useBaseboardEditStore((s) => s.drawing);
  const defaultStationHost = useProgramSettings((s) => s.defaultStationHost);
  const m = useMirror((s) => s);
  const progress = useStore(store, (s) => s.progress);
  const terrainEdits = useTerrainEdits(m.scenery.terrain);
  const metadataId = metadataIdOf(edit.projectMetadata);
  const input: FactsInput = {
    projectKey: projectKey(metadataId, edit.projectIdentity),
    appMode: edit.appMode,
    execMode: edit.execMode,
    edit,
    drawingFrame,
    baseboard: m.baseboard,
    tracks: m.infra.tracks.entities,
    definitions: m.infra.definitions,
    connections: m.infra.connections,
    actuators: m.infra.actuators.entities,
    locomotives: m.locomotives.entities,
    trains: m.trains.entities,
    trackToBlock: m.infra.trackToBlock,
    blocks: m.infra.blocks.entities,
    sensors: m.infra.sensors.entities,
    sceneryObjects: m.scenery.objects.entities,
    terrain: m.scenery.terrain,
    terrainEdits,
    travels: m.travels,
    hardware: m.hardware,
    defaultStationHost,
    stationStatus: m.stationStatus,
    stored: progress,
  };
  const next = deriveFacts(input);
  const kept = useRef<{ text: string; facts: AssistantFacts } | null>(null);
  const text = JSON.stringify(next);
  if (kept.current?.text !== text) kept.current = { text, facts: next };
  return kept.current.facts;
}

/** How many times the relief's grid was replaced since the view started. */
function useTerrainEdits(terrain: unknown): number {
  const seen = useRef<{ terrain: unknown; edits: number }>({ terrain, edits: 0 });
  if (seen.current.terrain !== terrain) {
    seen.current = { terrain, edits: seen.current.edits + (terrain && seen.current.terrain ? 1 : 0) };
  }
  return seen.current.edits;
}

/** The project's record follows the project shown; a project saved under a name keeps its record. */
function useProjectRecord(store: AssistantStore, facts: AssistantFacts) {
  const metadata = useEditState((s) => s.projectMetadata);
  const identity = useEditState((s) => s.projectIdentity);
  const metadataId = metadataIdOf(metadata);
  const project = projectKey(metadataId, identity);
  const storage = progressStorageKey(metadataId, identity);
  useEffect(() => {
    const s = store.getState();
    if (s.progressFor.project === project && s.progressFor.storage === storage) return;
    if (s.progressFor.project === project && project !== null) {
      writeProgress(storage, s.progress);
      store.setState({ progressFor: { project, storage } });
      return;
    }
    store.setState({
      progress: readProgress(storage),
      progressFor: { project, storage },
      tour: null,
      bubble: null,
      memory: { prev: s.memory.prev, queue: [] },
    });
  }, [store, project, storage]);

  // The introduction waits for a project only, not for the catalogue.
  useEffect(() => {
    const s = store.getState();
    if (metadataId !== null && !s.settings.introduced) {
      s.setSettings({ introduced: true });
      store.setState({ open: true, topic: null, tour: null });
    }
  }, [store, metadataId]);

  useEffect(() => {
    const { progress } = store.getState();
    if (facts.moving && !progress.drove) updateProgress(store, { drove: true });
    if (facts.travelled && progress.travelled !== true) updateProgress(store, { travelled: true });
  }, [store, facts]);
}

function updateProgress(store: AssistantStore, change: Partial<AssistantProgress> | ((p: AssistantProgress) => AssistantProgress)) {
  const s = store.getState();
  const progress = typeof change === 'function' ? change(s.progress) : { ...s.progress, ...change };
  store.setState({ progress });
  writeProgress(s.progressFor.storage, progress);
}

export function useAssistant({ revealSection, settleMs = 400, invoke = bridgeInvoke, store = windowStore, site: givenSite }: AssistantDeps) {
  const { i18n } = useTranslation();
  const programSite = useProgramSettings((s) => s.webSite);
  const site = givenSite ?? programSite;
  const edit = useEditStore();
  const facts = useFacts(store);
  const state = useStore(store);
  useProjectRecord(store, facts);
  const live = useRef(facts);
  live.current = facts;
  const reveal = useRef(revealSection);
  reveal.current = revealSection;

  const finishTour = useCallback(() => {
    const { tour } = store.getState();
    if (!tour) return;
    store.getState().endTour();
    const item = itemOf(tour.topic, tour.item);
    if (!item) return;
    const key = checkKey(tour.topic, tour.item);
    if (mayTick(item) && !store.getState().progress.checked.includes(key)) updateProgress(store, (p) => toggleChecked(p, key));
    if (item.cheer) store.getState().say({ kind: 'cheer', id: item.cheer });
  }, [store]);

  const showMe = useCallback(
    (topic: TopicId, itemId: string) => {
      const item = itemOf(topic, itemId);
      if (!item?.tour) return;
      const now = live.current;
      const gestures = tourGestures(item.tour, now);
      store.getState().startTour({ topic, item: itemId, gestures, index: 0, since: now, held: now.hand });
      if (gestures.length === 0) finishTour();
    },
    [store, finishTour],
  );

  const openTopic = useCallback((topic: TopicId | null) => store.getState().openTopic(topic), [store]);

  const doTask = useCallback(
    async (task: 'fit_frame') => {
      if (task !== 'fit_frame') return;
      const m = useMirror.getState();
      try {
        const catalogue = { definitions: m.infra.definitions ?? EMPTY, paths: m.infra.paths ?? EMPTY, ports: m.infra.ports ?? EMPTY } as ViewCatalogue;
        const tracks = Object.values(m.infra.tracks.entities) as unknown as PlacedTrack[];
        const baseboard = fittedFrame(tracks, catalogue, edit.getState().projectMetadata?.scale, m.scenery.objects.entities);
        await invoke('set_baseboard', { baseboard });
        store.getState().close();
        reveal.current('baseboard');
        store.getState().say({ kind: 'cheer', id: 'frame_fitted' });
      } catch (failure) {
        console.error('Failed to fit the frame:', failure);
        store.getState().say({ kind: 'cheer', id: 'task_failed' });
      }
    },
    [store, edit, invoke],
  );

  const openLink = useCallback(
    (l: AssistantLink) =>
      openInBrowser(linkAddress(site, l, i18n.language), (failure) => {
        console.error('Failed to open the page:', failure);
        store.getState().say({ kind: 'cheer', id: 'link_failed' });
      }),
    [site, i18n, store],
  );

  const acceptOffer = useCallback(() => {
    const { bubble } = store.getState();
    if (bubble?.kind !== 'offer') return;
    const offer = offerOf(bubble.id);
    store.getState().say(null);
    if (!offer) return;
    const action = offer.action(live.current);
    if (action.kind === 'tour') showMe(action.topic, action.item);
    else if (action.kind === 'topic') openTopic(action.topic);
    else void doTask(action.task);
  }, [store, showMe, openTopic, doTask]);

  // Closing the card as soon as the user takes something in hand.
  const lastHand = useRef(facts.hand);
  useEffect(() => {
    if (lastHand.current === 'none' && facts.hand !== 'none') store.getState().close();
    lastHand.current = facts.hand;
  }, [store, facts.hand]);

  // Tours follow the facts.
  useEffect(() => {
    const { tour } = store.getState();
    if (!tour) return;
    const step = advanceTour(tour, facts);
    if (step.kind === 'finish') finishTour();
    else if (step.kind === 'move') store.getState().moveTour(step.index, facts);
  }, [store, facts, finishTour]);

  const gesture = visibleGesture(state.tour, facts);
  usePrepare(gesture, facts, edit, reveal);

  // Offers are weighed once the facts stay unchanged for a moment.
  useEffect(() => {
    const timer = setTimeout(() => {
      const s = store.getState();
      const result = settle(s.memory, live.current, s.progress, s.settings.muted);
      store.setState({ memory: { prev: result.prev, queue: result.queue } });
      if (result.frameSized !== undefined) updateProgress(store, { frameSized: result.frameSized });
    }, settleMs);
    return () => clearTimeout(timer);
  }, [store, facts, settleMs]);

  useEffect(() => {
    const s = store.getState();
    const busy = (s.bubble !== null && !(s.bubble.kind === 'offer' && s.bubble.folded)) || s.tour !== null || s.open;
    const next = nextOffer(s.memory.queue, facts, s.progress.offers, busy);
    if (!next) return;
    store.setState({ memory: { ...s.memory, queue: next.queue } });
    if (next.show === null) return;
    updateProgress(store, (p) => ({ ...p, offers: [...p.offers, next.show as string] }));
    store.getState().say({ kind: 'offer', id: next.show, folded: false });
  }, [store, facts, state.memory.queue, state.bubble, state.tour, state.open]);

  const offer = useMemo(() => {
    if (state.bubble?.kind !== 'offer') return null;
    const o = offerOf(state.bubble.id);
    if (!o) return null;
    return { id: o.id, text: o.text(facts) as OfferText, action: o.label, folded: state.bubble.folded };
  }, [state.bubble, facts]);

  const setMuted = useCallback(
    (muted: boolean) => {
      store.getState().setSettings({ muted });
      if (!muted) return;
      const s = store.getState();
      store.setState({ memory: { ...s.memory, queue: [] }, bubble: s.bubble?.kind === 'offer' ? null : s.bubble });
    },
    [store],
  );

  const reset = useCallback(
    (topics: TopicId[]) => {
      updateProgress(store, (p) => resetTopics(p, topics));
      store.getState().setSettings({ muted: false });
      store.setState({ memory: { prev: null, queue: [] }, tour: null, bubble: null, open: true, topic: null });
    },
    [store],
  );

  const nextGesture = useCallback(() => {
    const { tour } = store.getState();
    if (!tour) return;
    if (tour.index + 1 >= tour.gestures.length) finishTour();
    else store.getState().moveTour(tour.index + 1, live.current);
  }, [store, finishTour]);

  return {
    facts,
    open: state.open,
    topic: state.topic,
    suggested: suggestedTopic(facts),
    toggle: state.toggle,
    close: state.close,
    openTopic,
    showMe,
    doTask,
    openLink,
    tour: state.tour,
    gesture,
    nextGesture,
    stopTour: state.endTour,
    offer,
    cheer: state.bubble?.kind === 'cheer' ? state.bubble.id : null,
    acceptOffer,
    foldOffer: state.foldBubble,
    dismiss: () => state.say(null),
    muted: state.settings.muted,
    setMuted,
    checked: state.progress.checked,
    toggleCheck: (topic: TopicId, item: string) => updateProgress(store, (p) => toggleChecked(p, checkKey(topic, item))),
    reset,
  };
}

export type AssistantApi = ReturnType<typeof useAssistant>;

/** Before pointing at a gesture: the entity it works on is selected and its section opened. */
function usePrepare(
  gesture: AssistantGesture | null,
  facts: AssistantFacts,
  edit: ReturnType<typeof useEditStore>,
  reveal: { current: (section: SidebarCategory) => void },
) {
  const live = useRef(facts);
  live.current = facts;
  const id = gesture?.id ?? null;
  useEffect(() => {
    if (!gesture) return;
    const f = live.current;
    const actions = edit.getState().actions;
    const prepare = gesture.prepare;
    if (prepare?.kind === 'select_loco') {
      const loco = (prepare.driven ? f.firstPlacedLoco : f.firstUnplacedLoco) ?? f.firstLoco;
      if (loco !== null) void actions.setSelection({ type: 'locomotive', id: loco });
    } else if (prepare?.kind === 'select_turnout' && f.firstTurnout !== null) {
      void actions.setSelection({ type: 'track', id: f.firstTurnout });
    } else if (prepare?.kind === 'select_sensor') {
      const sensor = (prepare.free ? f.freeSensors[0] : f.sensorsToSet[0]) ?? f.firstBlockSensor;
      if (sensor !== null && sensor !== undefined) void actions.setSelection({ type: 'sensor', id: sensor });
    }
    const section = ANCHORS[gesture.target]?.section;
    if (section) reveal.current(section);
    // Only a change of gesture prepares again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [id]);
}
