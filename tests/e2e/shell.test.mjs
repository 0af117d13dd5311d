// End-to-end tests of the desktop shell: the real binary in the real web engine, driven by
// WebKitWebDriver under a virtual display.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { appReady, eventsOf, listenInPage } from './page.mjs';
import { Driver, binary, childPids, executableOf, freePort, waitFor, windowsOf, x11 } from './webdriver.mjs';

const ORIGIN = 'velmora://localhost';
const bench = {};

// The web engine writes the page's store to disk on its own schedule, about a second after the
// change (as UTF-16 text); a program closed before that starts again without the value.
function storedOnDisk(text) {
  const needle = Buffer.from(text, 'utf16le');
  const store = join(process.env.XDG_DATA_HOME, 'com.velmora.main', 'webview');
  const holds = (file) => {
    try {
      return readFileSync(file).includes(needle);
    } catch {
      return false; // written or renamed meanwhile
    }
  };
  return waitFor(`"${text}" in the page's store on disk`, async () =>
    readdirSync(store, { recursive: true }).some((name) => holds(join(store, name))), { timeoutMs: 10000 });
}

describe('desktop shell', { timeout: 120000 }, () => {
  let driver;
  let session;

  before(async () => {
    assert.ok(binary, 'VELMORA_BINARY names the program under test');
    driver = await Driver.start();
    const started = performance.now();
    session = await driver.newSession();
    bench.session_created_ms = performance.now() - started;
    await appReady(session);
    bench.start_to_page_loaded_ms = performance.now() - started;
  });

  after(async () => {
    if (session) await session.close().catch(() => {});
    if (driver) await driver.stop();
    for (const [name, value] of Object.entries(bench)) console.log(`BENCH ${name} ${value.toFixed(3)}`);
  });

  it('serves the page at the root path', async () => {
    await session.navigate(`${ORIGIN}/`);
    await appReady(session);
    assert.equal(await session.url(), `${ORIGIN}/`);
    assert.equal(await session.execute('return document.title'), 'Velmora');
  });

  it('serves the page for a path that is not in the table', async () => {
    await session.navigate(`${ORIGIN}/no/such/page`);
    await appReady(session);
    await session.navigate(`${ORIGIN}/`);
    await appReady(session);
  });

  it('serves the style sheet with a query part, and the script as JavaScript', async () => {
    const result = await session.execute(`
      const css = document.querySelector('link[rel="stylesheet"]').getAttribute('href');
      const js = document.querySelector('script[type="module"]').getAttribute('src');
      const sheet = await fetch(css + '?v=1#top');
      const script = await fetch(js);
      const text = await sheet.text();
      return { css, sheet: sheet.status, sheetType: sheet.headers.get('content-type'), sheetHasRules: text.includes('.app'),
               script: script.status, scriptType: script.headers.get('content-type') };`);
    assert.equal(result.sheet, 200);
    assert.match(result.sheetType, /^text\/css/);
    assert.equal(result.sheetHasRules, true);
    assert.equal(result.script, 200);
    assert.match(result.scriptType, /^text\/javascript/);
  });

  it('answers plugin:app|version with the application version', async () => {
    assert.deepEqual(await session.invoke('plugin:app|version'), { ok: true, value: '2.6.1' });
  });

  it('refuses the window setters that the page is not granted', async () => {
    for (const cmd of ['plugin:window|set_title', 'plugin:window|close']) {
      const reply = await session.invoke(cmd, { value: 'x' });
      assert.deepEqual(reply, { ok: false, error: `Command ${cmd} not allowed` });
    }
    assert.equal(await session.execute('return document.title'), 'Velmora');
  });

  it('rejects an unknown application command with its name', async () => {
    const reply = await session.invoke('no_such_command', {});
    assert.deepEqual(reply, { ok: false, error: 'Command no_such_command not found' });
  });

  it('answers arguments that cannot be read with why, not with a missing key', async () => {
    const nested = await session.execute(`
      let deep = 0;
      for (let i = 0; i < 300; i++) deep = [deep];
      return window.webkit.messageHandlers.velmora.postMessage({ cmd: 'plugin:event|listen', args: { event: 'x', deep } });`);
    assert.equal(nested.ok, false);
    assert.match(nested.error, /^invalid args `args` for command `plugin:event\|listen`: the arguments could not be read: recursion limit exceeded/);
    const surrogate = await session.invoke('plugin:event|listen', { event: '\ud800' });
    assert.equal(surrogate.ok, false);
    assert.match(surrogate.error, /could not be read: lone leading surrogate/);
  });

  it('refuses to open a file address and opens an https one (recorded under automation)', async () => {
    await listenInPage(session, 'log-message');
    const refused = await session.invoke('plugin:opener|open_url', { url: 'file:///etc/passwd' });
    assert.equal(refused.ok, false);
    assert.match(refused.error, /file:\/\/\/etc\/passwd/);
    const opened = await session.invoke('plugin:opener|open_url', { url: 'https://velmora.invalid/guide' });
    assert.deepEqual(opened, { ok: true, value: null });
    const entries = await waitFor('the opener log entry', async () => {
      const all = await eventsOf(session, 'log-message');
      return all.some((e) => e.message === 'open_url https://velmora.invalid/guide') ? all : null;
    });
    assert.equal(entries.some((e) => e.message?.includes('/etc/passwd')), false);
    const entry = entries.find((e) => e.message === 'open_url https://velmora.invalid/guide');
    assert.deepEqual(Object.keys(entry), ['id', 'timestamp', 'severity', 'key', 'params', 'message', 'source']);
  });

  it('runs no script from another address, nor one written into the page', async () => {
    const asked = [];
    const server = createServer((request, response) => {
      asked.push(request.url);
      response.writeHead(200, { 'content-type': 'text/javascript', 'access-control-allow-origin': '*' });
      response.end('window.__foreign = true;');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const address = `http://127.0.0.1:${server.address().port}`;
      const outcomes = await session.execute(`
        const load = (script) => new Promise((resolve) => {
          script.addEventListener('load', () => resolve('run'), { once: true });
          script.addEventListener('error', () => resolve('refused'), { once: true });
          document.head.append(script);
        });
        const foreign = document.createElement('script');
        foreign.src = arguments[0] + '/foreign.js';
        const module = document.createElement('script');
        module.type = 'module';
        module.src = arguments[0] + '/foreign-module.js';
        const inline = document.createElement('script');
        inline.textContent = 'window.__inline = true;';
        document.head.append(inline);
        const outcomes = { classic: await load(foreign), module: await load(module) };
        await new Promise((resolve) => setTimeout(resolve, 100));
        return { ...outcomes, foreign: window.__foreign ?? null, inline: window.__inline ?? null };`, [address]);
      assert.deepEqual(outcomes, { classic: 'refused', module: 'refused', foreign: null, inline: null });
      assert.deepEqual(asked, [], 'nothing was even fetched');
    } finally {
      server.closeAllConnections();
      server.close();
    }
    // The page's own code still runs and still reaches the back end.
    assert.deepEqual(await session.invoke('plugin:app|version'), { ok: true, value: '2.6.1' });
  });

  it('drops every call from a frame of the page, the sandboxed one of origin "null" included', async () => {
    await listenInPage(session, 'from-a-frame');
    const frame = await session.execute(`
      const frame = document.createElement('iframe');
      frame.setAttribute('sandbox', 'allow-scripts');
      frame.srcdoc = '<p>inside</p>';
      const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
      document.body.append(frame);
      await loaded;
      return frame;`);
    await session.request('POST', '/frame', { id: frame });
    let inside;
    try {
      inside = await session.execute(`
        const handler = window.webkit?.messageHandlers?.velmora;
        const post = (message) => Promise.race([
          handler.postMessage(message),
          new Promise((resolve) => setTimeout(() => resolve('no answer'), 2000)),
        ]);
        return { origin: self.origin, handler: !!handler,
                 version: await post({ cmd: 'plugin:app|version', args: {} }),
                 emitted: await post({ cmd: 'plugin:event|emit', args: { event: 'from-a-frame', payload: 'frame' } }),
                 guessed: await post({ cmd: 'plugin:app|version', args: {}, token: 'guessed' }) };`);
    } finally {
      await session.request('POST', '/frame', { id: null });
    }
    assert.equal(inside.origin, 'null');
    assert.equal(inside.handler, true, 'the engine shows the handler to the frame');
    for (const name of ['version', 'emitted', 'guessed']) assert.equal(inside[name]?.ok, undefined, `${name}: ${JSON.stringify(inside[name])}`);
    // The main frame is still heard, and the frame's event was never sent.
    assert.deepEqual(await session.invoke('plugin:event|emit', { event: 'from-a-frame', payload: 'page' }), { ok: true, value: null });
    await waitFor("the page's own event", async () => (await eventsOf(session, 'from-a-frame')).length > 0);
    assert.deepEqual(await eventsOf(session, 'from-a-frame'), ['page']);
    await session.execute(`document.querySelector('iframe[sandbox]').remove();`);
  });

  it('keeps the view on its own origin', async () => {
    await session.execute(`window.__marker = 'still here';`);
    await listenInPage(session, 'log-message');
    // Loopback addresses: should a refusal fail, nothing leaves the machine. A script's
    // navigation is refused outright; the link clicked after it goes to the desktop's handler
    // (the log, under automation), and its decision comes after the script's.
    const elsewhere = `http://127.0.0.1:${await freePort()}`;
    await session.execute(`location.href = arguments[0] + '/script';`, [elsewhere]);
    for (const [path, target] of [['/link', ''], ['/new-window', '_blank']]) {
      const link = await session.execute(`
        const a = document.createElement('a');
        a.href = arguments[0];
        a.target = arguments[1];
        a.textContent = 'out';
        a.style = 'display: block; font-size: 40px';
        document.body.prepend(a);
        return a;`, [elsewhere + path, target]);
      const elementId = Object.values(link)[0];
      await session.request('POST', `/element/${elementId}/click`, {});
      await waitFor(`the link ${path} in the log`, async () =>
        (await eventsOf(session, 'log-message')).some((e) => e.message === `open_url ${elsewhere}${path}`));
      await session.execute(`document.body.firstChild.remove();`);
    }
    const logged = (await eventsOf(session, 'log-message')).filter((e) => e.message?.startsWith('open_url http://127'));
    assert.equal(logged.length, 2, 'the script navigation opened nothing');
    assert.equal(await session.execute('return window.__marker'), 'still here');
    assert.equal(await session.url(), `${ORIGIN}/`);
  });

  it('keeps about:blank out of the main frame, and lets subframes have about:srcdoc', async () => {
    const framed = await session.execute(`
      const frame = document.createElement('iframe');
      frame.srcdoc = '<p>inside</p>';
      const loaded = new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
      document.body.append(frame);
      await loaded;
      const text = frame.contentDocument.body.textContent;
      frame.remove();
      return text;`);
    assert.equal(framed, 'inside');
    const blankByLink = `
      const a = document.createElement('a');
      a.href = 'about:blank';
      a.textContent = 'blank';
      a.style = 'display: block; font-size: 40px';
      document.body.prepend(a);
      return a;`;
    for (const [how, leave] of [
      ['a script', async () => session.execute(`location.href = 'about:blank';`)],
      ['a link', async () => {
        const link = await session.execute(blankByLink);
        await session.request('POST', `/element/${Object.values(link)[0]}/click`, {});
      }],
    ]) {
      await session.execute(`window.__left = true;`);
      await leave();
      // The window shows the application again, and the bridge answers.
      await waitFor(`the application after leaving by ${how}`, async () =>
        (await session.url()) === `${ORIGIN}/` && (await session.execute('return window.__left ?? null')) === null);
      await appReady(session);
      assert.deepEqual(await session.invoke('plugin:app|version'), { ok: true, value: '2.6.1' }, how);
    }
  });

  it('drops the subscriptions of a document when a new one loads', async () => {
    await listenInPage(session, 'old-document');
    await session.navigate(`${ORIGIN}/other/page`);
    await appReady(session);
    await listenInPage(session, 'new-document');
    // In the order they were sent: had the old subscription survived, its event would come first.
    for (const event of ['old-document', 'new-document']) {
      assert.deepEqual(await session.invoke('plugin:event|emit', { event, payload: event }), { ok: true, value: null });
    }
    await waitFor("the new document's event", async () => (await eventsOf(session, 'new-document')).length === 1);
    assert.deepEqual(await eventsOf(session, 'old-document'), []);
  });

  it('loads a page afresh on going back, so that it subscribes again', async () => {
    await session.navigate(`${ORIGIN}/`);
    await appReady(session);
    await listenInPage(session, 'before-back');
    await session.execute(`window.__marker = 'from the first visit';`);
    await session.navigate(`${ORIGIN}/elsewhere`);
    await appReady(session);
    await session.request('POST', '/back', {});
    await waitFor('the first page again', async () => (await session.url()) === `${ORIGIN}/`);
    await appReady(session);
    // A page kept in the back/forward cache would still hold its marker and its stale subscription.
    assert.equal(await session.execute('return window.__marker ?? null'), null);
    await listenInPage(session, 'before-back');
    await session.invoke('plugin:event|emit', { event: 'before-back', payload: 1 });
    await waitFor('the event after going back', async () => (await eventsOf(session, 'before-back')).length === 1);
  });

  it('shows its title, untitled at start, in the window system', async () => {
    const pid = await waitFor('the program started by the driver', () => driver.programPid());
    const windows = await waitFor('its window', async () => {
      const found = await windowsOf(pid);
      return found.length ? found : null;
    });
    assert.deepEqual(windows.map((w) => w.title), ['Velmora - Untitled']);
  });

  it('never answers a call before the events queued ahead of its reply', async () => {
    await listenInPage(session, 'ahead');
    const late = await session.execute(`
      const post = (m) => window.webkit.messageHandlers.velmora.postMessage(m);
      const late = [];
      for (let i = 0; i < 200; i++) {
        await post({ cmd: 'plugin:event|emit', args: { event: 'ahead', payload: i } });
        if (!window.__e2eEvents.some(([e, p]) => e === 'ahead' && p === i)) late.push(i);
      }
      return late;`);
    assert.deepEqual(late, [], 'events that came after the reply of their own emit');
  });

  it('delivers events emitted on a back-end thread to the page, in order', async () => {
    await listenInPage(session, 'e2e-sequence');
    const count = 2000;
    const reply = await session.invoke('plugin:automation|emit_from_thread', { event: 'e2e-sequence', count });
    assert.equal(reply.ok, true, JSON.stringify(reply));
    const seen = await waitFor('every event', async () => {
      const all = await eventsOf(session, 'e2e-sequence');
      return all.length >= count ? all : null;
    });
    assert.equal(seen.length, count);
    seen.forEach((payload, i) => assert.equal(payload.seq, i));
  });

  it('delivers an event that the page emits to its listeners, also after in-page navigation', async () => {
    await listenInPage(session, 'page-said');
    // Moving within the page is no new document: the subscriptions stay.
    await session.execute(`history.pushState({}, '', '/layout/view'); location.hash = 'top';`);
    const reply = await session.invoke('plugin:event|emit', { event: 'page-said', payload: { hello: 'world' } });
    assert.deepEqual(reply, { ok: true, value: null });
    const seen = await waitFor('the event', async () => {
      const all = await eventsOf(session, 'page-said');
      return all.length ? all : null;
    });
    assert.deepEqual(seen, [{ hello: 'world' }]);
    assert.equal(await session.url(), `${ORIGIN}/layout/view#top`);
    await session.navigate(`${ORIGIN}/`);
    await appReady(session);
  });

  it('answers 1,000 sequential bridge calls (benchmark)', async () => {
    // Five rounds of 1,000 calls, one after the other as the catalogue loads at start.
    const rounds = await session.execute(`
      const post = (m) => window.webkit.messageHandlers.velmora.postMessage(m);
      await post({ cmd: 'plugin:app|version', args: {} });
      const rounds = [];
      for (let round = 0; round < 5; round++) {
        const start = performance.now();
        for (let i = 0; i < 1000; i++) {
          const r = await post({ cmd: 'plugin:app|version', args: {} });
          if (r.value !== '2.6.1') throw new Error('wrong answer');
        }
        rounds.push((performance.now() - start) / 1000);
      }
      return rounds;`);
    rounds.sort((a, b) => a - b);
    bench.bridge_round_trip_ms_per_call_best = rounds[0];
    bench.bridge_round_trip_ms_per_call_median = rounds[2];
  });

  // Late in the suite: the native dialogs stay open over the window until the restart below.
  it("answers the page's alert at once and its confirm with a promise", async () => {
    const result = await session.execute(`
      const shown = alert('Saved');
      const asked = confirm('Delete?');
      return { shown: shown === undefined, asked: asked instanceof Promise };`);
    assert.deepEqual(result, { shown: true, asked: true });
  });

  it('keeps localStorage across a restart', async () => {
    const value = `kept-${Date.now()}`;
    await session.execute(`localStorage.setItem('velmora-e2e', arguments[0]);`, [value]);
    await storedOnDisk(value);
    await session.close();
    session = undefined;
    const started = performance.now();
    session = await driver.newSession();
    await appReady(session);
    bench.restart_to_page_loaded_ms = performance.now() - started;
    assert.equal(await session.execute(`return localStorage.getItem('velmora-e2e');`), value);
  });
});

// Started as a user starts it: no driver and no automation.
// With no driver there is no ready signal to read: the window's pixels are, and a machine busy with
// other suites can take most of a minute to draw them.
describe('the program on its own', { timeout: 240000 }, () => {
  it('starts, shows the page, loads it again after a web process crash and exits with 0 when its window is closed', async (t) => {
    // How long each step took, for a run that comes near the waits' limits on a busy machine.
    const start = performance.now();
    const step = (what) => t.diagnostic(`${what} after ${Math.round(performance.now() - start)} ms`);
    const env = { ...process.env };
    delete env.VELMORA_AUTOMATION;
    const child = spawn(binary, [], { env, stdio: ['ignore', 'ignore', 'inherit'] });
    const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
    try {
      const [window] = await waitFor('its window', async () => {
        const found = await windowsOf(child.pid);
        return found.length ? found : null;
      }, { timeoutMs: 60000 });
      step('its window');
      assert.equal(window.title, 'Velmora - Untitled');
      const drawn = (what) => waitFor(what, async () => {
        const { code, stdout } = await x11(['colours', window.id]);
        return code === 0 && Number(stdout) > 1; // an empty view is one colour; the page's text makes more
      }, { timeoutMs: 60000, intervalMs: 100 });
      await drawn('the page drawn in the window');
      step('the page drawn');

      // A web process that dies is replaced by loading the page again, which starts a new one.
      const webProcesses = () => childPids(child.pid).filter((pid) => executableOf(pid)?.endsWith('/WebKitWebProcess'));
      const [first] = await waitFor('the web process', async () => (webProcesses().length ? webProcesses() : null));
      process.kill(first, 'SIGKILL');
      await waitFor('a new web process', async () => webProcesses().some((pid) => pid !== first), { timeoutMs: 60000 });
      step('a new web process');
      await drawn('the page drawn again');
      step('the page drawn again');
      assert.equal((await x11(['close', window.id])).code, 0);
      const result = await Promise.race([exited, delay(60000).then(() => 'still running')]);
      assert.deepEqual(result, { code: 0, signal: null });
    } finally {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    }
  });
});
