// End-to-end: the page sees a key before the menu's shortcuts, so editing keys typed into a
// text field edit the field, a shortcut the page takes for itself does not fire the menu's too, and
// one it leaves reaches the menu.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { eventsOf, listenInPage, startApp, stopApp } from './page.mjs';
import { waitFor, windowsOf, x11 } from './webdriver.mjs';

describe('keys and the menu shortcuts', { timeout: 120000 }, () => {
  let driver;
  let session;
  let window;
  let own;

  // Through the window system, as the keyboard types: WebDriver's keys go to the page directly
  // and never meet the window's shortcuts.
  async function press(keys) {
    const { code } = await x11(['keys', window, keys]);
    assert.equal(code, 0, `pressing ${keys}`);
  }

  before(async () => {
    ({ own, driver, session } = await startApp());
    const pid = await waitFor('the program started by the driver', () => driver.programPid());
    window = await waitFor('its window', async () => (await windowsOf(pid))[0]?.id);
    await listenInPage(session, 'menu-undo');
    await listenInPage(session, 'toggle-console');
    // One step to undo, so the Edit menu's Undo item and its shortcut are enabled.
    const settings = { name: 'Keys', scale: 'HO', unit: 'Mm', speedUnit: 'KmH' };
    assert.deepEqual(await session.invoke('update_project_metadata', settings), { ok: true, value: null });
  });

  after(async () => {
    await stopApp({ session, driver, own });
  });

  it('undoes typing in a text field with Ctrl+Z, not the project', async () => {
    await session.execute(`
      const field = document.createElement('input');
      field.id = 'e2e-field';
      document.body.appendChild(field);
      field.focus();`);
    await press('a');
    await press('b');
    await waitFor('the typed text', async () => (await session.execute(`return document.getElementById('e2e-field').value;`)) === 'ab');
    await press('Control_L+z');
    await waitFor('the typing undone', async () => (await session.execute(`return document.getElementById('e2e-field').value;`)) !== 'ab');
    // A call's reply comes after the events queued before it: by now a shortcut would show.
    assert.equal((await session.invoke('get_project_metadata')).value.name, 'Keys', 'the project is untouched');
    assert.deepEqual(await eventsOf(session, 'menu-undo'), []);
  });

  it('leaves Ctrl+Z outside a text field to the page, which undoes the project once', async () => {
    await session.execute(`const f = document.getElementById('e2e-field'); f.blur(); f.remove(); document.body.focus();`);
    await press('Control_L+z');
    await waitFor('the project undone', async () => (await session.invoke('get_project_metadata')).value.name !== 'Keys');
    await session.invoke('get_current_project_path');
    assert.deepEqual(await eventsOf(session, 'menu-undo'), [], 'the page took the key, so the menu did not undo again');
    assert.deepEqual(await session.invoke('undo'), { ok: true, value: false }, 'one step was undone, not two');
  });

  it('gives a shortcut the page leaves to the menu: Ctrl+J turns the console off, then on again', async () => {
    await press('Control_L+j');
    await waitFor('the console hidden', async () => (await eventsOf(session, 'toggle-console')).length === 1);
    await press('Control_L+j');
    await waitFor('the console shown', async () => (await eventsOf(session, 'toggle-console')).length === 2);
    assert.deepEqual(await eventsOf(session, 'toggle-console'), [false, true]);
  });
});
