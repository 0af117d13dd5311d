// End-to-end: a train placed on a line of track, the layout switched to automatic operation, and
// a travel requested to another block from the page, in simulation, through the real program's
// command table and execution loop.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { appForSuite, locomotiveArgs, valueOf } from './page.mjs';
import { waitFor } from './webdriver.mjs';

describe('automatic operation from the page', { timeout: 180000 }, () => {
  const app = appForSuite();

  const value = (cmd, args) => valueOf(app.session, cmd, args);

  // Ten straights of 100 mm in a row; block A on the first two, block B on the last five. B must
  // hold the train with its braking distance and margin: at the scale's default cruise speed that
  // is about 410 mm for this 60 mm locomotive, and a shorter target refuses the travel.
  async function line() {
    const tracks = [];
    for (let i = 0; i < 10; i += 1) {
      tracks.push(await value('add_track_instance', { vendor: 'Generic', reference: '002', position: [i * 100, 0], rotation: 0 }));
    }
    const definition = await value('get_track_definition', { id: (await value('get_track', { id: tracks[0] })).definition });
    const [start, end] = definition.ports;
    for (let i = 0; i + 1 < tracks.length; i += 1) {
      await value('connect_ports', { a: [tracks[i], end], b: [tracks[i + 1], start] });
    }
    const a = await value('create_block', { name: 'A', from: [tracks[0], start], to: [tracks[1], end] });
    const b = await value('create_block', { name: 'B', from: [tracks[5], start], to: [tracks[9], end] });
    return { tracks, path: definition.paths[0], a, b, bTracks: tracks.slice(5) };
  }

  let layout;
  let loco;
  let train;
  let request;

  it('places a train and queues a travel to another block in Auto', async () => {
    assert.deepEqual(await app.session.invoke('new_project'), { ok: true, value: [] });
    assert.equal(await value('get_execution_mode'), 'Simulation');
    layout = await line();
    const { tracks, path, a, b } = layout;

    loco = await value('create_locomotive', locomotiveArgs({ representation: { type: 'Default', color: '#336699' }, lengthMm: 60 }));
    [train] = await value('get_all_trains');

    const frontBlock = await value('assign_locomotive', {
      locoId: loco,
      pos: { track_id: tracks[1], path_id: path, abscissa: 50 },
      forward: true,
    });
    assert.equal(frontBlock.id, a);
    assert.equal(frontBlock.reserved_by, train.id);
    assert.equal(frontBlock.occupied, true);

    // Travels start only in Auto.
    request = await value('create_travel_request', { trainId: train.id, exitSide: null, targetBlockId: b });
    assert.deepEqual(await app.session.invoke('goto', { id: request }), {
      ok: false,
      error: 'travel.error.auto_mode_required',
    });
    assert.equal(await value('set_interaction_mode', { mode: 'Auto' }), null);
    assert.equal(await value('get_interaction_mode'), 'Auto');
    assert.equal(await value('goto', { id: request }), null);
    // Queued, or already started by the supervisor's queue processing: read until it shows in
    // one of the two, as on a loaded machine a read can fall while the supervisor takes it over.
    let seen = null;
    await waitFor('the travel queued or started', async () => {
      const queued = await value('get_queued_travels');
      const active = await value('get_active_travels');
      seen = { queued, active };
      return queued.some((r) => r.id === request) || String(train.id) in active ? true : null;
    }).catch(() => null);
    assert.ok(seen.queued.some((r) => r.id === request) || String(train.id) in seen.active, JSON.stringify(seen));
  });

  it('sees the travel finish in the target block', async () => {
    const { bTracks, b } = layout;
    await waitFor(
      'the travel to finish',
      async () => {
        // A request the supervisor cannot plan stays queued with the reason: no use waiting on.
        const queued = await value('get_queued_travels');
        const refused = queued.find((r) => r.id === request && r.status?.key.startsWith('travel.error.'));
        assert.equal(refused, undefined, JSON.stringify(refused?.status));
        return (await value('get_finished_travels')).length === 1;
      },
      { timeoutMs: 90000, intervalMs: 250 },
    );
    const [finished] = await value('get_finished_travels');
    assert.equal(finished.to.block_id, b);
    assert.equal(finished.original_request.id, request);
    assert.deepEqual(await value('get_active_travels'), {});
    assert.deepEqual(await value('get_queued_travels'), []);
    const arrived = (await value('get_all_trains')).find((t) => t.id === train.id);
    assert.ok(bTracks.includes(arrived.front.track_id), JSON.stringify(arrived.front));
  });

  it('takes the train off the network and stops everything', async () => {
    assert.equal(await value('remove_locomotive_from_network', { id: loco }), null);
    assert.equal((await value('get_all_trains'))[0].status, 'OffNetwork');
    assert.deepEqual(await value('get_queued_travels'), [], 'its queued request left with it');
    assert.equal(await value('emergency_stop'), null);
    assert.equal(await value('set_interaction_mode', { mode: 'Edit' }), null);
    assert.equal(await value('get_interaction_mode'), 'Edit');
  });
});
