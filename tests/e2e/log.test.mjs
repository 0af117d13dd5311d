// End-to-end: the back end's log history and the greeting asked from the page.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { appRendered } from './page.mjs';
import { Driver, binary, ownDataDirectories } from './webdriver.mjs';

describe('log commands from the page', { timeout: 120000 }, () => {
  let driver;
  let session;
  let own;

  before(async () => {
    assert.ok(binary, 'VELMORA_BINARY names the program under test');
    own = ownDataDirectories();
    driver = await Driver.start(own.env);
    session = await driver.newSession();
    await appRendered(session);
  });

  after(async () => {
    if (session) await session.close().catch(() => {});
    if (driver) await driver.stop();
    own?.remove();
  });

  async function value(cmd, args = {}) {
    const reply = await session.invoke(cmd, args);
    assert.equal(reply.ok, true, `${cmd}: ${JSON.stringify(reply)}`);
    return reply.value;
  }

  it('lists the start-up entries oldest first, each with every member', async () => {
    const entries = await value('get_log_history');
    assert.ok(entries.length > 0, 'start-up has logged');
    for (const entry of entries) {
      assert.deepEqual(Object.keys(entry).sort(), ['id', 'key', 'message', 'params', 'severity', 'source', 'timestamp']);
    }
    const ids = entries.map((entry) => entry.id);
    assert.deepEqual(ids, [...ids].sort((a, b) => a - b));
  });

  it('greets by name and refuses a call without one', async () => {
    assert.equal(await value('greet', { name: 'Ada' }), "Hello, Ada! You've been greeted from C++!");
    assert.equal((await session.invoke('greet', {})).ok, false);
  });
});
