import { describe, expect, it } from 'vitest';

import { closedRing, facts, link, loco, table, tracks, train, withFacts } from './assistantFixture';
import { suggestedTopic, type AssistantFacts, type FactsInput } from './facts';

describe('the facts of a project', () => {
  it.each<[string, Parameters<typeof facts>[0], Partial<AssistantFacts>]>([
    ['no project', { projectKey: null }, { projectId: null, tracks: 0 }],
    ['tracks before the catalogue: no project yet, no free end counted', { tracks: tracks([1, 1]), definitions: undefined }, { projectId: null, tracks: 1, freeEnds: 0 }],
    ['no track: the project does not wait for the catalogue', { definitions: undefined }, { projectId: '1/default-id' }],
    ['a lone straight piece has two free ends', { tracks: tracks([1, 1]) }, { tracks: 1, freeEnds: 2 }],
    ['a joined pair has two free ends', { tracks: tracks([1, 1], [2, 1]), connections: [link([1, 12], [2, 11])] }, { freeEnds: 2 }],
    ['a ring of three is closed', closedRing, { tracks: 3, freeEnds: 0 }],
    [
      'a rectangle baseboard',
      { baseboard: { outline: [{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 1, y: 1 }], template: { type: 'Rectangle' } }, stored: { drove: false, frameSized: true } },
      { hasFrame: true, frameShape: 'Rectangle', frameSized: true, frameOutline: '[{"x":0,"y":0},{"x":1,"y":0},{"x":1,"y":1}]' },
    ],
    ['a baseboard without template is free', { baseboard: { outline: [] } }, { hasFrame: true, frameShape: 'Free', frameSized: false }],
    ['the stored flag alone, without a board, is not sized', { stored: { drove: false, frameSized: true } }, { hasFrame: false, frameSized: false, frameShape: null, frameOutline: null }],
  ])('%s', (_, input, expected) => {
    expect(facts(input)).toMatchObject(expected);
  });

  it.each<[string, FactsInput['edit'], boolean, AssistantFacts['hand']]>([
    ['nothing in hand', {}, false, 'none'],
    ['positioning comes first', { isLocoPositioning: true, creationMode: 'locomotive', selectedTrackDef: { id: 1 } }, true, 'positioning'],
    ['assigning is positioning', { assigningLocoId: 3 }, false, 'positioning'],
    ['drawing the board before shaping', { pathEditingTrackId: 4, creationMode: 'block' }, true, 'frame'],
    ['shaping before a creation form', { pathEditingTrackId: 4, creationMode: 'block' }, false, 'shaping'],
    ['a creation form before a piece', { creationMode: 'sensor', selectedTrackDef: { id: 1 } }, false, 'creating'],
    ['a piece before a scenery tool', { selectedTrackDef: { id: 1 }, sceneryTool: 'house_small' }, false, 'piece'],
    ['a scenery tool', { sceneryTool: 'house_small' }, false, 'tool'],
  ])('hand: %s', (_, edit, drawingFrame, hand) => {
    expect(facts({ edit, drawingFrame }).hand).toBe(hand);
  });

  it('counts turnout motors without an address: none, address 0 or below, or an address not chosen', () => {
    const f = facts({
      tracks: tracks([1, 2], [2, 2], [3, 2], [4, 2], [5, 1]),
      actuators: table(
        { id: 10, track_id: 2, address: 0, address_chosen: true },
        { id: 11, track_id: 3, address: 5, address_chosen: false },
        { id: 12, track_id: 4, address: 7, address_chosen: true },
        { id: 13, track_id: 3, address: 6, address_chosen: true },
      ),
    });
    expect(f).toMatchObject({
      turnouts: 4,
      turnoutsMissingAddress: [1, 2, 3],
      actuatorsMissingAddress: [10, 11],
      motorsMissingAddress: 3,
      firstTurnout: 1,
    });
    expect(facts({ tracks: tracks([4, 2]), actuators: table({ id: 12, track_id: 4, address: 7, address_chosen: true }) }).firstTurnout).toBe(4);
  });

  it('lists the sensors to set: a shared address (whatever the order of its members) or one the station does not read', () => {
    const sensors = table(
      { id: 1, block_id: 20, address: { type: 'RBus', module: 1, contact: 2 } },
      { id: 2, block_id: 10, address: { contact: 2, type: 'RBus', module: 1 } },
      { id: 3, block_id: 10, address: { type: 'S88', module: 1, contact: 3 } },
      { id: 4, block_id: 10, address: { type: 'Wio', node: 1, input: 1 } },
      { id: 5, address: { type: 'RBus', module: 9, contact: 9 } },
    );
    const blocks = table({ id: 10 }, { id: 20 }, { id: 30 });
    const z21 = { command_stations: [{ id: 'z21', kind: 'Z21', host: '10.0.0.2', port: 21105 }] };
    expect(facts({ sensors, blocks, hardware: z21 })).toMatchObject({
      blocks: 3,
      blocksWithoutSensor: 1,
      sensorsToSet: [2, 3, 1],
      freeSensors: [5],
      firstBlockSensor: 1,
    });
    // Without a station every system is read; only the shared address remains.
    expect(facts({ sensors, blocks }).sensorsToSet).toEqual([2, 1]);
  });

  it('reads the trains: placed, in a block, and their first locomotives', () => {
    const f = facts({
      locomotives: table(loco(1, { functions: [{ f_num: 0 }, { f_num: 1 }] }), loco(2), loco(3, { functions: [{ f_num: 0 }] })),
      trains: table(train(7, 2, 'OffNetwork'), train(8, 3, 'Stopped', 5), train(9, 1, 'Running', 6)),
      trackToBlock: { '6': 40 },
    });
    expect(f).toMatchObject({
      locos: 3,
      firstLoco: 1,
      firstLocoAddress: 3,
      trains: 3,
      trainsPlaced: 2,
      trainsInBlock: 1,
      firstUnplacedLoco: 2,
      firstPlacedLoco: 3,
      drivenLocoFunctions: 1,
    });
  });

  it.each<[string, Parameters<typeof facts>[0], boolean]>([
    ['a placed train asked to move in Manual', { appMode: 'Manual' }, true],
    ['the same in Edit', { appMode: 'Edit' }, false],
    ['in Normal with the station connecting', { appMode: 'Manual', execMode: 'Normal' }, false],
    ['in Normal with the station online', { appMode: 'Manual', execMode: 'Normal', stationStatus: { z21: 'online' } }, true],
  ])('moving: %s', (_, change, moving) => {
    const base = {
      locomotives: table(loco(1, { target_speed: 40 })),
      trains: table(train(1, 1, 'Running')),
      hardware: { command_stations: [{ id: 'z21', kind: 'Z21', host: '192.168.0.111', port: 21105 }] },
    };
    const f = facts({ ...base, ...change });
    expect(f.moving).toBe(moving);
    expect(f.drove).toBe(moving);
  });

  it('a locomotive off the network moving counts only in Normal', () => {
    const offNetwork = { locomotives: table(loco(1, { speed: 10 })), trains: table(train(1, 1, 'OffNetwork')) };
    expect(facts({ ...offNetwork, appMode: 'Manual' }).moving).toBe(false);
    const online = { hardware: { command_stations: [{ id: 'z21', kind: 'Z21' }] }, stationStatus: { z21: 'online' } };
    expect(facts({ ...offNetwork, ...online, appMode: 'Manual', execMode: 'Normal' }).moving).toBe(true);
  });

  it.each<[string, unknown, string, Record<string, unknown>, AssistantFacts['station']]>([
    ['no station is the factory default', { command_stations: [] }, 'Normal', {}, { isFactoryDefault: true, status: 'connecting' }],
    ['the default Z21', { command_stations: [{ id: 'z21', kind: 'Z21', host: '192.168.0.111', port: 21105 }] }, 'Normal', { z21: 'online' }, { isFactoryDefault: true, status: 'online' }],
    ['another host', { command_stations: [{ id: 'z21', kind: 'Z21', host: '10.1.1.1', port: 21105 }] }, 'Normal', { z21: 'offline' }, { isFactoryDefault: false, status: 'offline' }],
    ['an ECoS', { command_stations: [{ id: 'e', kind: 'ECoS', host: '192.168.0.111', port: 21105 }] }, 'Simulation', { e: 'online' }, { isFactoryDefault: false, status: 'simulated' }],
  ])('station: %s', (_, hardware, execMode, stationStatus, station) => {
    expect(facts({ hardware, execMode, stationStatus }).station).toEqual(station);
  });

  it('counts travels, and a finished or active one as travelled', () => {
    expect(facts({ travels: { queued: [{}], active: { entities: {} }, finished: [] } })).toMatchObject({ travels: 1, travelled: false });
    expect(facts({ travels: { queued: [], active: { entities: { '1': {} } }, finished: [{}] } })).toMatchObject({ travels: 2, travelled: true });
    expect(facts({ stored: { drove: false, travelled: true } }).travelled).toBe(true);
  });

  it('counts scenery objects and roads', () => {
    const sceneryObjects = table(
      { id: 1, position: { x: 0, y: 0 }, kind: { type: 'Road', points: [] } },
      { id: 2, position: { x: 0, y: 0 }, kind: { type: 'House' } },
    );
    expect(facts({ sceneryObjects, terrain: { cols: 2 } })).toMatchObject({ sceneryObjects: 2, roads: 1, hasTerrain: true });
  });
});

describe('the suggested topic', () => {
  it.each<[string, Partial<AssistantFacts>, string | null]>([
    ['a new project: the baseboard', {}, 'frame'],
    ['a board without track: the tracks', { hasFrame: true }, 'tracks'],
    ['tracks and turnouts to address in Normal', { tracks: 3, execMode: 'Normal', turnoutsMissingAddress: [2] }, 'turnouts'],
    ['the same in Simulation: a train to place', { tracks: 3, turnoutsMissingAddress: [2] }, 'rolling'],
    ['a train placed, never driven', { tracks: 3, trainsPlaced: 1 }, 'manual'],
    ['driven, never travelled', { tracks: 3, trainsPlaced: 1, drove: true }, 'auto'],
    ['travelled without scenery', { tracks: 3, trainsPlaced: 1, travelled: true }, 'scenery'],
    ['travelled with a relief: nothing left', { tracks: 3, trainsPlaced: 1, travelled: true, hasTerrain: true }, null],
  ])('%s', (_, change, topic) => {
    expect(suggestedTopic(withFacts(change))).toBe(topic);
  });
});
