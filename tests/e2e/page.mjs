// What the suites do inside the page: wait for it, and listen to the back end's events there.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';

import { Driver, binary, ownDataDirectories, waitFor } from './webdriver.mjs';

// Captures every event batch the back end delivers, then hands it on to the page's bridge.
const CAPTURE_EVENTS = `
  if (!window.__e2eEvents) {
    window.__e2eEvents = [];
    const deliver = window.__velmoraEvents;
    window.__velmoraEvents = (batch) => {
      for (const entry of JSON.parse(batch)) window.__e2eEvents.push(entry);
      if (deliver) deliver(batch);
    };
  }`;

// A suite's program: the driver started on data directories of the suite's own (with `env` added
// to their variables; `own` gives those of an earlier start, for a program started again), one
// session, and the page waited for: its own ready signal, then what the suite's `ready` adds.
// The assistant's card, which a fresh profile's first project opens over the view, is closed
// first unless `introduction` keeps it. What was started before a failure is stopped again, so a
// suite that cannot start leaves nothing behind.
export async function startApp({ env = {}, ready = null, own = ownDataDirectories(), introduction = false } = {}) {
  assert.ok(binary, 'VELMORA_BINARY names the program under test');
  const app = { own };
  try {
    app.driver = await Driver.start({ ...app.own.env, ...env });
    app.session = await app.driver.newSession();
    await appReady(app.session);
    if (!introduction) await closeIntroduction(app.session);
    if (ready) await ready(app.session);
    return app;
  } catch (error) {
    await stopApp(app);
    throw error;
  }
}

// Closed as a user does, with Escape, once the assistant has introduced itself to the profile.
async function closeIntroduction(session) {
  await waitFor('the assistant introduced', () =>
    session.execute(`try { return JSON.parse(localStorage.getItem('velmora-assistant') ?? '{}').introduced === true || null; } catch { return null; }`),
  );
  const card = 'return document.querySelector(\'[data-testid="assistant-card"]:not(.closing)\') ? true : null;';
  if (!(await session.execute(card))) return;
  await session.request('POST', '/actions', {
    actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: '\uE00C' }, { type: 'keyUp', value: '\uE00C' }] }],
  });
  await session.request('DELETE', '/actions');
  await waitFor('the assistant closed', async () => ((await session.execute(card)) ? null : true));
}

export async function stopApp({ session, driver, own } = {}) {
  if (session) await session.close().catch(() => {});
  if (driver) await driver.stop();
  own?.remove();
}

// A describe block's program: started before its first test and stopped after its last. The
// returned object holds `session`, `driver` and `own` from the first test on, and with `scratch`
// a temporary directory `dir` of the suite's own, removed at the end.
export function appForSuite({ scratch = false, ...options } = {}) {
  const app = {};
  before(async () => {
    if (scratch) app.dir = mkdtempSync(join(tmpdir(), 'velmora-e2e-'));
    Object.assign(app, await startApp(options));
  });
  after(async () => {
    await stopApp(app);
    if (app.dir) rmSync(app.dir, { recursive: true, force: true });
  });
  return app;
}

// A command's answer, which must be a success.
export async function valueOf(session, cmd, args = {}) {
  const reply = await session.invoke(cmd, args);
  assert.equal(reply.ok, true, `${cmd}: ${JSON.stringify(reply)}`);
  return reply.value;
}

// What the page shows of a project is read whole only once its refetch has filled the mirror:
// until then it still shows the previous one, and what a test does there may be undone when the
// new one lands. Both helpers below wait for the page's count of projects read to move on.
const PROJECT_SHOWN = `return document.documentElement.getAttribute('data-velmora-project');`;

async function untilProjectShown(session, before) {
  await waitFor('the project shown', async () => {
    const now = await session.execute(PROJECT_SHOWN);
    return now !== null && now !== before ? true : null;
  });
}

// A new project, once the page shows it.
export async function newProject(session) {
  const before = await session.execute(PROJECT_SHOWN);
  await valueOf(session, 'new_project');
  await untilProjectShown(session, before);
}

// The open project read again by the page as if it had just been opened (with the camera saved
// in it), once the page shows it.
export async function readProjectAgain(session) {
  const before = await session.execute(PROJECT_SHOWN);
  await valueOf(session, 'plugin:event|emit', { event: 'project-loaded', payload: null });
  await untilProjectShown(session, before);
}

// A command's error, which must be a refusal.
export async function refusalOf(session, cmd, args = {}) {
  const reply = await session.invoke(cmd, args);
  assert.equal(reply.ok, false, `${cmd}: ${JSON.stringify(reply)}`);
  return reply.error;
}

// The page's own ready signal: the bridge connected, the mirror's look in place and the mirror
// filled by its first refetch. Every suite waits for it before it touches the page, after a start
// and after a reload alike.
export async function appReady(session, { timeoutMs = 60000 } = {}) {
  return waitFor(
    'the page to be ready',
    () => session.execute(`return document.documentElement.hasAttribute('data-velmora-ready') || null;`),
    { timeoutMs, intervalMs: 50 },
  );
}

export async function listenInPage(session, event) {
  await session.execute(CAPTURE_EVENTS);
  const reply = await session.invoke('plugin:event|listen', { event });
  assert.equal(reply.ok, true, JSON.stringify(reply));
  return reply.value;
}

// As JSON text, so that the members keep the order in which the back end wrote them.
export async function eventsOf(session, event) {
  const text = await session.execute(
    `return JSON.stringify(window.__e2eEvents.filter(([e]) => e === arguments[0]).map(([, p]) => p));`,
    [event],
  );
  return JSON.parse(text);
}

// The names of every captured event, in arrival order.
export async function eventNames(session) {
  return session.execute(`return window.__e2eEvents.map(([e]) => e);`);
}

/** The arguments of `create_locomotive` for a plain HO locomotive, with the given members replaced. */
export function locomotiveArgs(overrides = {}) {
  return {
    name: 'Ceres',
    address: 3,
    forwardDirection: true,
    scale: 'HO',
    speedSteps: 128,
    maxSpeed: 300,
    calibrationTable: [],
    functions: [],
    representation: { type: 'Glb', model: 'BB67000' },
    ...overrides,
  };
}
