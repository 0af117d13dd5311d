// End-to-end: a level, the bill of materials and the voice model's status asked from the page,
// through the real program's command table.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { appRendered } from './page.mjs';
import { Driver, binary, ownDataDirectories } from './webdriver.mjs';

describe('design and voice commands from the page', { timeout: 120000 }, () => {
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

  it('creates a level, lists it, and reads the bill of materials and the voice status', async () => {
    await value('new_project');
    const before = await value('get_levels');
    await value('create_level', { name: 'Upper', altitude: 120 });
    const levels = await value('get_levels');
    assert.equal(JSON.stringify(levels).includes('Upper'), true, JSON.stringify(levels));
    assert.notDeepEqual(levels, before);
    assert.ok((await session.invoke('get_bill_of_materials')).ok);
    assert.equal(await value('check_voice_model_status'), false);
  });
});
