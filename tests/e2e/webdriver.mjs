// A small W3C WebDriver client over HTTP for WebKitWebDriver, and the harness that starts the
// driver on a free loopback port. The driver starts the real binary for each session.
import { execFile, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, realpathSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createServer } from 'node:net';
import { setTimeout as delay } from 'node:timers/promises';

export const binary = process.env.VELMORA_BINARY;
// The helper that looks at windows through the window system (tools/x11_window).
export const x11Window = process.env.VELMORA_X11_WINDOW;

/** The processes that `pid` started and that still run. */
export function childPids(pid) {
  const pids = [];
  try {
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      const text = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim();
      if (text) pids.push(...text.split(' ').map(Number));
    }
  } catch {
    // the process has ended
  }
  return pids;
}

/** The program file of a running process, or null once it has ended. */
export function executableOf(pid) {
  try {
    return readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return null;
  }
}

/**
 * The running programs (`binary`) whose environment names `dataHome` as their data directory:
 * a driver that died leaves the program it started to the system, where its own children no
 * longer lead to it.
 */
export function programsUsing(dataHome) {
  if (!dataHome || !binary) return [];
  const program = realpathSync(binary);
  const marker = `\0XDG_DATA_HOME=${dataHome}\0`;
  return readdirSync('/proc').filter((entry) => /^\d+$/.test(entry)).map(Number).filter((pid) => {
    if (executableOf(pid) !== program) return false;
    try {
      return `\0${readFileSync(`/proc/${pid}/environ`, 'latin1')}`.includes(marker);
    } catch {
      return false;
    }
  });
}

/** Runs the window helper; resolves {code, stdout}. */
export function x11(args) {
  return new Promise((resolve) => {
    execFile(x11Window, args, { timeout: 10000 }, (error, stdout) =>
      resolve({ code: error ? (error.code ?? 1) : 0, stdout }));
  });
}

/** The viewable top-level windows of a process as {id, title}, through the window system. */
export async function windowsOf(pid) {
  const { code, stdout } = await x11(['find', String(pid)]);
  if (code !== 0) return [];
  return stdout.trim().split('\n').map((line) => {
    const space = line.indexOf(' ');
    return { id: line.slice(0, space), title: line.slice(space + 1) };
  });
}

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/**
 * Waits for a condition with a deadline instead of sleeping a fixed time. A check the page cannot
 * answer yet (a script error in the page, or a document unloaded under it) counts as not met; at
 * the deadline the wait fails naming that error.
 */
export async function waitFor(what, check, { timeoutMs = 20000, intervalMs = 20 } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    let unanswered = null;
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      if (!notAnsweredYet(error)) throw error;
      unanswered = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${unanswered ? `: ${unanswered.message}` : ''}`, { cause: unanswered ?? undefined });
    }
    await delay(intervalMs);
  }
}

/**
 * A check the page could not answer yet: its script failed, or the document it ran in was
 * unloaded under it by a navigation the test itself started (the next document answers).
 */
function notAnsweredYet(error) {
  return isScriptError(error) || (error?.webdriver?.error === 'no such frame' && /unload/i.test(error.webdriver.message ?? ''));
}

/** A script that failed in the page (as opposed to a driver or session that failed). */
export function isScriptError(error) {
  return error?.webdriver?.error === 'javascript error';
}

/** The error of a request that got no answer, naming the request (an abort alone says nothing). */
export function requestFailure(method, path, timeoutMs, cause) {
  const what = cause?.name === 'TimeoutError' ? `no answer within ${timeoutMs} ms` : String(cause?.message || cause);
  return new Error(`${method} ${path}: ${what}`, { cause });
}

/**
 * Data and cache directories of a suite's own: the programs of suites running side by side
 * otherwise share their web storage, and each start writes the detected language there.
 */
export function ownDataDirectories() {
  const home = mkdtempSync(join(tmpdir(), 'velmora-e2e-home-'));
  mkdirSync(join(home, 'data'));
  mkdirSync(join(home, 'cache'));
  return {
    home,
    env: { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache') },
    // The web engine's processes outlive the program and may still be writing there (its shader
    // cache): a directory that stays not empty is left to the run's own temporary directory
    // (TMPDIR under `make e2e`), which goes at the end of the run.
    remove: () => {
      try {
        rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 50 });
      } catch (error) {
        if (error.code !== 'ENOTEMPTY') throw error;
        console.log(`left ${home} behind: ${error.message}`);
      }
    },
  };
}

/** The first entry called `name` below `root`, only of that `kind` ('file' or 'directory') when given; or null. */
export function findEntry(root, name, kind) {
  for (const entry of readdirSync(root, { withFileTypes: true, recursive: true })) {
    if (entry.name !== name) continue;
    if ((kind === 'file' && !entry.isFile()) || (kind === 'directory' && !entry.isDirectory())) continue;
    return join(entry.parentPath ?? entry.path, entry.name);
  }
  return null;
}

export class Driver {
  constructor(process, base, dataHome = null) {
    this.process = process;
    this.base = base;
    this.dataHome = dataHome;
    // A new session includes starting the program.
    this.timeouts = { newSessionMs: 60000, requestMs: 30000 };
  }

  /** `env` is the environment the driver and the programs it starts get. */
  static async start(env = process.env) {
    // The port is free when chosen but may be taken before the driver binds it (other test
    // runs share the machine): a driver that exits before it answers is started again.
    for (let attempt = 1; ; attempt++) {
      const port = await freePort();
      const child = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'inherit'] });
      const driver = new Driver(child, `http://127.0.0.1:${port}`, env.XDG_DATA_HOME ?? null);
      let failure;
      child.once('error', (error) => (failure = error));
      const ready = await waitFor('WebKitWebDriver', async () => {
        if (failure || driver.exited()) return 'gone';
        try {
          const res = await fetch(`${driver.base}/status`, { signal: AbortSignal.timeout(2000) });
          return res.ok ? 'ready' : false;
        } catch {
          return false;
        }
      }).catch(async (error) => {
        await driver.stop();
        throw error;
      });
      if (ready === 'ready') return driver;
      if (failure) throw failure;
      if (attempt === 3) throw new Error(`WebKitWebDriver ended at start (${child.exitCode ?? child.signalCode})`);
    }
  }

  exited() {
    return this.process.exitCode !== null || this.process.signalCode !== null;
  }

  /** The process id of the program that the driver started for the session, or null. */
  programPid() {
    const program = realpathSync(binary);
    return childPids(this.process.pid).find((pid) => executableOf(pid) === program) ?? null;
  }

  async request(method, path, body) {
    // A driver or browser that stops answering fails the test instead of hanging it.
    const timeoutMs = method === 'POST' && path === '/session' ? this.timeouts.newSessionMs : this.timeouts.requestMs;
    let res;
    let json;
    try {
      res = await fetch(`${this.base}${path}`, {
        method,
        headers: body === undefined ? {} : { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(timeoutMs),
      });
      json = await res.json();
    } catch (cause) {
      throw requestFailure(method, path, timeoutMs, cause);
    }
    if (!res.ok) {
      const error = new Error(`${method} ${path}: ${res.status} ${json.value?.error}: ${json.value?.message}`);
      error.webdriver = json.value;
      throw error;
    }
    return json.value;
  }

  async newSession(args = ['--automation']) {
    const value = await this.request('POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } },
      },
    });
    return new Session(this, value.sessionId);
  }

  async stop() {
    // A program whose session broke outlives its driver and keeps the suite's output open, and
    // so does one whose driver died first (a driver that crashed on a busy machine).
    const programs = new Set(this.process.pid === undefined ? [] : childPids(this.process.pid));
    // A driver that ended on a signal has a null exit code: waiting for its exit would hang.
    if (!this.exited() && this.process.pid !== undefined) {
      const exited = new Promise((resolve) => this.process.once('exit', resolve));
      this.process.kill('SIGTERM');
      await exited;
    }
    for (const pid of programsUsing(this.dataHome)) programs.add(pid);
    for (const pid of programs) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // already gone
      }
    }
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  request(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  navigate(url) {
    return this.request('POST', '/url', { url });
  }

  url() {
    return this.request('GET', '/url');
  }

  /** Runs a function body in the page; a returned promise is awaited. */
  execute(script, args = []) {
    return this.request('POST', '/execute/sync', { script, args });
  }

  /**
   * Runs a script that only reads the page, again while the page cannot answer it yet (a script
   * error: what it reads is not defined yet, or the page is between two documents) until the
   * deadline, then fails with the last error. A busy machine makes those moments long.
   */
  async read(script, args = [], { timeoutMs = 20000, intervalMs = 50 } = {}) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      try {
        return await this.execute(script, args);
      } catch (error) {
        if (!isScriptError(error) || Date.now() > deadline) throw error;
      }
      await delay(intervalMs);
    }
  }

  /** Calls `bridge.invoke` in the page and returns {ok, value|error}. */
  invoke(cmd, args = {}) {
    return this.execute(
      `const [cmd, args] = arguments;
       return window.webkit.messageHandlers.velmora.postMessage({ cmd, args });`,
      [cmd, args],
    );
  }

  /** The page as drawn, a PNG. */
  async screenshot() {
    return Buffer.from(await this.request('GET', '/screenshot'), 'base64');
  }

  async close() {
    await this.request('DELETE', '');
  }
}
