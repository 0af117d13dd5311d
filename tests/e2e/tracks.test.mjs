// End-to-end: tracks laid, joined, moved and deleted from the page, and the deletion undone; paths
// searched, tracks unjoined and trimmed, a flexible track reshaped and a measured length shared
// out, through the real program's command table.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { appForSuite, newProject, refusalOf, valueOf } from './page.mjs';

describe('track laying from the page', { timeout: 120000 }, () => {
  const app = appForSuite();

  const value = (cmd, args) => valueOf(app.session, cmd, args);

  // Everything the editor mirrors of the layout.
  async function layout() {
    return {
      tracks: await value('get_all_tracks'),
      connections: (await value('get_all_connections')).map((pair) => JSON.stringify(pair)).sort(),
      actuators: await value('get_all_actuators'),
    };
  }

  it('places two pieces, joins them, moves one, deletes it and undoes the deletion', async () => {
    assert.deepEqual(await app.session.invoke('new_project'), { ok: true, value: [] });

    const first = await value('add_track_instance', { vendor: 'Generic', reference: '020', position: [0, 0], rotation: 0 });
    const turnout = await value('get_track_definition', { id: (await value('get_track', { id: first })).definition });
    const second = await value('place_track_instance', {
      vendor: 'Generic',
      reference: '002',
      position: { x: 100, y: 0 },
      rotation: 0,
      connections: [],
    });
    const straight = await value('get_track_definition', { id: (await value('get_track', { id: second })).definition });
    await value('connect_ports', { a: [first, turnout.ports[1]], b: { track: second, port: straight.ports[0] } });
    await value('update_track_instance', { id: second, position: [100, 5], rotation: 2.5 });

    const beforeDelete = await layout();
    assert.equal(beforeDelete.tracks.length, 2);
    assert.equal(beforeDelete.connections.length, 2, 'one connection, from both ends');
    assert.deepEqual(beforeDelete.tracks[1].position, { x: 100, y: 5 });
    assert.equal(beforeDelete.actuators.length, 1, "the turnout's motor");

    await value('delete_track_instance', { id: first });
    const afterDelete = await layout();
    assert.deepEqual(afterDelete.tracks.map((t) => t.id), [second]);
    assert.deepEqual(afterDelete.connections, []);
    assert.deepEqual(afterDelete.actuators, []);

    assert.equal(await value('undo'), true);
    assert.deepEqual(await layout(), beforeDelete);
  });

  const refusal = (cmd, args) => refusalOf(app.session, cmd, args);

  it('finds paths over joined straights, then unjoins and trims them', async () => {
    await newProject(app.session);
    const ids = [];
    for (let i = 0; i < 3; i += 1) {
      ids.push(await value('add_track_instance', { vendor: 'Generic', reference: '002', position: [i * 100, 0], rotation: 0 }));
    }
    const piece = await value('get_track_definition', { id: (await value('get_track', { id: ids[0] })).definition });
    const [a, b] = piece.ports;
    const [path] = piece.paths;
    await value('connect_ports', { a: [ids[0], b], b: [ids[1], a] });
    await value('connect_ports', { a: [ids[1], b], b: [ids[2], a] });
    assert.deepEqual(await value('get_tracks'), ids);
    assert.deepEqual(await value('get_skipped_tracks'), []);
    assert.equal((await value('get_port', { id: a })).id, a);
    assert.equal((await value('get_path', { id: path })).length, 100);

    const across = ids.map((id) => [id, path]);
    assert.deepEqual(await value('find_track_path', { from: [ids[0], a], to: [ids[2], b], allowTurnouts: false }), across);
    assert.deepEqual(await value('find_simple_path', { from: [ids[0], path, 10], to: [ids[2], path, 50] }), [
      [ids[0], path, 10, 100],
      [ids[1], path, 0, 100],
      [ids[2], path, 0, 50],
    ]);

    await value('disconnect_ports', { a: [ids[0], b], b: { track: 0, port: 0 } });
    assert.equal((await value('get_all_connections')).length, 2, 'one connection left, from both ends');
    await refusal('find_track_path', { from: [ids[0], a], to: [ids[2], b], allowTurnouts: false });
    await value('disconnect_track', { id: ids[1] });
    assert.deepEqual(await value('get_all_connections'), []);
    assert.equal(await refusal('disconnect_track', { id: 99 }), 'Track not found');

    await value('update_track_offsets', { id: ids[2], offsets: { [a]: 5 } });
    assert.deepEqual((await value('get_track', { id: ids[2] })).port_offsets, { [a]: 5 });

    // Undone and redone, the trim comes and goes with its step.
    assert.equal(await value('undo'), true);
    assert.deepEqual((await value('get_track', { id: ids[2] })).port_offsets, {});
    assert.equal(await value('redo'), true);
    assert.deepEqual((await value('get_track', { id: ids[2] })).port_offsets, { [a]: 5 });
    assert.equal(await value('redo'), false, 'nothing left to redo');
  });

  it('reshapes a flexible track and shares a measured length over it', async () => {
    await newProject(app.session);
    const flexible = { vendor: 'Peco', reference: 'SL-303' };
    const id = await value('add_track_instance', { vendor: flexible.vendor, reference: flexible.reference, position: [0, 0], rotation: 0 });
    assert.equal((await value('get_track_definition', { id: (await value('get_track', { id })).definition })).track_type, 'Flexible');
    const laid = (await value('get_track', { id })).flexible_data;
    assert.equal(laid.path.length, 2, 'laid with a node on each port');

    await value('update_flexible_track_path', { id, path: [{ position: [0, 0] }, { position: [300, 0] }], commit: true });
    await value('update_flexible_track_path', { id, path: [[[0, 0], null, null], [[400, 0], null, null]], commit: false });
    assert.equal((await value('get_track', { id })).flexible_data.length, 400);
    assert.equal(await refusal('update_flexible_track_path', { id: 99, path: [], commit: false }), 'Track not found');
    assert.equal(await value('undo'), true);
    assert.equal((await value('get_track', { id })).flexible_data.length, laid.length, 'the whole drag is one step');
    assert.equal(await value('redo'), true);

    await value('set_tracks_real_length', { ids: [id], total: 390 });
    assert.equal((await value('get_track', { id })).real_length, 390);
    assert.equal(await refusal('set_tracks_real_length', { ids: [] }), 'No track given');
    assert.equal(await refusal('set_tracks_real_length', { ids: [id], total: 0 }), 'A real length must be positive');
    await value('set_tracks_real_length', { ids: [id] });
    assert.equal((await value('get_track', { id })).real_length, undefined, 'the measured length removed');
  });
});
