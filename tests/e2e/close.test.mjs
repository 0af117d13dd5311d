// End-to-end: closing the window. A project with unsaved changes is held open while the page asks
// (the close button and the menu's Exit alike); a page that does not take the request leaves the
// question to a native dialog; a clean project closes at once and keeps the window's state.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { setTimeout as delay } from 'node:timers/promises';

import { eventsOf, listenInPage, startApp, stopApp, valueOf } from './page.mjs';
import { executableOf, findEntry, waitFor, windowsOf, x11 } from './webdriver.mjs';

// The page's own question about unsaved changes, by its title, or null.
const PAGE_QUESTION = `return document.querySelector('[data-testid="dialog"] .vld__title')?.textContent ?? null;`;

describe('closing the window', { timeout: 180000 }, () => {
  let own;
  let driver;
  let session;
  let pid;
  let window;

  const answer = (cmd, args) => valueOf(session, cmd, args);

  const rename = (name) => answer('update_project_metadata', { name, scale: 'HO', unit: 'Mm', speedUnit: 'KmH' });

  // The page asks once; Cancel keeps the window and the changes.
  async function cancelPageQuestion() {
    const title = await waitFor("the page's question", async () => session.execute(PAGE_QUESTION));
    assert.equal(title, 'Discard the changes to the project?');
    await session.execute(`document.querySelector('[data-testid="dialog-cancel"]').click();`);
    await waitFor('the question gone', async () => (await session.execute(PAGE_QUESTION)) === null);
  }

  before(async () => {
    ({ own, driver, session } = await startApp());
    pid = await waitFor('the program started by the driver', () => driver.programPid());
    window = await waitFor('its window', async () => (await windowsOf(pid))[0]?.id);
    await listenInPage(session, 'request-close');
  });

  after(async () => {
    await stopApp({ session, driver, own });
  });

  it('holds the close of a dirty project while the page asks, and keeps the window on Cancel', async () => {
    await rename('Unsaved');
    assert.equal((await x11(['close', window])).code, 0);
    await cancelPageQuestion();
    assert.deepEqual(await eventsOf(session, 'request-close'), [1]);
    // The page took the request, so the program's own question, two seconds on, never comes.
    await delay(2500);
    assert.deepEqual((await windowsOf(pid)).map((w) => w.id), [window]);
    assert.equal(await answer('is_project_dirty'), true);
  });

  it("takes the menu's Exit shortcut the same way, with the next request number", async () => {
    assert.equal((await x11(['keys', window, 'Alt_L+F4'])).code, 0);
    await cancelPageQuestion();
    assert.deepEqual(await eventsOf(session, 'request-close'), [1, 2]);
    assert.equal(executableOf(pid) !== null, true, 'the program runs on');
  });

  it('asks with a native dialog when the page does not take the request, and a dialog closed unanswered keeps everything', async () => {
    // A page that never hears "request-close", as one that is not loaded or hangs.
    await session.execute(`
      const deliver = window.__velmoraEvents;
      window.__velmoraEvents = (batch) => {
        const kept = JSON.parse(batch).filter(([event]) => event !== 'request-close');
        if (kept.length) deliver(JSON.stringify(kept));
      };`);
    assert.equal((await x11(['close', window])).code, 0);
    const dialog = await waitFor('the native dialog', async () => (await windowsOf(pid)).find((w) => w.id !== window));
    assert.equal(await session.execute(PAGE_QUESTION), null);
    assert.equal((await x11(['close', dialog.id])).code, 0);
    await waitFor('the dialog gone', async () => (await windowsOf(pid)).length === 1);
    await delay(500);
    assert.deepEqual((await windowsOf(pid)).map((w) => w.id), [window]);
    assert.equal(await answer('is_project_dirty'), true);
  });

  it('closes a clean project at once and keeps the window state', async () => {
    await answer('save_project', { path: join(own.home, 'closed.vlm') });
    assert.equal(await answer('is_project_dirty'), false);
    assert.equal((await x11(['close', window])).code, 0);
    await waitFor('the program ended', async () => executableOf(pid) === null);
    const state = findEntry(join(own.home, 'data'), '.window-state.json', 'file');
    assert.ok(state && existsSync(state), 'the window state is saved');
  });
});
