import { describe, expect, it } from 'vitest';

import en from '../../i18n/en.json';
import fr from '../../i18n/fr.json';
import { withFacts } from './assistantFixture';
import { OFFERS } from './offers';
import { GESTURES, linkAddress, topicOf, topicState, TOPICS, visibleItems, type AssistantLink } from './topics';
import type { AssistantFacts } from './facts';

type Tree = { [k: string]: string | Tree };
const has = (tree: unknown, key: string) =>
  key.split('.').reduce<unknown>((node, part) => (node && typeof node === 'object' ? (node as Tree)[part] : undefined), tree) !== undefined;
const hasText = (key: string) => [en, fr].every((table) => has(table, key) || has(table, `${key}_one`));

describe('the checklist', () => {
  it('lists the eight topics in order, each with a title, an intro and a text for every item, gesture, offer and link', () => {
    expect(TOPICS.map((t) => t.id)).toEqual(['frame', 'tracks', 'turnouts', 'rolling', 'manual', 'auto', 'scenery', 'real']);
    const keys = [
      ...TOPICS.flatMap((t) => [
        `assistant.topic.${t.id}.title`,
        `assistant.topic.${t.id}.intro`,
        ...t.items.map((i) => `assistant.topic.${t.id}.item.${i.id}`),
        ...t.links.map((l) => `assistant.link.${l.id}`),
      ]),
      ...Object.keys(GESTURES).map((g) => `assistant.gesture.${g}`),
      ...OFFERS.map((o) => `assistant.offer.${o.text(withFacts({})).key}`),
      ...OFFERS.map((o) => `assistant.${o.label}`),
    ];
    expect(keys.filter((k) => !hasText(k))).toEqual([]);
    const tours = TOPICS.flatMap((t) => t.items.flatMap((i) => i.tour ?? []));
    expect(tours.filter((g) => !GESTURES[g])).toEqual([]);
  });

  const frame = topicOf('frame')!;
  const scenery = topicOf('scenery')!;
  const real = topicOf('real')!;
  const turnouts = topicOf('turnouts')!;

  it.each<[string, ReturnType<typeof topicOf>, Partial<AssistantFacts>, string[], ReturnType<typeof topicState>]>([
    ['a new project: the baseboard is missing', frame, {}, [], { parts: [{ key: 'frame_missing' }], tone: 'neutral' }],
    ['a board not yet sized is only defined', frame, { hasFrame: true }, [], { parts: [{ key: 'frame_defined' }], tone: 'done' }],
    ['a board sized by hand: every step done', frame, { hasFrame: true }, ['frame.size'], { parts: [{ key: 'frame_defined' }], tone: 'done' }],
    ['a topic with no status is done once its steps are', scenery, { sceneryObjects: 1, roads: 1, hasTerrain: true }, ['scenery.structures'], {
      parts: [{ key: 'scenery_objects', count: 1 }, { key: 'relief' }],
      tone: 'done',
    }],
    ['a step without a done rule must be ticked', scenery, { sceneryObjects: 1, roads: 1, hasTerrain: true }, [], {
      parts: [{ key: 'scenery_objects', count: 1 }, { key: 'relief' }],
      tone: 'neutral',
    }],
    ['a tick of an item with a plain done rule counts for nothing', turnouts, { turnouts: 1, turnoutsMissingAddress: [4], motorsMissingAddress: 1 }, ['turnouts.address', 'turnouts.throw'], {
      parts: [{ key: 'turnouts', count: 1 }, { key: 'motors_no_address', count: 1 }],
      tone: 'neutral',
    }],
    ['a todo status stays todo whatever is ticked', real, { execMode: 'Normal', station: { isFactoryDefault: false, status: 'offline' } }, ['real.status'], {
      parts: [{ key: 'station_offline' }],
      tone: 'todo',
    }],
  ])('%s', (_, topic, change, checked, state) => {
    expect(topicState(topic!, withFacts(change), checked)).toEqual(state);
  });

  it('a topic with no visible step is never done unless its status says so', () => {
    const empty = { ...turnouts, items: turnouts.items.filter((i) => i.id !== 'lay') };
    const f = withFacts({});
    expect(visibleItems(empty, f)).toEqual([]);
    expect(topicState(empty, f, [])).toBeNull();
  });

  it('shows each step only while its rule holds', () => {
    const ids = (topic: ReturnType<typeof topicOf>, change: Partial<AssistantFacts>) => visibleItems(topic!, withFacts(change)).map((i) => i.id);
    expect(ids(frame, {})).toEqual(['shape']);
    expect(ids(frame, { tracks: 2 })).toEqual(['shape', 'fit']);
    expect(ids(frame, { tracks: 2, hasFrame: true })).toEqual(['shape', 'size', 'refit']);
    expect(ids(topicOf('auto'), { execMode: 'Normal', blocks: 1, trainsPlaced: 1 })).toEqual(['block', 'into_block', 'travel', 'sensors']);
    expect(ids(topicOf('manual'), { locos: 1, drivenLocoFunctions: 0 })).toEqual(['drive', 'reverse', 'functions_setup', 'stop']);
  });

  it('gives the needs and progress of steps', () => {
    const fit = frame.items.find((i) => i.id === 'fit')!;
    expect(fit.needs!(withFacts({ appMode: 'Manual' }))).toEqual({ key: 'edit_mode' });
    expect(fit.needs!(withFacts({}))).toBeNull();
    const travel = topicOf('auto')!.items.find((i) => i.id === 'travel')!;
    expect(travel.needs!(withFacts({ blocks: 2 }))).toEqual({ key: 'train', topic: 'rolling' });
    expect(travel.needs!(withFacts({ blocks: 2, trainsPlaced: 1 }))).toEqual({ key: 'train_in_block' });
    const sensors = real.items.find((i) => i.id === 'sensors')!;
    expect(sensors.progress!(withFacts({ blocks: 3, blocksWithoutSensor: 1 }))).toEqual({ key: 'blocks_with_sensor', count: 2, total: 3 });
    expect(sensors.progress!(withFacts({ blocks: 3, sensorsToSet: [4, 5] }))).toEqual({ key: 'sensors_to_set', count: 2 });
    expect(sensors.progress!(withFacts({ blocks: 3, blocksWithoutSensor: 3 }))).toBeNull();
    const address = turnouts.items.find((i) => i.id === 'address')!;
    expect(address.progress!(withFacts({ turnouts: 2, turnoutsMissingAddress: [1, 2] }))).toBeNull();
    expect(address.progress!(withFacts({ turnouts: 2, turnoutsMissingAddress: [2] }))).toEqual({ key: 'turnouts_addressed', count: 1, total: 2 });
  });
});

describe('the pages of the web site', () => {
  const tutorial: AssistantLink = { id: 'tutorial_frame', kind: 'tutorial', fr: 'cadre-du-reseau', en: 'baseboard' };
  const doc: AssistantLink = { id: 'doc_frame', kind: 'doc', fr: 'conception/cadre-du-reseau', en: 'designing/baseboard' };
  it.each([
    [tutorial, 'fr-FR', 'https://site.test/fr/tutoriels/cadre-du-reseau'],
    [tutorial, 'en', 'https://site.test/en/tutorials/baseboard'],
    [doc, 'FR', 'https://site.test/fr/docs/conception/cadre-du-reseau'],
    [doc, 'de', 'https://site.test/en/docs/designing/baseboard'],
  ])('%o in %s', (l, language, address) => {
    expect(linkAddress('https://site.test/', l, language)).toBe(address);
  });
});
