// End-to-end: the project's life across a crash and a close in the real program. Unsaved work is
// copied aside while the program runs, so that the start after a killed run offers it back; a
// dirty close asks once, however often the close button is pressed, and once the changes are
// discarded the program ends without leaving their copy behind.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { setTimeout as delay } from 'node:timers/promises';

import { eventsOf, listenInPage, startApp, stopApp, valueOf } from './page.mjs';
import { executableOf, findEntry, waitFor, windowsOf, x11 } from './webdriver.mjs';

// The page's open question, by its title, or null.
const QUESTION = `return document.querySelector('[data-testid="dialog"] .vld__title')?.textContent ?? null;`;

describe('unsaved work across a crash and a close', { timeout: 240000 }, () => {
  let own;
  let driver;
  let session;

  const answer = (cmd, args) => valueOf(session, cmd, args);

  const rename = (name) => answer('update_project_metadata', { name, scale: 'HO', unit: 'Mm', speedUnit: 'KmH' });

  // The directory of the copies, once the copy of the unsaved work is there: it is taken every 30
  // seconds while there are unsaved changes.
  const copyOfUnsavedWork = () =>
    waitFor('the copy of the unsaved work', async () => {
      const autosave = findEntry(join(own.home, 'data'), 'autosave', 'directory');
      return autosave && existsSync(join(autosave, 'current.vlm')) ? autosave : null;
    }, { timeoutMs: 45000, intervalMs: 500 });

  // Again on the same data directories after the first start.
  async function start() {
    ({ own, driver, session } = await startApp(own ? { own } : {}));
  }

  before(start);

  after(async () => {
    await stopApp({ session, driver, own });
  });

  it('offers the copy of a killed run at the next start, and restores it', async () => {
    await rename('Before the crash');
    const copy = await copyOfUnsavedWork();
    process.kill(driver.programPid(), 'SIGKILL');
    await session.close().catch(() => {});
    await driver.stop();

    await start();
    const title = await waitFor('the recovery question', async () => session.execute(QUESTION), { timeoutMs: 20000 });
    assert.equal(title, 'Restore the unsaved work?');
    assert.ok(existsSync(join(copy, 'previous.vlm')), 'the killed run\'s copy became the previous one');
    await session.execute(`document.querySelector('[data-testid="dialog-confirm"]').click();`);
    await waitFor('the work restored', async () => (await answer('get_project_metadata')).name === 'Before the crash');
    assert.equal(await session.execute(QUESTION), null);
  });

  it('asks once about a dirty close, however often the close button is pressed, and Cancel keeps the window', async () => {
    const pid = await waitFor('the program started by the driver', () => driver.programPid());
    const window = await waitFor('its window', async () => (await windowsOf(pid))[0]?.id);
    await listenInPage(session, 'request-close');
    await rename('Still unsaved');
    assert.equal((await x11(['close', window])).code, 0);
    await waitFor('the question', async () => session.execute(QUESTION));
    assert.equal((await x11(['close', window])).code, 0);
    await waitFor('both requests', async () => (await eventsOf(session, 'request-close')).length === 2);
    const questions = await session.execute(`return document.querySelectorAll('[data-testid="dialog"]').length;`);
    assert.equal(questions, 1, 'one question for both requests');
    await session.execute(`document.querySelector('[data-testid="dialog-cancel"]').click();`);
    await waitFor('the question gone', async () => (await session.execute(QUESTION)) === null);
    // Both requests were taken by the page: the program does not ask on its own two seconds on.
    await delay(2500);
    assert.equal(await session.execute(QUESTION), null, 'the second request was not asked about again');
    assert.deepEqual((await windowsOf(pid)).map((w) => w.id), [window]);
    assert.equal(executableOf(pid) !== null, true);
    assert.equal(await answer('is_project_dirty'), true);
  });

  it('ends the program when the dirty close is answered Discard, and deletes the copy of the unsaved work first', async () => {
    const pid = await waitFor('the program started by the driver', () => driver.programPid());
    const window = await waitFor('its window', async () => (await windowsOf(pid))[0]?.id);
    const copy = join(await copyOfUnsavedWork(), 'current.vlm');
    assert.equal((await x11(['close', window])).code, 0);
    assert.equal(await waitFor('the question', async () => session.execute(QUESTION)), 'Discard the changes to the project?');
    // Clicked after the script has answered: the program ends on the click.
    await session.execute(`setTimeout(() => document.querySelector('[data-testid="dialog-confirm"]').click(), 50);`);
    await waitFor('the program ended', async () => executableOf(pid) === null, { timeoutMs: 15000 });
    assert.equal(existsSync(copy), false, 'no copy left to offer at the next start');
  });
});
