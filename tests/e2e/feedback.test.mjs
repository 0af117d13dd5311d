// End-to-end: a problem report saved as an archive, and one sent while the site is away, which
// waits in the outbox; the update check fails cleanly. The site is a loopback listener that
// takes connections and drops them, so nothing leaves this machine.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startApp, stopApp } from './page.mjs';
import { findEntry } from './webdriver.mjs';

describe('feedback from the page', { timeout: 120000 }, () => {
  let site;
  let connections = 0;
  let driver;
  let session;
  let own;
  let dir;

  before(async () => {
    site = createServer((socket) => {
      connections += 1;
      socket.destroy();
    });
    await new Promise((resolve) => site.listen(0, '127.0.0.1', resolve));
    dir = mkdtempSync(join(tmpdir(), 'velmora-e2e-'));
    const env = { VELMORA_WEB_SITE_URL: `https://127.0.0.1:${site.address().port}` };
    ({ own, driver, session } = await startApp({ env }));
  });

  after(async () => {
    await stopApp({ session, driver, own });
    if (dir) rmSync(dir, { recursive: true, force: true });
    site?.close();
  });

  const input = {
    kind: 'bug',
    name: 'Tester',
    email: 'tester@example.invalid',
    message: 'The points stick',
    include_project: true,
    include_logs: true,
  };

  it('exports a report with the project and the log as a zip archive', async () => {
    await session.invoke('new_project');
    const file = join(dir, 'report.zip');
    assert.deepEqual(await session.invoke('export_feedback', { input, path: file }), { ok: true, value: null });
    const archive = readFileSync(file);
    assert.equal(archive.subarray(0, 2).toString('latin1'), 'PK');
    for (const name of ['report.txt', 'report.json', 'New_Project.vlm', 'console.log']) {
      assert.ok(archive.includes(name), `${name} in the archive`);
    }
    const refused = await session.invoke('export_feedback', { input: { ...input, kind: 'praise' }, path: file });
    assert.equal(refused.ok, false, JSON.stringify(refused));
  });

  it('keeps a report the site did not take in the outbox, and reports the failed update check', async () => {
    const before = connections;
    assert.deepEqual(await session.invoke('submit_feedback', { input }), { ok: true, value: { status: 'queued' } });
    assert.ok(connections > before, 'the report was offered to the loopback site');
    const outbox = findEntry(own.home, 'pending_feedback', 'directory');
    assert.ok(outbox, 'an outbox in the data directory');
    const waiting = readdirSync(outbox).filter((name) => name.endsWith('.json'));
    assert.equal(waiting.length, 1, waiting.join());
    assert.match(readFileSync(join(outbox, waiting[0]), 'utf8'), /The points stick/);

    const checked = await session.invoke('check_for_update');
    assert.equal(checked.ok, false, JSON.stringify(checked));
    assert.equal(typeof checked.error, 'string');
  });
});
