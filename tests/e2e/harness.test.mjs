// The harness itself: it must end its processes and never hang on one that is already gone.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createServer } from 'node:http';
import { describe, it } from 'node:test';

import { Driver, Session, executableOf, freePort, ownDataDirectories, waitFor } from './webdriver.mjs';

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

  // What the driver answers for a script that failed in the page, e.g. a global not defined yet.
  const scriptError = () =>
    Object.assign(new Error('POST /execute/sync: 500 javascript error: TypeError: window.__velmoraMirror is not a function'), {
      webdriver: { error: 'javascript error' },
    });
  const failingTimes = (times, failure, value) => {
    let calls = 0;
    return async () => {
      calls += 1;
      if (calls <= times) throw failure();
      return value;
    };
  };

  it('retries a read that the page cannot answer yet, and no other failure', async () => {
    assert.equal(await waitFor('the mirror', failingTimes(3, scriptError, 'filled'), { timeoutMs: 2000, intervalMs: 1 }), 'filled');
    const session = new Session({ request: failingTimes(3, scriptError, 7) }, 'id');
    assert.equal(await session.read('return 7;', [], { timeoutMs: 2000, intervalMs: 1 }), 7);

    const gone = () => Object.assign(new Error('no such window'), { webdriver: { error: 'no such window' } });
    await assert.rejects(waitFor('the mirror', failingTimes(1, gone, true), { timeoutMs: 2000 }), /no such window/);
    await assert.rejects(new Session({ request: failingTimes(1, gone, 7) }, 'id').read('return 7;'), /no such window/);
  });

  it('names the last script error when the page never answers before the deadline', async () => {
    await assert.rejects(
      waitFor('the mirror', failingTimes(Infinity, scriptError, true), { timeoutMs: 30, intervalMs: 1 }),
      /timed out waiting for the mirror: .*is not a function/,
    );
    const session = new Session({ request: failingTimes(Infinity, scriptError, 7) }, 'id');
    await assert.rejects(session.read('return 7;', [], { timeoutMs: 30, intervalMs: 1 }), /is not a function/);
  });

  it('names the request that got no answer', async () => {
    const server = createServer(() => {}); // takes each request and never answers
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const driver = new Driver(null, `http://127.0.0.1:${server.address().port}`);
      driver.timeouts = { newSessionMs: 80, requestMs: 50 };
      await assert.rejects(driver.request('POST', '/session', {}), { message: 'POST /session: no answer within 80 ms' });
      await assert.rejects(driver.request('GET', '/session/7/url'), { message: 'GET /session/7/url: no answer within 50 ms' });
    } finally {
      server.closeAllConnections();
      server.close();
    }
  });

  it('names the request that could not be sent', async () => {
    const driver = new Driver(null, `http://127.0.0.1:${await freePort()}`);
    await assert.rejects(driver.request('DELETE', '/session/7'), /^Error: DELETE \/session\/7: \S/);
  });
});

// A program's start can take most of a minute on a machine busy with other suites.
describe('end-to-end harness with the program', { timeout: 120000 }, () => {
  it('stops the program of a driver that died first, found by its own data directory', async () => {
    const own = ownDataDirectories();
    const driver = await Driver.start(own.env);
    try {
      await driver.newSession();
      const program = await waitFor('the program', () => driver.programPid());
      driver.process.kill('SIGKILL');
      await once(driver.process, 'exit');
      await driver.stop();
      await waitFor('the program ended', () => executableOf(program) === null || null);
    } finally {
      await driver.stop();
      own.remove();
    }
  });
});
