// End-to-end: tracks laid, joined, moved and deleted from the page, and the deletion undone,
// through the real program's command table.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { appRendered } from './page.mjs';
import { Driver, binary, ownDataDirectories } from './webdriver.mjs';

describe('track laying from the page', { timeout: 120000 }, () => {
  let driver;
  let session;
  let own;

  before(async () => {
    assert.ok(binary, 'VELMORA_BINARY names the program under test');
    own = ownDataDirectories();
    driver = await Driver.start(own.env);
    session = await driver.newSession();
    await appRendered(session);
  });

  after(async () => {
    if (session) await session.close().catch(() => {});
    if (driver) await driver.stop();
    own?.remove();
  });

  async function value(cmd, args = {}) {
    const reply = await session.invoke(cmd, args);
    assert.equal(reply.ok, true, `${cmd}: ${JSON.stringify(reply)}`);
    return reply.value;
  }

  // Everything the editor mirrors of the layout.
  async function layout() {
    return {
      tracks: await value('get_all_tracks'),
      connections: (await value('get_all_connections')).map((pair) => JSON.stringify(pair)).sort(),
      actuators: await value('get_all_actuators'),
    };
  }

  it('places two pieces, joins them, moves one, deletes it and undoes the deletion', async () => {
    assert.deepEqual(await session.invoke('new_project'), { ok: true, value: [] });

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
});
