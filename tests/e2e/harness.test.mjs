// The harness itself: it must end its processes and never hang on one that is already gone.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { describe, it } from 'node:test';

import { Driver, waitFor } from './webdriver.mjs';

describe('end-to-end harness', { timeout: 20000 }, () => {
  it('stops a running driver process', async () => {
    const driver = new Driver(spawn('sleep', ['30']), '');
    await driver.stop();
    assert.equal(driver.process.signalCode, 'SIGTERM');
  });

  it('returns at once for a driver that already ended on a signal', async () => {
    const child = spawn('sleep', ['30']);
    child.kill('SIGKILL');
    await once(child, 'exit');
    await new Driver(child, '').stop();
  });

  it('gives up waiting at the deadline', async () => {
    await assert.rejects(waitFor('nothing', () => false, { timeoutMs: 50 }), /timed out waiting for nothing/);
  });
});
