// End-to-end: a project driving a Lenz interface, loaded from the page, reports its station
// through the real program's drivers. The serial port named is a device that does not exist,
// so nothing leaves this machine and no real interface is needed. A function the configured
// station cannot switch is refused on the locomotive's card.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { click } from './input.mjs';
import { appForSuite, locomotiveArgs, newProject, valueOf } from './page.mjs';
import { waitFor } from './webdriver.mjs';

const SHOTS = process.env.VELMORA_E2E_SHOTS ?? join(process.cwd(), 'build', 'e2e-screenshots');

describe('a Lenz station from the page', { timeout: 120000 }, () => {
  const app = appForSuite({ scratch: true });

  const value = (cmd, args) => valueOf(app.session, cmd, args);

  it('loads a project in Normal mode with a Lenz entry and shows it going offline on a missing port', async () => {
    const file = join(app.dir, 'lenz.json');
    const serialPort = join(app.dir, 'no-such-tty');
    await newProject(app.session);
    await value('save_project', { path: file });
    const document = JSON.parse(readFileSync(file, 'utf8'));
    document.mode = 'Normal';
    document.hardware = { command_stations: [{ id: 'bench', kind: 'Lenz', serial_port: serialPort }] };
    writeFileSync(file, JSON.stringify(document));

    await value('load_project', { path: file });
    assert.equal(await value('get_execution_mode'), 'Normal');
    assert.deepEqual(await value('get_hardware_config'), {
      command_stations: [{ id: 'bench', kind: 'Lenz', serial_port: serialPort }],
    });

    // The port cannot open, so no frame ever arrives: connecting at first, then offline.
    assert.ok(['connecting', 'offline'].includes((await value('get_station_statuses')).bench));
    await waitFor('the Lenz station offline', async () => (await value('get_station_statuses')).bench === 'offline');
    assert.deepEqual(await value('get_station_details'), { bench: { kind: 'Lenz' } }, 'no interface address while offline');
    assert.deepEqual(await value('get_track_powers'), {});
    assert.deepEqual(await value('get_missing_locomotives'), []);

    // A new project runs in Simulation: the Lenz station is dropped.
    await newProject(app.session);
    assert.equal(await value('get_execution_mode'), 'Simulation');
    assert.equal((await value('get_station_statuses')).bench, undefined);
  });

  it('leaves the key of a function the Z21 cannot switch off and says why on the card', async () => {
    await newProject(app.session);
    assert.equal((await value('get_hardware_config')).command_stations[0].kind, 'Z21');
    const id = await value('create_locomotive', locomotiveArgs({ functions: [{ f_num: 64, label: 'Smoke', func_type: 'Toggle' }] }));
    assert.equal(await value('set_interaction_mode', { mode: 'Manual' }), null);
    const expand = `[data-testid="loco-card-${id}"] [data-assist="loco-expand"]`;
    await waitFor('the card', () => app.session.execute(`return document.querySelector(arguments[0]) ? true : null;`, [expand]), { timeoutMs: 20000 });
    await click(app.session, expand);
    const key = `[data-testid="loco-function-${id}-64"]`;
    await waitFor('the key, free to press', () =>
      app.session.execute(`const b = document.querySelector(arguments[0]); return b && !b.disabled ? true : null;`, [key]));
    await click(app.session, key);
    const said = await waitFor('the refusal on the card', () =>
      app.session.execute(`return document.querySelector('[data-testid="loco-function-refusal-' + arguments[0] + '"]')?.textContent || null;`, [id]));
    assert.equal(said, 'Function F64 cannot be switched by the Z21 command station: its functions go up to F63.');
    assert.equal(await app.session.execute(`return document.querySelector(arguments[0]).classList.contains('active');`, [key]), false);
    assert.deepEqual((await value('get_locomotive', { id })).active_functions, []);

    // How the card reads, with the note of a locomotive another throttle holds beside the refusal.
    mkdirSync(SHOTS, { recursive: true });
    const note = { path: 'uncontrolledLocomotives', value: [{ id, name: 'Ceres', address: 3 }] };
    const shoot = async (name) => {
      await value('plugin:event|emit', { event: 'project-update', payload: note });
      await waitFor('the note', () => app.session.execute(`return document.querySelector('[data-testid="loco-not-controlled-' + arguments[0] + '"]') ? true : null;`, [id]));
      // Painted: two frames after the note is in the page.
      await app.session.execute('return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));');
      writeFileSync(join(SHOTS, `station-card-${name}.png`), await app.session.screenshot());
    };
    await shoot('dark-en');
    await click(app.session, '.header-icon-btn[aria-label="Light Mode"]');
    await shoot('light-en');
    await app.session.navigate('velmora://localhost/?lng=fr');
    await waitFor('the page again', () => app.session.execute("return document.documentElement.hasAttribute('data-velmora-ready') || null;"));
    await waitFor('the card again', () => app.session.execute(`return document.querySelector(arguments[0]) ? true : null;`, [expand]), { timeoutMs: 20000 });
    await click(app.session, expand);
    await waitFor('the key again', () => app.session.execute(`const b = document.querySelector(arguments[0]); return b && !b.disabled ? true : null;`, [key]));
    await click(app.session, key);
    await waitFor('the French refusal', () =>
      app.session.execute(`return document.querySelector('[data-testid="loco-function-refusal-' + arguments[0] + '"]') ? true : null;`, [id]));
    await shoot('light-fr');
    await click(app.session, '.header-icon-btn[aria-label="Mode Sombre"]');
    await shoot('dark-fr');
    await app.session.execute("localStorage.removeItem('i18nextLng');");
  });
});
