// End-to-end: the back end's log history and the greeting asked from the page.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { appForSuite, valueOf } from './page.mjs';

describe('log commands from the page', { timeout: 120000 }, () => {
  const app = appForSuite();

  const value = (cmd, args) => valueOf(app.session, cmd, args);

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
    assert.equal((await app.session.invoke('greet', {})).ok, false);
  });
});
