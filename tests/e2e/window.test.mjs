// End-to-end: the view state the page keeps in the project (camera, floating locomotive
// windows) and the window's own commands, through the real program's command table.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { isDeepStrictEqual } from 'node:util';

import { appForSuite, newProject, refusalOf, startApp, stopApp, valueOf } from './page.mjs';
import { waitFor, windowsOf } from './webdriver.mjs';

describe('view and window commands from the page', { timeout: 120000 }, () => {
  const app = appForSuite();

  const value = (cmd, args) => valueOf(app.session, cmd, args);

  it('stores the camera and marks the project changed without an undo step', async () => {
    await newProject(app.session);
    assert.equal(await value('get_camera_state'), null);
    const camera = { is_3d: true, position: [1.5, 2, -3], target: [0, 0, 0], zoom: 30 };
    assert.equal(await value('set_camera_state', { cameraState: camera }), null);
    assert.deepEqual(await value('get_camera_state'), camera);
    assert.equal(await value('is_project_dirty'), true);
    assert.equal(await value('undo'), false, 'nothing to undo');
    const refused = await app.session.invoke('set_camera_state', { cameraState: null });
    assert.equal(refused.ok, false);
    assert.match(refused.error, /struct CameraState with 4 elements/);
  });

  it('replaces the floating locomotives and the page mirror follows', async () => {
    const floating = [
      { id: 7, position: { x: 10.5, y: 20 } },
      { id: 9, position: { x: 1, y: 2 } },
    ];
    assert.equal(await value('set_floating_locomotives', { floatingLocomotives: floating }), null);
    assert.deepEqual(await value('get_floating_locomotives'), floating);
    await waitFor('the mirror to follow', async () => {
      const text = await app.session.read('return JSON.stringify(window.__velmoraMirror().floating_locomotives);');
      return (text && isDeepStrictEqual(JSON.parse(text), floating)) || null;
    });
    assert.equal(await value('set_floating_locomotives', { floatingLocomotives: [] }), null);
    assert.deepEqual(await value('get_floating_locomotives'), []);
  });

  it('titles the window in the page language, takes the panel flags, and refuses an incomplete page setup before printing', async () => {
    await newProject(app.session);
    const pid = await waitFor('the program started by the driver', () => app.driver.programPid());
    const titled = (end) => waitFor(`a title ending in ${end}`, async () => (await windowsOf(pid))[0]?.title.endsWith(end) || null);
    assert.equal(await value('set_locale', { lang: 'fr-FR' }), null);
    await titled(' - Sans titre');
    assert.equal(await value('set_locale', { lang: 'en' }), null);
    await titled(' - Untitled');
    assert.match(await refusalOf(app.session, 'set_locale', {}), /lang/);
    for (const cmd of ['sync_console_visibility', 'sync_level_picker_visibility', 'sync_scenery_visibility']) {
      assert.equal(await value(cmd, { visible: false }), null);
      assert.equal(await value(cmd, { visible: true }), null);
    }
    const page = { paper: 'A4', width_mm: 210, height_mm: 297, landscape: 'yes', margin_mm: 10 };
    assert.match(await refusalOf(app.session, 'print_window', { page }), /^invalid args `page` for command `print_window`/);
  });
});

describe('the project reopened at start-up', { timeout: 180000 }, () => {
  const VIEW_CAMERA = 'return window.__velmoraCamera ? window.__velmoraCamera() : null;';
  const near = (a, b) => a.length === b.length && a.every((v, i) => Math.abs(v - b[i]) < 1e-3);

  it('shows the camera it was saved with', async () => {
    const camera = { is_3d: true, position: [3.25, -7.5, 4], target: [0.5, 0.25, 0], zoom: 30 };
    const first = await startApp();
    try {
      await newProject(first.session);
      await valueOf(first.session, 'set_camera_state', { cameraState: camera });
      await valueOf(first.session, 'save_project', { path: join(first.own.home, 'camera.vlm') });
    } catch (error) {
      await stopApp(first);
      throw error;
    }
    // The data directories stay for the second start, which reopens the most recent project.
    await stopApp({ session: first.session, driver: first.driver });
    const second = await startApp({ own: first.own });
    try {
      let seen = null;
      await waitFor(
        'the saved camera in the view',
        async () => {
          seen = await second.session.execute(VIEW_CAMERA);
          return (seen && seen.name === 'camera-3d' && near(seen.position, camera.position)) || null;
        },
        { timeoutMs: 30000 },
      ).catch((error) => {
        throw new Error(`${error.message}; the view shows ${JSON.stringify(seen)}`);
      });
      assert.deepEqual(await valueOf(second.session, 'get_camera_state'), camera);
    } finally {
      await stopApp(second);
    }
  });
});
