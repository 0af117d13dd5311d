// The assistant's checklist: eight topics with their status, items and links, the tour
// gestures, and the rules that say which items show, which are done and what a topic's state is.
import { circuitClosed, type AssistantFacts, type TopicId } from './facts';

type Rule = (f: AssistantFacts) => boolean;
type PairRule = (now: AssistantFacts, prev: AssistantFacts) => boolean;

export type Tone = 'done' | 'todo' | 'neutral';
export interface StatusPart {
  key: string;
  count?: number;
}
export interface TopicStatus {
  parts: StatusPart[];
  tone: Tone;
}
export interface Need {
  key: string;
  topic?: TopicId;
}
export interface Progress {
  key: string;
  count: number;
  total?: number;
}

export interface AssistantItem {
  id: string;
  when?: Rule;
  done?: Rule;
  confirm?: boolean;
  needs?: (f: AssistantFacts) => Need | null;
  progress?: (f: AssistantFacts) => Progress | null;
  task?: 'fit_frame';
  goto?: TopicId;
  tour?: string[];
  cheer?: string;
}

export interface AssistantLink {
  id: string;
  kind: 'tutorial' | 'doc';
  fr: string;
  en: string;
}

export interface AssistantTopic {
  id: TopicId;
  status: (f: AssistantFacts) => TopicStatus | null;
  items: AssistantItem[];
  links: AssistantLink[];
}

export type Prepare = { kind: 'select_loco'; driven?: boolean } | { kind: 'select_turnout' } | { kind: 'select_sensor'; free?: boolean };

export interface AssistantGesture {
  id: string;
  target: string;
  mode?: 'Edit' | 'Manual' | 'Auto';
  prepare?: Prepare;
  skip?: Rule;
  /** Absent: the gesture waits for a click on its target or the Next button. */
  done?: PairRule;
  during?: string;
}

const status = (tone: Tone, ...parts: StatusPart[]): TopicStatus => ({ parts, tone });
const part = (key: string, count?: number): StatusPart => (count === undefined ? { key } : { key, count });
const link = (kind: AssistantLink['kind'], id: string, fr: string, en: string): AssistantLink => ({ id, kind, fr, en });

const noSensorMissing: Rule = (f) => f.blocksWithoutSensor === 0 && f.sensorsToSet.length === 0;
const trainNeed = (f: AssistantFacts): Need | null => (f.trainsPlaced === 0 ? { key: 'train', topic: 'rolling' } : null);

const sensorsItem: AssistantItem = {
  id: 'sensors',
  when: (f) => f.blocks > 0,
  done: noSensorMissing,
  progress: (f) => {
    const withSensor = f.blocks - f.blocksWithoutSensor;
    if (f.blocksWithoutSensor === 0 && f.sensorsToSet.length > 0) return { key: 'sensors_to_set', count: f.sensorsToSet.length };
    if (withSensor > 0) return { key: 'blocks_with_sensor', count: withSensor, total: f.blocks };
    return null;
  },
  tour: ['mode_edit', 'sensor_block', 'sensor_add', 'sensor_address'],
};

export const TOPICS: readonly AssistantTopic[] = [
  {
    id: 'frame',
    status: (f) => (f.hasFrame ? status('done', part('frame_defined')) : status('neutral', part('frame_missing'))),
    items: [
      { id: 'shape', done: (f) => f.hasFrame, tour: ['mode_edit', 'frame_shape'] },
      { id: 'size', when: (f) => f.hasFrame, done: (f) => f.frameSized, confirm: true },
      {
        id: 'fit',
        when: (f) => f.tracks > 0 && !f.hasFrame,
        needs: (f) => (f.appMode !== 'Edit' ? { key: 'edit_mode' } : null),
        task: 'fit_frame',
      },
      { id: 'refit', when: (f) => f.tracks > 0 && f.hasFrame, tour: ['mode_edit', 'frame_fit'] },
    ],
    links: [link('tutorial', 'tutorial_frame', 'cadre-du-reseau', 'baseboard'), link('doc', 'doc_frame', 'conception/cadre-du-reseau', 'designing/baseboard')],
  },
  {
    id: 'tracks',
    status: (f) => {
      if (f.tracks === 0) return status('neutral', part('no_track'));
      if (f.freeEnds === 0) return status('done', part('tracks', f.tracks), part('circuit_closed'));
      return status('neutral', part('tracks', f.tracks), part('free_ends', f.freeEnds));
    },
    items: [
      { id: 'take', done: (f) => f.tracks > 0, tour: ['mode_edit', 'library_piece'] },
      { id: 'lay', done: (f) => f.tracks > 1 },
      { id: 'close', done: circuitClosed, confirm: true },
    ],
    links: [
      link('tutorial', 'tutorial_tracks', 'dessiner-plan-de-voies', 'design-track-layout'),
      link('tutorial', 'tutorial_flash', 'poser-voies-eclair', 'lay-track-in-a-flash'),
      link('tutorial', 'tutorial_flex', 'voie-flexible', 'flexible-track'),
      link('tutorial', 'tutorial_levels', 'niveaux-et-rampes', 'levels-and-ramps'),
      link('doc', 'doc_tracks', 'conception/poser-deplacer', 'designing/place-move-rotate'),
    ],
  },
  {
    id: 'turnouts',
    status: (f) => {
      if (f.turnouts === 0) return null;
      if (f.turnoutsMissingAddress.length > 0)
        return status(f.execMode === 'Normal' ? 'todo' : 'neutral', part('turnouts', f.turnouts), part('motors_no_address', f.motorsMissingAddress));
      return status('done', part('turnouts', f.turnouts), part('addressed'));
    },
    items: [
      { id: 'lay', when: (f) => f.turnouts === 0, tour: ['mode_edit', 'library_turnout'] },
      {
        id: 'address',
        when: (f) => f.turnouts > 0,
        done: (f) => f.turnoutsMissingAddress.length === 0,
        progress: (f) => {
          const addressed = f.turnouts - f.turnoutsMissingAddress.length;
          return addressed > 0 ? { key: 'turnouts_addressed', count: addressed, total: f.turnouts } : null;
        },
        tour: ['mode_edit', 'turnout_address'],
      },
      { id: 'throw', when: (f) => f.turnouts > 0, tour: ['mode_manual', 'turnout_throw'] },
    ],
    links: [
      link('doc', 'doc_turnout_address', 'infrastructure/configuration-actionneurs', 'infrastructure/actuators-configuration'),
      link('doc', 'doc_turnout_throw', 'pilotage-manuel/commander-aiguillage', 'manual-control/control-turnout'),
    ],
  },
  {
    id: 'rolling',
    status: (f) => {
      if (f.locos === 0) return status('neutral', part('no_loco'));
      const toPlace = f.trains - f.trainsPlaced;
      if (toPlace > 0) return status('neutral', part('trains_to_place', toPlace));
      return status('done', part('trains_placed', f.trainsPlaced));
    },
    items: [
      { id: 'create', done: (f) => f.locos > 0, tour: ['mode_edit', 'loco_add', 'loco_identity'] },
      {
        id: 'place',
        done: (f) => f.trainsPlaced > 0,
        needs: (f) => (f.locos === 0 ? { key: 'loco' } : f.tracks === 0 ? { key: 'tracks', topic: 'tracks' } : null),
        tour: ['loco_place', 'loco_save'],
      },
      { id: 'wagons', when: (f) => f.locos > 0, tour: ['trains_section'] },
      { id: 'decoder', when: (f) => f.execMode === 'Normal' },
    ],
    links: [
      link('tutorial', 'tutorial_loco', 'creer-locomotive', 'create-locomotive'),
      link('doc', 'doc_place_loco', 'materiel-roulant/placer-loco', 'rolling-stock/place-loco'),
      link('doc', 'doc_compose_train', 'materiel-roulant/composer-train', 'rolling-stock/compose-train'),
    ],
  },
  {
    id: 'manual',
    status: (f) => {
      if (f.moving) return status('neutral', part('train_moving'));
      if (f.trainsPlaced === 0) return status('neutral', part('no_train_placed'));
      return null;
    },
    items: [
      { id: 'drive', done: (f) => f.drove, needs: trainNeed, tour: ['exec_simu', 'mode_manual', 'loco_speed'], cheer: 'rolling' },
      { id: 'reverse' },
      { id: 'functions', when: (f) => f.locos === 0 || f.drivenLocoFunctions > 0, needs: trainNeed, tour: ['mode_manual', 'loco_functions'] },
      {
        id: 'functions_setup',
        when: (f) => f.locos > 0 && f.drivenLocoFunctions === 0,
        done: (f) => f.drivenLocoFunctions > 0,
        tour: ['mode_edit', 'loco_function_add', 'loco_function_save'],
      },
      { id: 'turnouts', when: (f) => f.turnouts > 0, tour: ['mode_manual', 'turnout_throw'] },
      { id: 'stop', tour: ['emergency_stop'] },
    ],
    links: [
      link('doc', 'doc_throttle', 'pilotage-manuel/regulateur-vitesse', 'manual-control/throttle'),
      link('doc', 'doc_emergency', 'pilotage-manuel/coupure-arret-urgence', 'manual-control/power-emergency-stop'),
    ],
  },
  {
    id: 'auto',
    status: (f) => {
      if (f.blocks === 0) return status('neutral', part('no_block'));
      if (f.blocks === 1) return status('neutral', part('blocks', 1), part('need_two_blocks'));
      return status(f.travelled ? 'done' : 'neutral', part('blocks', f.blocks));
    },
    items: [
      {
        id: 'block',
        done: (f) => f.blocks >= 2,
        needs: (f) => (f.tracks === 0 ? { key: 'tracks', topic: 'tracks' } : null),
        progress: (f) => (f.blocks === 1 ? { key: 'one_block', count: 1 } : null),
        tour: ['mode_edit', 'block_add', 'block_create'],
      },
      {
        id: 'into_block',
        when: (f) => f.trainsPlaced > 0 && f.blocks > 0,
        done: (f) => f.trainsInBlock > 0,
        tour: ['loco_move', 'loco_move_save'],
      },
      {
        id: 'travel',
        done: (f) => f.travelled,
        needs: (f) =>
          f.blocks < 2 ? { key: 'blocks' } : f.trainsPlaced === 0 ? { key: 'train', topic: 'rolling' } : f.trainsInBlock === 0 ? { key: 'train_in_block' } : null,
        tour: ['mode_auto', 'travel_add', 'travel_send'],
      },
      { ...sensorsItem, when: (f) => f.execMode === 'Normal' && f.blocks > 0 },
    ],
    links: [
      link('tutorial', 'tutorial_blocks', 'cantons-et-detecteurs', 'blocks-and-sensors'),
      link('tutorial', 'tutorial_travel', 'creer-trajet-automatique', 'create-automatic-travel'),
      link('doc', 'doc_auto', 'pilotage-automatique/prerequis', 'automatic-control/prerequisites'),
    ],
  },
  {
    id: 'scenery',
    status: (f) => {
      if (f.sceneryObjects === 0 && !f.hasTerrain) return null;
      const parts: StatusPart[] = [];
      if (f.sceneryObjects > 0) parts.push(part('scenery_objects', f.sceneryObjects));
      if (f.hasTerrain) parts.push(part('relief'));
      return { parts, tone: 'neutral' };
    },
    items: [
      { id: 'object', done: (f) => f.sceneryObjects > 0, tour: ['mode_edit', 'scenery_tile'] },
      { id: 'lines', done: (f) => f.roads > 0, confirm: true, tour: ['mode_edit', 'road_tile', 'road_draw'] },
      { id: 'relief', done: (f) => f.hasTerrain, tour: ['mode_edit', 'terrain_create', 'terrain_brush', 'terrain_sculpt'] },
      { id: 'structures' },
    ],
    links: [
      link('tutorial', 'tutorial_scenery', 'ajouter-du-decor', 'add-scenery'),
      link('tutorial', 'tutorial_relief', 'creer-relief', 'create-relief'),
      link('tutorial', 'tutorial_structures', 'ponts-et-tunnels', 'bridges-and-tunnels'),
      link('doc', 'doc_scenery', 'decor/principe', 'scenery/overview'),
    ],
  },
  {
    id: 'real',
    status: (f) => {
      const s = f.station.status;
      if (s === 'simulated') return status('neutral', part('simulation'));
      if (s === 'online') return status('done', part('station_online'));
      if (s === 'offline') return status('todo', part('station_offline'));
      return status('neutral', part('station_connecting'));
    },
    items: [
      { id: 'station', done: (f) => !f.station.isFactoryDefault || f.station.status === 'online', confirm: true, tour: ['project_settings'] },
      { id: 'switch', done: (f) => f.execMode === 'Normal', tour: ['exec_real'] },
      { id: 'status', when: (f) => f.execMode === 'Normal', done: (f) => f.station.status === 'online', tour: ['station_status'] },
      { id: 'addresses', when: (f) => f.turnouts > 0, done: (f) => f.turnoutsMissingAddress.length === 0, goto: 'turnouts' },
      sensorsItem,
    ],
    links: [
      link('doc', 'doc_exec_mode', 'materiel/choisir-mode-execution', 'hardware/choose-execution-mode'),
      link('doc', 'doc_z21', 'materiel/connexion-z21', 'hardware/z21-connection'),
      link('doc', 'doc_ecos', 'materiel/connexion-ecos', 'hardware/ecos-connection'),
      link('doc', 'doc_lenz', 'materiel/connexion-lenz', 'hardware/lenz-connection'),
    ],
  },
];

const inMode =
  (mode: string): PairRule =>
  (now) =>
    now.appMode === mode;


const GESTURE_LIST: AssistantGesture[] = [
  { id: 'mode_edit', target: 'mode-edit', skip: (f) => f.appMode === 'Edit', done: inMode('Edit') },
  { id: 'mode_manual', target: 'mode-manual', skip: (f) => f.appMode === 'Manual', done: inMode('Manual') },
  { id: 'mode_auto', target: 'mode-auto', skip: (f) => f.appMode === 'Auto', done: inMode('Auto') },
  { id: 'frame_shape', target: 'frame-shapes', mode: 'Edit', done: (n, p) => n.frameShape !== p.frameShape || n.hand === 'frame' },
  { id: 'frame_fit', target: 'frame-fit', mode: 'Edit' },
  { id: 'library_piece', target: 'library', mode: 'Edit', done: (n) => n.hand === 'piece' },
  { id: 'library_turnout', target: 'library', mode: 'Edit', done: (n) => n.hand === 'piece' },
  { id: 'turnout_address', target: 'turnout-address', mode: 'Edit', prepare: { kind: 'select_turnout' } },
  { id: 'turnout_throw', target: 'section-switches', mode: 'Manual' },
  { id: 'loco_add', target: 'add-locomotives', mode: 'Edit', skip: (f) => f.appMode === 'Edit' && f.creating === 'locomotive', done: (n) => n.creating === 'locomotive' },
  { id: 'loco_identity', target: 'loco-identity', mode: 'Edit', done: (n, p) => n.locos > p.locos, during: 'creating' },
  {
    id: 'loco_place',
    target: 'loco-place',
    prepare: { kind: 'select_loco' },
    done: (n, p) => (n.hand === 'positioning' && n.appMode !== 'Auto') || n.trainsPlaced > p.trainsPlaced,
  },
  { id: 'loco_save', target: 'loco-save', skip: (f) => f.firstUnplacedLoco === null || f.appMode === 'Auto', done: (n, p) => n.trainsPlaced > p.trainsPlaced },
  { id: 'trains_section', target: 'section-trains' },
  {
    id: 'exec_simu',
    target: 'exec-simu',
    skip: (f) => f.execMode !== 'Normal' || f.station.status === 'online',
    done: (n) => n.execMode === 'Simulation' || n.station.status === 'online',
  },
  { id: 'loco_speed', target: 'loco-speed', mode: 'Manual', done: (n) => n.moving },
  { id: 'loco_functions', target: 'loco-functions', mode: 'Manual' },
  { id: 'loco_function_add', target: 'loco-function-add', mode: 'Edit', prepare: { kind: 'select_loco', driven: true } },
  { id: 'loco_function_save', target: 'loco-save', skip: (f) => f.drivenLocoFunctions > 0, done: (n) => n.drivenLocoFunctions > 0 },
  { id: 'emergency_stop', target: 'emergency-stop' },
  { id: 'block_add', target: 'add-blocks', mode: 'Edit', skip: (f) => f.appMode === 'Edit' && f.creating === 'block', done: (n) => n.creating === 'block' },
  { id: 'block_create', target: 'block-create', mode: 'Edit', done: (n, p) => n.blocks > p.blocks, during: 'creating' },
  {
    id: 'loco_move',
    target: 'loco-place',
    prepare: { kind: 'select_loco', driven: true },
    done: (n, p) => (n.hand === 'positioning' && n.appMode !== 'Auto') || n.trainsInBlock > p.trainsInBlock,
  },
  { id: 'loco_move_save', target: 'loco-save', skip: (f) => f.appMode !== 'Edit', done: (n, p) => n.trainsInBlock > p.trainsInBlock },
  {
    id: 'travel_add',
    target: 'add-travelRequests',
    mode: 'Auto',
    skip: (f) => f.appMode === 'Auto' && f.creating === 'travelRequest',
    done: (n) => n.creating === 'travelRequest',
  },
  { id: 'travel_send', target: 'travel-send', mode: 'Auto', done: (n, p) => n.travels > p.travels, during: 'creating' },
  {
    id: 'sensor_block',
    target: 'sensor-block',
    mode: 'Edit',
    prepare: { kind: 'select_sensor', free: true },
    skip: (f) => f.blocksWithoutSensor === 0 || f.freeSensors.length === 0,
    done: (n, p) => n.blocksWithoutSensor < p.blocksWithoutSensor,
  },
  { id: 'sensor_add', target: 'add-sensors', mode: 'Edit', skip: (f) => f.blocksWithoutSensor <= f.freeSensors.length, done: (n) => n.creating === 'sensor' },
  {
    id: 'sensor_address',
    target: 'sensor-address',
    mode: 'Edit',
    prepare: { kind: 'select_sensor' },
    skip: (f) => f.blocksWithoutSensor > 0 || (f.sensorsToSet.length === 0 && f.firstBlockSensor === null),
  },
  { id: 'scenery_tile', target: 'scenery-tiles', mode: 'Edit', done: (n) => n.hand === 'tool' },
  { id: 'road_tile', target: 'scenery-roads', mode: 'Edit', done: (n, p) => n.hand === 'tool' || n.roads > p.roads },
  { id: 'road_draw', target: 'scenery-roads', mode: 'Edit', done: (n, p) => n.roads > p.roads, during: 'tool' },
  { id: 'terrain_create', target: 'terrain-create', mode: 'Edit', skip: (f) => f.hasTerrain, done: (n) => n.hasTerrain },
  { id: 'terrain_brush', target: 'terrain-raise', mode: 'Edit', done: (n, p) => n.hand === 'tool' || n.terrainEdits > p.terrainEdits },
  { id: 'terrain_sculpt', target: 'terrain-raise', mode: 'Edit', done: (n, p) => n.terrainEdits > p.terrainEdits, during: 'tool' },
  { id: 'project_settings', target: 'project-settings', done: (n) => n.creating === 'project' },
  { id: 'exec_real', target: 'exec-real', done: (n) => n.execMode === 'Normal' },
  { id: 'station_status', target: 'station-status' },
];

export const GESTURES: Readonly<Record<string, AssistantGesture>> = Object.fromEntries(GESTURE_LIST.map((g) => [g.id, g]));

export const MODE_GESTURE: Readonly<Record<string, string>> = { Edit: 'mode_edit', Manual: 'mode_manual', Auto: 'mode_auto' };

export function topicOf(id: string): AssistantTopic | undefined {
  return TOPICS.find((t) => t.id === id);
}

export function itemOf(topic: string, item: string): AssistantItem | undefined {
  return topicOf(topic)?.items.find((i) => i.id === item);
}

export const checkKey = (topic: string, item: string) => `${topic}.${item}`;

/** Whether the item may be ticked by hand: it has no done rule, or asks to be confirmed. */
export const mayTick = (item: AssistantItem) => !item.done || item.confirm === true;

export const visibleItems = (topic: AssistantTopic, f: AssistantFacts) => topic.items.filter((i) => !i.when || i.when(f));

export function itemDone(topic: AssistantTopic, item: AssistantItem, f: AssistantFacts, checked: readonly string[]): boolean {
  if (item.done?.(f)) return true;
  return mayTick(item) && checked.includes(checkKey(topic.id, item.id));
}

/** The state the panel shows: the status, turned "done" once every visible item is done. */
export function topicState(topic: AssistantTopic, f: AssistantFacts, checked: readonly string[]): TopicStatus | null {
  const shown = topic.status(f);
  const items = visibleItems(topic, f);
  const allDone = items.length > 0 && items.every((i) => itemDone(topic, i, f, checked));
  if (!allDone || shown?.tone === 'todo') return shown;
  return shown ? { ...shown, tone: 'done' } : { parts: [{ key: 'all_done' }], tone: 'done' };
}

/** A link's page on the product's web site, in the interface's language. */
export function linkAddress(site: string, l: AssistantLink, language: string): string {
  const french = language.toLowerCase().startsWith('fr');
  const folder = l.kind === 'tutorial' ? (french ? 'tutoriels' : 'tutorials') : 'docs';
  return `${site.replace(/\/+$/, '')}/${french ? 'fr' : 'en'}/${folder}/${french ? l.fr : l.en}`;
}
