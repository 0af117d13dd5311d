// End-to-end tests of the application frame and the project's life, in the real program. The
// suite has a data directory of its own: it saves projects and reads the recent list.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { appReady, eventsOf, listenInPage, startApp, stopApp, valueOf as answer } from './page.mjs';
import { findEntry, waitFor } from './webdriver.mjs';

const ORIGIN = 'velmora://localhost';
// Screenshots are kept beside the build, for a person to look at.
const SHOTS = process.env.VELMORA_E2E_SHOTS ?? join(process.cwd(), 'build', 'e2e-screenshots');

// The frame is there once the page is ready, the sidebar is there and the page was painted.
async function frameReady(session) {
  await appReady(session);
  await waitFor('the frame', async () =>
    session.execute(`
      return !!document.querySelector('.app-container > aside.sidebar') && performance.getEntriesByType('paint').length > 0;`),
  { timeoutMs: 20000 });
  await session.execute('return document.fonts.ready.then(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));');
}

/** A file of the engine's local storage under `root`, written at `since` (ms) or later, that holds `key`. */
function localStorageWrittenSince(root, since, key) {
  const spellings = [Buffer.from(key, 'utf8'), Buffer.from(key, 'utf16le')];
  return readdirSync(root, { withFileTypes: true, recursive: true }).some((entry) => {
    const path = join(entry.parentPath ?? entry.path, entry.name);
    if (!entry.isFile() || !/localstorage/i.test(path) || statSync(path).mtimeMs < since) return false;
    const bytes = readFileSync(path);
    return spellings.some((spelling) => bytes.includes(spelling));
  });
}

// What the back end's menu sends, emitted from the page.
const menu = (session, event, payload = null) => answer(session, 'plugin:event|emit', { event, payload });

describe('application frame', { timeout: 180000 }, () => {
  let own;
  let home;
  let driver;
  let session;

  before(async () => {
    ({ own, driver, session } = await startApp({ ready: frameReady }));
    home = own.home;
  });

  after(async () => {
    await stopApp({ session, driver, own });
  });

  it('lays out the sidebar and the main column, in English and in French', async () => {
    mkdirSync(SHOTS, { recursive: true });
    const titles = async () =>
      session.execute(`return [...document.querySelectorAll('.sidebar-section__title')].map((e) => e.textContent);`);
    assert.deepEqual(await titles(), [
      'LOCOMOTIVES',
      'TRAINS',
      'TURNOUTS',
      'TRAVEL REQUESTS',
      'BASEBOARD AND RELIEF',
      'TRACK LIBRARY',
      'SCENERY',
    ]);
    assert.equal(await session.execute(`return !!document.querySelector('.app-container > .main-content');`), true);
    writeFileSync(join(SHOTS, 'frame-en.png'), await session.screenshot());

    await session.navigate(`${ORIGIN}/?lng=fr`);
    await frameReady(session);
    const french = await titles();
    assert.equal(french[2], 'AIGUILLAGES');
    writeFileSync(join(SHOTS, 'frame-fr.png'), await session.screenshot());
    await session.execute(`localStorage.removeItem('i18nextLng');`);
    await session.navigate(`${ORIGIN}/`);
    await frameReady(session);
  });

  it('keeps the sidebar folded across a restart', async () => {
    const folded = Date.now();
    await session.execute(`document.querySelector('.sidebar-header button[aria-label="Collapse"]').click();`);
    await waitFor('the folded sidebar', async () => session.execute(`return document.querySelector('.sidebar').style.width === '60px';`));
    // The engine writes local storage to disk on a timer of about a second; a program that ends
    // sooner (a clean project closes at once) takes the change with it.
    await waitFor('the local storage written to disk', () => localStorageWrittenSince(join(home, 'data'), folded, 'velmora_sidebar_collapsed') || null, { timeoutMs: 30000 });
    await session.close();
    session = await driver.newSession();
    await frameReady(session);
    assert.equal(await session.execute(`return document.querySelector('.sidebar').style.width;`), '60px');
    await session.execute(`document.querySelector('.sidebar-header button').click();`);
    await waitFor('the unfolded sidebar', async () => session.execute(`return document.querySelector('.sidebar').style.width === '320px';`));
  });

  it('makes a new project, saves it, and opens it again from the recent list after a restart', async () => {
    await listenInPage(session, 'project-loaded');
    const loads = async () => (await eventsOf(session, 'project-loaded')).length;
    await menu(session, 'menu-new');
    await waitFor('the new project', async () => (await loads()) === 1);
    const metadata = await answer(session, 'get_project_metadata');
    await answer(session, 'update_project_metadata', {
      name: 'Ligne du Morvan',
      scale: metadata.scale,
      unit: metadata.unit,
      speedUnit: metadata.speed_unit,
      autoSpeed: metadata.auto_speed ?? null,
      divergingSpeed: metadata.diverging_speed ?? null,
    });
    const path = join(home, 'morvan.vlm');
    await answer(session, 'save_project', { path });
    assert.ok(existsSync(path), 'the project file is written');
    assert.equal(await answer(session, 'is_project_dirty'), false);

    await session.close();
    session = await driver.newSession();
    await frameReady(session);
    if ((await answer(session, 'get_current_project_path')) !== null) {
      await menu(session, 'menu-new');
      await waitFor('a blank project', async () => (await answer(session, 'get_current_project_path')) === null);
    }
    const recentFile = findEntry(join(home, 'data'), 'recent_projects.json', 'file');
    assert.ok(recentFile, 'the recent list is kept');
    const recent = JSON.parse(readFileSync(recentFile, 'utf8'));
    assert.ok(JSON.stringify(recent).includes(path), `the recent list names the project: ${JSON.stringify(recent)}`);

    await menu(session, 'menu-open-path', path);
    await waitFor('the project opened again', async () => (await answer(session, 'get_current_project_path')) === path);
    assert.equal((await answer(session, 'get_project_metadata')).name, 'Ligne du Morvan');
    assert.equal(await session.execute(`return document.querySelector('[data-testid="dialog"]');`), null);
  });

  it('asks before a new project replaces one with unsaved changes, and keeps it when told to', async () => {
    const metadata = await answer(session, 'get_project_metadata');
    await answer(session, 'update_project_metadata', {
      name: 'Changed',
      scale: metadata.scale,
      unit: metadata.unit,
      speedUnit: metadata.speed_unit,
      autoSpeed: metadata.auto_speed ?? null,
      divergingSpeed: metadata.diverging_speed ?? null,
    });
    assert.equal(await answer(session, 'is_project_dirty'), true);
    await menu(session, 'menu-new');
    const title = await waitFor('the question', async () =>
      session.execute(`return document.querySelector('[data-testid="dialog"] .vld__title')?.textContent ?? null;`),
    );
    assert.equal(title, 'Discard the changes to the project?');
    await session.execute(`document.querySelector('[data-testid="dialog-cancel"]').click();`);
    await waitFor('the question gone', async () => session.execute(`return !document.querySelector('[data-testid="dialog"]');`));
    assert.equal((await answer(session, 'get_project_metadata')).name, 'Changed');
  });
});
