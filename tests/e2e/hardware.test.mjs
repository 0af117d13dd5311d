// End-to-end: the command-station settings read and changed from the page, the serial ports
// listed and the track power switched, in Simulation so that no station is ever contacted.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { isDeepStrictEqual } from 'node:util';

import { appForSuite, newProject, valueOf } from './page.mjs';
import { waitFor } from './webdriver.mjs';

describe('hardware commands from the page', { timeout: 120000 }, () => {
  const app = appForSuite();

  const value = (cmd, args) => valueOf(app.session, cmd, args);

  const loopbackEcos = { command_stations: [{ id: 'ecos', kind: 'ECoS', host: '127.0.0.1', port: 15471 }] };

  it('keeps an identical configuration without an undo step and takes a new one as one', async () => {
    await newProject(app.session);
    assert.equal(await value('get_execution_mode'), 'Simulation');
    const current = await value('get_hardware_config');
    assert.equal(await value('update_hardware_config', { config: current }), null);
    assert.equal(await value('is_project_dirty'), false);

    assert.equal(await value('update_hardware_config', { config: loopbackEcos }), null);
    assert.deepEqual(await value('get_hardware_config'), loopbackEcos);
    await waitFor('the mirror to follow', async () => {
      const text = await app.session.read('return JSON.stringify(window.__velmoraMirror().hardware);');
      return isDeepStrictEqual(JSON.parse(text), loopbackEcos) || null;
    });
    assert.equal(await value('is_project_dirty'), true);
    assert.deepEqual(await value('get_station_statuses'), {});

    assert.equal(await value('undo'), true);
    assert.deepEqual(await value('get_hardware_config'), current);
  });

  it('answers a refused configuration with its message', async () => {
    const reply = await app.session.invoke('update_hardware_config', { config: { command_stations: [] } });
    assert.deepEqual(reply, { ok: false, error: { key: 'hardware.error.no_station', params: {} } });
  });

  it('switches track power and lists serial ports', async () => {
    assert.equal(await value('set_track_power', { on: true }), null);
    const ports = await value('list_serial_ports');
    assert.ok(Array.isArray(ports));
    for (const port of ports) {
      assert.deepEqual(Object.keys(port).sort(), ['description', 'path']);
      assert.ok(port.path.startsWith('/dev/'), port.path);
    }
  });
});
