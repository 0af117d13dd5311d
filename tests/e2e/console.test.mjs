// The terminal console of the real program, started the way a user starts it from a terminal:
// a pseudo-terminal (made by script(1)) is its standard input and output.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { after, before, describe, it } from 'node:test';

import { binary, childPids, ownDataDirectories, waitFor } from './webdriver.mjs';

describe('terminal console', { timeout: 120000 }, () => {
  let terminal;
  let dirs;
  let screen = '';

  before(async () => {
    assert.ok(binary, 'VELMORA_BINARY names the program under test');
    dirs = ownDataDirectories();
    // A dumb terminal keeps the console on plain lines, so the screen holds no editing codes.
    terminal = spawn('script', ['-qfe', '-c', 'exec "$VELMORA_BINARY"', '/dev/null'], {
      env: { ...dirs.env, TERM: 'dumb' },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    terminal.stdout.on('data', (chunk) => {
      screen += chunk.toString('utf8');
    });
    await waitFor('the console prompt', () => screen.includes('> '), { timeoutMs: 60000 });
  });

  after(async () => {
    if (terminal && terminal.exitCode === null) {
      const ended = once(terminal, 'exit');
      for (const pid of childPids(terminal.pid)) process.kill(pid, 'SIGTERM');
      await ended;
    }
    dirs?.remove();
  });

  // Types a line and answers what the console wrote since, once the text expected is there and
  // the prompt after it: the answer is whole, and its prompt cannot arrive late, in front of the
  // next line's answer (the terminal ends its lines with a carriage return and a line feed).
  async function typed(line, wanted) {
    const from = screen.length;
    const since = () => screen.slice(from).replaceAll('\r\n', '\n');
    const answered = () => {
      const text = since();
      const at = text.indexOf(wanted);
      return at >= 0 && (wanted.endsWith('> ') || text.slice(at + wanted.length).includes('> '));
    };
    terminal.stdin.write(`${line}\n`);
    await waitFor(`"${wanted}" and the prompt after "${line}"`, answered, { timeoutMs: 30000 });
    return since();
  }

  it('answers help with the commands in their columns', async () => {
    const reply = await typed('help', 'A <loco> or <train> is a name or a DCC address. A <block> name may have spaces.\n');
    assert.match(reply, /\nAvailable commands:\n {2}open <file\.vlm> {21}open a project, as File > Open does\n/);
    assert.match(reply, /\n {2}get sensor <wio:n:p\|rbus:m:i\|s88:m:p\|rs:m:i> {2}on\|off\n/);
  });

  it('lists the blocks of the open project and keeps the line in its history', async () => {
    const listed = await typed('blocks', 'Blocks status:\n');
    assert.match(listed, /\nBlocks status:\n/);
    const history = await typed('history', '1: blocks\n');
    assert.match(history, /\nCommand history:\n {4}1: blocks\n/);
  });

  it('answers the modes, switches one on the main thread, and answers a wrong line with its usage', async () => {
    assert.match(await typed('get mode', 'simulation edit\n'), /\nsimulation edit\n/);
    // The console reads from the start; the bridge to the window exists once the window is set up.
    await waitFor('the application set up', async () => {
      const reply = await typed('mode manual', '\n> ');
      if (reply.includes('the app is not started yet')) return false;
      assert.match(reply, /\nsimulation manual\n/);
      return true;
    }, { timeoutMs: 60000, intervalMs: 200 });
    assert.match(await typed('speed 3', 'usage: speed <loco> <mm/s>\n'), /\nusage: speed <loco> <mm\/s>\n/);
  });
});
