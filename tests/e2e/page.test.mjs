// End-to-end tests of the page's spine in the real program.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { Driver, binary, waitFor } from './webdriver.mjs';

async function pageReady(session) {
  await waitFor('the page', async () =>
    session.execute(`return document.querySelector('.app-name')?.textContent === 'Velmora' && !!window.__velmoraMirror;`),
  );
}

describe('page spine', { timeout: 120000 }, () => {
  let driver;
  let session;

  before(async () => {
    assert.ok(binary, 'VELMORA_BINARY names the program under test');
    driver = await Driver.start();
    session = await driver.newSession();
    await pageReady(session);
  });

  after(async () => {
    if (session) await session.close().catch(() => {});
    if (driver) await driver.stop();
  });

  it('stops delivering an event to the page once its listener is removed', async () => {
    await session.execute(`
      window.__seen = [];
      const deliver = window.__velmoraEvents;
      window.__velmoraEvents = (batch) => { for (const [e] of JSON.parse(batch)) window.__seen.push(e); deliver(batch); };`);
    const post = (cmd, args) => session.invoke(cmd, args);
    const gone = await post('plugin:event|listen', { event: 'e2e-gone' });
    await post('plugin:event|listen', { event: 'e2e-marker' });
    await post('plugin:event|emit', { event: 'e2e-gone', payload: 1 });
    assert.deepEqual(await post('plugin:event|unlisten', { event: 'e2e-gone', eventId: gone.value }), { ok: true, value: null });
    await post('plugin:event|emit', { event: 'e2e-gone', payload: 2 });
    await post('plugin:event|emit', { event: 'e2e-marker', payload: 3 });
    const seen = await waitFor('the marker', async () => {
      const names = await session.execute('return window.__seen;');
      return names.includes('e2e-marker') ? names : null;
    });
    assert.deepEqual(seen.filter((e) => e === 'e2e-gone'), ['e2e-gone']);
  });
});
