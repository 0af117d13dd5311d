// What the window's benchmarks share: the web process's memory, opening a generated layout as
// the menu does, and the plain three.js page of the same scene served on loopback.
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { basename, extname, join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { startApp, stopApp } from '../../tests/e2e/page.mjs';
import { Driver, Session, childPids, executableOf, ownDataDirectories, waitFor } from '../../tests/e2e/webdriver.mjs';

const ROOT = new URL('../..', import.meta.url).pathname;
const MINIBROWSER = process.env.VELMORA_MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const LAYOUTS = process.env.VELMORA_BENCH_LAYOUTS ?? join(ROOT, 'build/release/velmora_bench_layouts');
export const LONG = { timeoutMs: 600000, intervalMs: 200 };
// One orbit or one open is a single request that may run for minutes on a busy machine.
export const REQUEST_MS = 600000;

// ---- the processes -------------------------------------------------------------------------

function descendants(pid) {
  const all = [];
  for (const child of childPids(pid)) all.push(child, ...descendants(child));
  return all;
}

function pssKilobytes(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  return Number(/^Pss:\s+(\d+) kB/m.exec(text)?.[1] ?? NaN);
}

/** The PSS of the web process that holds the page: the largest one below `pid`. */
export function webProcessPss(pid) {
  const web = descendants(pid).filter((p) => basename(executableOf(p) ?? '') === 'WebKitWebProcess');
  const sizes = web.map((p) => {
    try {
      return pssKilobytes(p);
    } catch {
      return 0;
    }
  });
  return Math.max(0, ...sizes) * 1024;
}

export async function settledPss(pid) {
  await delay(3000);
  return webProcessPss(pid);
}

// ---- the program ---------------------------------------------------------------------------

/** The program started, its requests let run long, once its view shows: with its process and the view's size. */
export async function startedProgram() {
  const app = await startApp();
  try {
    const { session, driver } = app;
    driver.timeouts.requestMs = REQUEST_MS;
    await session.request('POST', '/timeouts', { script: REQUEST_MS });
    const pid = await waitFor('the program', () => driver.programPid());
    await waitFor('the view', () => session.execute('return window.__velmoraView ? true : null;'), LONG);
    const size = await session.execute(`const c = window.__velmoraView().gl.domElement; return { width: c.clientWidth, height: c.clientHeight };`);
    return { app, session, driver, pid, size };
  } catch (error) {
    await stopApp(app);
    throw error;
  }
}

/**
 * Opens the file as the menu's recent entry does, and times it until the view has drawn it: at
 * least `tracks` tracks, or exactly as many when `exact` (a smaller project after a larger one).
 */
export async function openLayout(session, path, tracks, { exact = false } = {}) {
  await session.execute(
    `const [path, tracks, exact] = arguments;
     window.__bench = { start: performance.now(), drawnAt: null, progressSeen: false };
     window.webkit.messageHandlers.velmora.postMessage({ cmd: 'plugin:event|emit', args: { event: 'menu-open-path', payload: path } });
     const count = () => {
       const names = window.__velmoraScene ? window.__velmoraScene() : [];
       let n = 0;
       for (const name of names) if (/^track-\\d+$/.test(name)) n += 1;
       return n;
     };
     const check = () => {
       const progress = document.querySelector('.view-load-progress');
       if (progress) window.__bench.progressSeen = true;
       const drawn = count();
       if (!progress && (exact ? drawn === tracks : drawn >= tracks)) requestAnimationFrame(() => { window.__bench.drawnAt = performance.now(); });
       else setTimeout(() => requestAnimationFrame(check), 20);
     };
     requestAnimationFrame(check);
     return true;`,
    [path, tracks, exact],
  );
  const bench = await waitFor('the layout drawn', async () => {
    const state = await session.execute('return window.__bench;').catch(() => null);
    return state?.drawnAt ? state : null;
  }, LONG);
  return { ms: bench.drawnAt - bench.start, progressSeen: bench.progressSeen };
}

/** Writes the generated layouts of these sizes into `dir`: their track count, file and the back end's own load. */
export function generatedLayouts(dir, sizes) {
  return execFileSync(LAYOUTS, [dir, ...sizes.map(String)], { encoding: 'utf8' })
    .trim()
    .split('\n')
    .map((line) => {
      const [tracks, path, loadMs] = line.split(' ');
      return { tracks: Number(tracks), path, loadMs: Number(loadMs) };
    });
}

// ---- the plain page ------------------------------------------------------------------------

export function serveBench() {
  const types = { '.html': 'text/html', '.js': 'text/javascript' };
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = url.pathname.startsWith('/three/')
      ? join(ROOT, 'ui/node_modules/three/build', basename(url.pathname))
      : join(ROOT, 'bench/ui', basename(url.pathname));
    if (!existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

/** Runs `measure(session, pid)` on the plain page of that many tracks, in a browser of its own. */
export async function withPlainPage(server, tracks, size, measure) {
  const own = ownDataDirectories();
  const driver = await Driver.start(own.env);
  driver.timeouts.requestMs = REQUEST_MS;
  let session;
  try {
    const value = await driver.request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] } } },
    });
    session = new Session(driver, value.sessionId);
    await session.request('POST', '/timeouts', { script: REQUEST_MS });
    const { port } = server.address();
    await session.navigate(`http://127.0.0.1:${port}/plain.html?tracks=${tracks}&width=${size.width}&height=${size.height}`);
    await waitFor('the plain page', async () => (await session.execute('return document.title;')) === 'ready', LONG);
    return await measure(session, driver.process.pid);
  } finally {
    if (session) await session.close().catch(() => {});
    await driver.stop();
    own.remove();
  }
}
