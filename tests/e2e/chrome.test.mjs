// End-to-end: the main view's chrome in the real engine, by pointer and keyboard only. The
// toolbar switches the modes and stops everything, the settings column edits the project, the
// View menu's shortcut shows the log panel, which filters by severity, and a power cut reported
// by a Z21 on loopback raises the alert whose button restores the power.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startFakeZ21 } from './fake_z21.mjs';
import { click, keys, KEY, press, typeInto } from './input.mjs';
import { appForSuite, locomotiveArgs, newProject, valueOf } from './page.mjs';
import { waitFor, windowsOf, x11 } from './webdriver.mjs';

const attribute = (session, selector, name) =>
  session.execute(`const e = document.querySelector(arguments[0]); return e ? e.getAttribute(arguments[1]) : null;`, [selector, name]);

describe('the toolbar, the settings and the log panel', { timeout: 180000 }, () => {
  const app = appForSuite();
  const value = (cmd, args) => valueOf(app.session, cmd, args);

  it('switches Edit, Manual, Auto and back from the toolbar, and the status bar follows', async () => {
    await newProject(app.session);
    await waitFor('the toolbar', () => attribute(app.session, '[data-testid="edit-mode-button"]', 'aria-pressed'));
    for (const [button, mode] of [
      ['manual-mode-button', 'Manual'],
      ['auto-mode-button', 'Auto'],
      ['edit-mode-button', 'Edit'],
    ]) {
      await click(app.session, `[data-testid="${button}"]`);
      await waitFor(`the ${mode} mode`, async () => (await value('get_interaction_mode')) === mode);
      await waitFor(`the ${mode} tag`, async () => (await attribute(app.session, '[data-testid="mode-tag"]', 'data-mode')) === mode);
      assert.equal(await attribute(app.session, `[data-testid="${button}"]`, 'aria-pressed'), 'true');
    }
  });

  it('stores the plan camera when the view switches to 2D, and the perspective one back in 3D', async () => {
    await click(app.session, '[data-testid="toggle-2d"]');
    await waitFor('the plan camera stored', async () => (await value('get_camera_state'))?.is_3d === false);
    assert.equal(await attribute(app.session, '[data-testid="toggle-2d"]', 'aria-pressed'), 'true');
    await click(app.session, '[data-testid="toggle-3d"]');
    await waitFor('the perspective camera stored', async () => (await value('get_camera_state'))?.is_3d === true);
  });

  it('turns a label on from the display menu by pointer and off again by keyboard', async () => {
    const badge = () => app.session.execute(`return document.querySelector('.label-count-badge').textContent;`);
    const before = Number(await badge());
    await click(app.session, '[data-testid="toggle-tags-dropdown"]');
    await click(app.session, '[data-testid="checkbox-label-ports"]');
    await waitFor('one more label', async () => Number(await badge()) === before + 1);
    assert.equal(await attribute(app.session, '[data-testid="checkbox-label-ports"]', 'aria-checked'), 'true');
    // The entry took the focus with the click: Space toggles it.
    await keys(app.session, press(' '));
    await app.session.request('DELETE', '/actions');
    await waitFor('the label off again', async () => Number(await badge()) === before);
    assert.equal(JSON.parse(await app.session.execute(`return localStorage.getItem('velmora-label-options');`)).ports, false);
    await click(app.session, '[data-testid="toggle-tags-dropdown"]');
  });

  it('stops every train with the emergency stop', async () => {
    const id = await value('create_locomotive', locomotiveArgs());
    await click(app.session, '[data-testid="manual-mode-button"]');
    await waitFor('the Manual mode', async () => (await value('get_interaction_mode')) === 'Manual');
    await value('set_locomotive_speed', { id, speed: 120 });
    await waitFor('the train set going', async () => (await value('get_locomotive', { id })).target_speed > 0);
    await click(app.session, '[data-testid="emergency-stop"]');
    await waitFor('the train stopped', async () => (await value('get_locomotive', { id })).target_speed === 0, { timeoutMs: 20000 });
    assert.equal(await app.session.execute(`return document.querySelector('.error-toast') === null;`), true, 'no error shown');
    await click(app.session, '[data-testid="edit-mode-button"]');
    await waitFor('the Edit mode', async () => (await value('get_interaction_mode')) === 'Edit');
  });

  it('edits the name, the scale and the station from the settings button, and Validate saves them', async () => {
    await newProject(app.session);
    const header = () => app.session.execute(`const b = document.querySelector('.main-header').getBoundingClientRect(); return [b.top, b.height];`);
    const before = await header();
    await click(app.session, '[data-assist="project-settings"]');
    await waitFor('the settings', () => app.session.execute(`return !!document.querySelector('[data-testid="project-settings"]');`));
    // The panel narrows the toolbar: it stays one row, so the view below does not move.
    assert.deepEqual(await header(), before);
    assert.equal(await attribute(app.session, '[data-testid="project-settings-validate"]', 'disabled'), '', 'nothing to validate yet');
    // The suite's program has its default station host set: the form shows that one.
    assert.equal(await attribute(app.session, '[data-testid="project-station-host"]', 'placeholder'), '127.0.0.1');

    await typeInto(app.session, '[data-testid="project-name"]', 'Attic line');
    // The label focuses the list without opening it; the arrow picks the next scale.
    await click(app.session, 'label[for="project-scale"]');
    await keys(app.session, press(KEY.down));
    await app.session.request('DELETE', '/actions');
    await waitFor('N chosen', async () => (await app.session.execute(`return document.querySelector('[data-testid="project-scale"]').value;`)) === 'N');
    await typeInto(app.session, '[data-testid="project-station-port"]', '21106');

    await click(app.session, '[data-testid="project-settings-validate"]');
    await waitFor('the settings closed', async () => app.session.execute(`return !document.querySelector('[data-testid="project-settings"]');`));
    const metadata = await value('get_project_metadata');
    assert.equal(metadata.name, 'Attic line');
    assert.equal(metadata.scale, 'N');
    const [station] = (await value('get_hardware_config')).command_stations;
    assert.equal(station.port, 21106);
    assert.equal(station.kind, 'Z21');
  });

  it('shows the log panel from the View menu and filters it by severity', async () => {
    // An entry of each kind the filter is tried on: the start's Info and a failed load's Error.
    const refused = await app.session.invoke('load_project', { path: '/nonexistent/velmora-e2e.vlm' });
    assert.equal(refused.ok, false);
    const pid = await waitFor('the program', () => app.driver.programPid());
    const window = await waitFor('its window', async () => (await windowsOf(pid))[0]?.id);
    const panelShown = () => app.session.execute(`return !!document.querySelector('[data-testid="log-panel"]');`);
    // The View menu's console item, through its shortcut as the keyboard types it.
    if (await panelShown()) {
      assert.equal((await x11(['keys', window, 'Control_L+j'])).code, 0);
      await waitFor('the panel hidden', async () => !(await panelShown()));
    }
    assert.equal((await x11(['keys', window, 'Control_L+j'])).code, 0);
    await waitFor('the panel shown', panelShown);

    const severities = () => app.session.execute(`return [...document.querySelectorAll('[data-testid="log-row"]')].map((r) => r.dataset.severity);`);
    await waitFor('the history', async () => {
      const shown = await severities();
      return shown.includes('Info') && shown.includes('Error');
    });
    for (const severity of ['info', 'warning', 'debug']) await click(app.session, `[data-testid="log-severity-${severity}"]`);
    await waitFor('only errors', async () => {
      const shown = await severities();
      return shown.length > 0 && shown.every((s) => s === 'Error');
    });
    await click(app.session, '[data-testid="log-severity-error"]');
    await waitFor('nothing shown', async () => (await app.session.execute(`return document.querySelector('[data-testid="log-count"]').textContent;`)) === '0');
    await click(app.session, '[data-testid="log-severity-all"]');
    await waitFor('every entry again', async () => (await severities()).includes('Info'));
  });
});

describe('a power cut reported by the command station', { timeout: 120000 }, () => {
  let z21;
  before(async () => {
    z21 = await startFakeZ21({ power: 'off' });
  });
  after(async () => z21?.stop());
  const app = appForSuite({ scratch: true });
  const value = (cmd, args) => valueOf(app.session, cmd, args);

  it('shows the alert, and its button restores the power', async () => {
    const file = join(app.dir, 'z21.vlm');
    await newProject(app.session);
    await value('save_project', { path: file });
    const document = JSON.parse(readFileSync(file, 'utf8'));
    document.mode = 'Normal';
    document.hardware = { command_stations: [{ id: 'z21', kind: 'Z21', host: '127.0.0.1', port: z21.port }] };
    writeFileSync(file, JSON.stringify(document));
    await value('load_project', { path: file });

    await waitFor('the alert', async () => (await attribute(app.session, '[data-testid="track-power-alert"]', 'data-power')) === 'off', { timeoutMs: 20000 });
    await waitFor('the status bar', async () => (await attribute(app.session, '[data-testid="track-power-z21"]', 'data-power')) === 'off');
    await click(app.session, '[data-testid="track-power-restore"]');
    await waitFor('the power order', () => z21.orders.includes('on'), { timeoutMs: 20000 });
    await waitFor('the alert gone', async () => (await attribute(app.session, '[data-testid="track-power-alert"]', 'data-power')) === null, { timeoutMs: 20000 });
    assert.deepEqual(await value('get_track_powers'), { z21: 'on' });
    assert.equal(await attribute(app.session, '[data-testid="track-power-z21"]', 'data-power'), 'on');
  });
});
