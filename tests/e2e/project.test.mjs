// End-to-end: a project made, changed, saved and opened again from the page, an example opened and
// the recent list cleared, through the real program's command table.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { appForSuite, eventNames, eventsOf, listenInPage } from './page.mjs';
import { waitFor, windowsOf } from './webdriver.mjs';

async function titleOf(driver) {
  const pid = await waitFor('the program started by the driver', () => driver.programPid());
  return waitFor('its window', async () => (await windowsOf(pid))[0]?.title);
}

describe('project files from the page', { timeout: 120000 }, () => {
  const app = appForSuite({ scratch: true });

  it('makes a new project, saves its settings to a file and loads it back', async () => {
    await listenInPage(app.session, 'project-loaded');
    await listenInPage(app.session, 'project-metadata-updated');

    assert.deepEqual(await app.session.invoke('new_project'), { ok: true, value: [] });
    // The page's own listeners receive the mirror's updates in the same batches: keep the two.
    const announcements = async () =>
      (await eventNames(app.session)).filter((name) => name === 'project-loaded' || name === 'project-metadata-updated');
    await waitFor('the new project announced', async () => (await announcements()).length === 2);
    assert.deepEqual(await announcements(), ['project-loaded', 'project-metadata-updated']);

    const settings = { name: 'Harbour line', scale: 'N', unit: { Inch: null }, speedUnit: 'KmH', autoSpeed: 40 };
    assert.deepEqual(await app.session.invoke('update_project_metadata', settings), { ok: true, value: null });
    const metadata = await app.session.invoke('get_project_metadata');
    assert.equal(metadata.ok, true);
    assert.equal(metadata.value.name, 'Harbour line');
    assert.equal(metadata.value.auto_speed, 40);

    assert.deepEqual(await app.session.invoke('save_project'), { ok: false, error: 'PATH_REQUIRED' });
    const file = join(app.dir, 'harbour.vlm');
    assert.deepEqual(await app.session.invoke('save_project', { path: file }), { ok: true, value: null });
    assert.match(readFileSync(file, 'utf8'), /"Harbour line"/);
    assert.equal(await waitFor('the saved title', async () => ((await titleOf(app.driver)) === 'Velmora - harbour.vlm' ? true : null)), true);

    assert.deepEqual(await app.session.invoke('new_project'), { ok: true, value: [] });
    assert.equal((await app.session.invoke('get_project_metadata')).value.name, 'New Project');

    const loadedBefore = (await eventsOf(app.session, 'project-loaded')).length;
    const loaded = await app.session.invoke('load_project', { path: file });
    assert.deepEqual(loaded, { ok: true, value: [] });
    await waitFor('"project-loaded" of the load', async () => (await eventsOf(app.session, 'project-loaded')).length === loadedBefore + 1);
    const announced = await waitFor('the loaded metadata', async () => {
      const all = await eventsOf(app.session, 'project-metadata-updated');
      return all.at(-1)?.name === 'Harbour line' ? all.at(-1) : null;
    });
    assert.equal(announced.scale, 'N');
    assert.deepEqual(await app.session.invoke('get_current_project_path'), { ok: true, value: file });
    assert.equal((await app.session.invoke('get_project_metadata')).value.name, 'Harbour line');
    assert.equal(await titleOf(app.driver), 'Velmora - harbour.vlm');
  });

  it('opens a bundled example and clears the recent projects', async () => {
    assert.deepEqual(await app.session.invoke('open_example', { name: '1-oval/HO-maerklin-c' }), { ok: true, value: [] });
    assert.equal((await app.session.invoke('get_project_metadata')).value.name, 'Oval');
    assert.ok((await app.session.invoke('get_tracks')).value.length > 0, 'the example has its tracks');
    assert.deepEqual(await app.session.invoke('audit_infrastructure'), { ok: true, value: [] }, 'and every connection fits');
    assert.deepEqual(await app.session.invoke('open_example', { name: '../../etc/passwd' }), { ok: false, error: 'unknown example: ../../etc/passwd' });
    assert.equal((await app.session.invoke('get_project_metadata')).value.name, 'Oval', 'a refused example leaves the project');
    const recentFile = join(app.own.home, 'data', 'com.velmora.main', 'recent_projects.json');
    assert.match(readFileSync(recentFile, 'utf8'), /harbour\.vlm/, 'the saved project is remembered');
    assert.deepEqual(await app.session.invoke('clear_recent_projects'), { ok: true, value: null });
    assert.doesNotMatch(readFileSync(recentFile, 'utf8'), /harbour\.vlm/);
  });
});
