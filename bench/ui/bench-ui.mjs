// The window at the size of real layouts: opens generated layouts of 100, 1,000 and 5,000 tracks
// in the real program under Xvfb and prints, as ratios, the draws per frame, the frame time while
// orbiting (against the page's empty scene and a plain three.js page of the same scene: as many
// tracks, and the layout's houses and vehicles as simple instanced boxes), the time
// from open to drawn (against the back end's own load of the file), an undo as the user does it
// (against the bare command), and the web process's memory (against the plain page) with its
// growth over 10 refetches. Run by `make bench-ui`; a benchmark, not a test: nothing fails on a
// figure.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { drawsByLayer, layerList } from '../../tests/e2e/draws.mjs';
import { stopApp } from '../../tests/e2e/page.mjs';
import { waitFor, windowsOf, x11 } from '../../tests/e2e/webdriver.mjs';
import { LONG, generatedLayouts, openLayout, serveBench, settledPss, startedProgram, withPlainPage } from './benchWindow.mjs';

const SIZES = (process.env.BENCH_UI_TRACKS ?? '100,1000,5000').split(',').map(Number);
const GOAL_CALLS = 200;
const GOAL_FRAME_RATIO = 1.5;

// ---- in the page ---------------------------------------------------------------------------

// The camera goes round the layout's middle; each frame is drawn and waited for (a pixel read),
// so the time is the renderer's, the same code in the program and in the plain page. The frames
// are drawn a few at a time, so that a slow frame never holds one request past the driver's limit.
const ORBIT = `
  const [from, frames, pose, budgetMs] = arguments;
  const { gl, scene, camera } = window.__velmoraView();
  const context = gl.getContext();
  const pixel = new Uint8Array(4);
  const draw = (i) => {
    const angle = (i / frames) * Math.PI * 2;
    camera.position.set(pose.x + pose.r * Math.cos(angle), pose.y + pose.r * Math.sin(angle), pose.h);
    camera.up.set(0, 0, 1);
    camera.lookAt(pose.x, pose.y, 0);
    camera.updateMatrixWorld();
    const start = performance.now();
    gl.render(scene, camera);
    context.readPixels(0, 0, 1, 1, context.RGBA, context.UNSIGNED_BYTE, pixel);
    return performance.now() - start;
  };
  const times = [];
  const until = performance.now() + budgetMs;
  for (let i = from; i < frames && (times.length === 0 || performance.now() < until); i += 1) times.push(draw(i));
  const calls = gl.info.render.calls;
  if (window.__velmoraRedraw) window.__velmoraRedraw();
  return { times, calls };`;

const CHUNK_MS = 5000;

/** One turn of `frames` frames after three to warm up: the mean frame and the draws of the last. */
async function turn(session, pose, frames) {
  for (let from = 0; from < 3; ) from += (await session.execute(ORBIT, [from, 3, pose, CHUNK_MS])).times.length;
  let total = 0;
  let calls = 0;
  for (let from = 0; from < frames; ) {
    const { times, calls: last } = await session.execute(ORBIT, [from, frames, pose, CHUNK_MS]);
    total += times.reduce((a, b) => a + b, 0);
    from += times.length;
    calls = last;
  }
  return { ms: total / frames, calls };
}

// The best of three runs: the machine is shared, and a run slowed by others says nothing of the view.
async function orbit(session, pose, frames) {
  let best = null;
  for (let run = 0; run < 3; run += 1) {
    const measured = await turn(session, pose, frames);
    if (!best || measured.ms < best.ms) best = measured;
  }
  return best;
}

// Each layer of the scene hidden in turn: what the frame costs without it is what it costs.
const SHOW_LAYER = `
  const [name, shown] = arguments;
  const { scene } = window.__velmoraView();
  const fit = scene.getObjectByName('fit-group');
  for (const o of [...scene.children, ...(fit ? fit.children : [])]) if (o.name === name) o.visible = shown;
  return true;`;

/** The frame without each layer that draws, the biggest first, by a short turn each. */
async function layerProfile(session, pose, layers) {
  const names = [...new Set(Object.keys(layers).map((n) => n.replace(/ \(shadow\)$/, '')))].filter((n) => !/^(Mesh|Group)$/.test(n));
  const out = {};
  for (const name of names) {
    await session.execute(SHOW_LAYER, [name, false]);
    try {
      out[name] = (await turn(session, pose, 5)).ms;
    } finally {
      await session.execute(SHOW_LAYER, [name, true]);
    }
  }
  return out;
}

/** Where the camera goes round: the middle of the generated grid of tracks, far enough to see it all. */
function poseFor(tracks) {
  const columns = Math.min(tracks, 200);
  const rows = Math.ceil(tracks / 200);
  const x = ((columns - 1) * 1.23456) / 2;
  const y = ((rows - 1) * 0.98765) / 2;
  const span = Math.max(4, (columns - 1) * 1.23456, (rows - 1) * 0.98765);
  return { x, y, r: span * 2.2, h: span * 1.6 };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// ---- the program ---------------------------------------------------------------------------

async function drawnTracks(session) {
  return session.execute(`
    const names = window.__velmoraScene ? window.__velmoraScene() : [];
    let count = 0;
    for (const name of names) if (/^track-\\d+$/.test(name)) count += 1;
    return count;`);
}

const snapshotVersion = (session) => session.execute('return window.__velmoraMirror().snapshotVersion ?? 0;');

async function moveFirstTrack(session, step) {
  const track = await session.execute(`
    const tracks = Object.values(window.__velmoraMirror().infra.tracks.entities);
    return tracks.sort((a, b) => a.id - b.id)[0];`);
  const reply = await session.invoke('update_track_instance', {
    id: track.id,
    position: { x: track.position.x + 10 * step, y: track.position.y },
    rotation: track.rotation,
  });
  if (!reply.ok) throw new Error(`update_track_instance: ${JSON.stringify(reply.error)}`);
}

/** Ctrl+Z through the window system, as the keyboard types it: from the key to the view drawn again. */
async function userUndo(session, window) {
  const before = await snapshotVersion(session);
  await session.execute(
    `const [before] = arguments;
     window.__undo = { pressed: null, drawnAt: null };
     window.addEventListener('keydown', () => { window.__undo.pressed ??= performance.now(); }, { capture: true, once: true });
     const check = () => {
       const version = window.__velmoraMirror().snapshotVersion ?? 0;
       if (window.__undo.pressed !== null && version > before) requestAnimationFrame(() => { window.__undo.drawnAt = performance.now(); });
       else setTimeout(check, 5);
     };
     check();
     return true;`,
    [before],
  );
  const { code } = await x11(['keys', window, 'Control_L+z']);
  if (code !== 0) throw new Error('Ctrl+Z could not be typed');
  const undo = await waitFor('the undo drawn', async () => {
    const state = await session.execute('return window.__undo;').catch(() => null);
    return state?.drawnAt ? state : null;
  }, LONG);
  return undo.drawnAt - undo.pressed;
}

async function bareUndo(session) {
  return session.execute(`
    const start = performance.now();
    return window.webkit.messageHandlers.velmora.postMessage({ cmd: 'undo', args: {} }).then((reply) => {
      if (!reply.ok) throw new Error(JSON.stringify(reply.error));
      return performance.now() - start;
    });`);
}

async function refetches(session, count) {
  for (let i = 0; i < count; i += 1) {
    const before = await snapshotVersion(session);
    await session.invoke('plugin:event|emit', { event: 'project-loaded', payload: null });
    await waitFor('the refetch', async () => (await snapshotVersion(session)) > before, LONG);
  }
}

async function measureProgram(tracks, file) {
  const { app, session, pid, size } = await startedProgram();
  try {
    const window = await waitFor('its window', async () => (await windowsOf(pid))[0]?.id);
    const pose = poseFor(tracks);
    const empty = await orbit(session, pose, 20);
    const opened = await openLayout(session, file.path, tracks);
    await delay(1000);
    const frames = tracks >= 5000 ? 5 : 20;
    const drawn = await orbit(session, pose, frames);
    // The profile is a help to read the figures: a size it fails on is still measured.
    const { layers, without } = await drawsByLayer(session)
      .then(async ({ layers: drawnLayers }) => ({ layers: drawnLayers, without: await layerProfile(session, pose, drawnLayers) }))
      .catch((error) => ({ layers: { [`not read: ${String(error?.message ?? error).split('\n')[0]}`]: 0 }, without: {} }));
    const memoryOpened = await settledPss(pid);
    const user = [];
    const bare = [];
    for (let round = 0; round < 3; round += 1) {
      // Each undo starts on a page at rest, the move's events handled.
      await moveFirstTrack(session, round + 1);
      await delay(1000);
      user.push(await userUndo(session, window));
      await moveFirstTrack(session, round + 1);
      await delay(1000);
      bare.push(await bareUndo(session));
      await refetches(session, 1);
    }
    const memory = await settledPss(pid);
    await refetches(session, 10);
    const afterRefetches = await settledPss(pid);
    return {
      size,
      openMs: opened.ms,
      progressShown: opened.progressSeen,
      emptyMs: empty.ms,
      frameMs: drawn.ms,
      calls: drawn.calls,
      emptyCalls: empty.calls,
      layers,
      without,
      userUndoMs: median(user),
      bareUndoMs: median(bare),
      memoryOpened,
      memory,
      afterRefetches,
      drawnTracks: await drawnTracks(session),
    };
  } finally {
    await stopApp(app);
  }
}

// ---- the plain page ------------------------------------------------------------------------

async function measurePlain(server, tracks, size) {
  return withPlainPage(server, tracks, size, async (session, pid) => {
    const frames = tracks >= 5000 ? 5 : 20;
    const drawn = await orbit(session, poseFor(tracks), frames);
    const memory = await settledPss(pid);
    return { frameMs: drawn.ms, calls: drawn.calls, memory };
  });
}

// ---- the run -------------------------------------------------------------------------------

const dir = mkdtempSync(join(tmpdir(), 'velmora-bench-ui-'));
const server = await serveBench();
const rows = [];
try {
  const files = generatedLayouts(dir, SIZES);
  for (const file of files) {
    // A size the window cannot show within the limits is reported as such; the others still run.
    try {
      const program = await measureProgram(file.tracks, file);
      const plain = await measurePlain(server, file.tracks, program.size);
      const row = { tracks: file.tracks, loadMs: file.loadMs, ...program, plain };
      rows.push(row);
      console.log(JSON.stringify(row));
    } catch (error) {
      rows.push({ tracks: file.tracks, failed: String(error?.message ?? error).split('\n')[0] });
      console.log(`${file.tracks} tracks: not measured: ${rows[rows.length - 1].failed}`);
    }
  }
} finally {
  server.close();
  rmSync(dir, { recursive: true, force: true });
}

const mb = (bytes) => (bytes / 1048576).toFixed(0);
const x = (a, b) => (a / b).toFixed(2);
console.log('');
console.log(`goals: draws per frame at most ${GOAL_CALLS}; frame while orbiting at most ${GOAL_FRAME_RATIO} x the plain page's (x goal: 1 or less meets it)`);
console.log('tracks | draws/frame (plain) -> x goal | frame ms: view / empty / plain -> x empty, x plain -> x goal | open ms / load ms -> x | undo ms: user / bare -> x | PSS MB: opened, after the undos / plain -> x | after 10 more refetches MB -> growth | open progress');
for (const r of rows) {
  if (r.failed) {
    console.log(`${r.tracks} | not measured within the limits: ${r.failed}`);
    continue;
  }
  console.log(
    [
      r.tracks,
      `${r.calls} (${r.plain.calls}) -> ${x(r.calls, GOAL_CALLS)}`,
      `${r.frameMs.toFixed(1)} / ${r.emptyMs.toFixed(1)} / ${r.plain.frameMs.toFixed(1)} -> ${x(r.frameMs, r.emptyMs)}, ${x(r.frameMs, r.plain.frameMs)} -> ${x(r.frameMs, GOAL_FRAME_RATIO * r.plain.frameMs)}`,
      `${r.openMs.toFixed(0)} / ${r.loadMs.toFixed(1)} -> ${x(r.openMs, r.loadMs)}`,
      `${r.userUndoMs.toFixed(0)} / ${r.bareUndoMs.toFixed(1)} -> ${x(r.userUndoMs, r.bareUndoMs)}`,
      `${mb(r.memoryOpened)}, ${mb(r.memory)} / ${mb(r.plain.memory)} -> ${x(r.memoryOpened, r.plain.memory)}, ${x(r.memory, r.plain.memory)}`,
      `${mb(r.afterRefetches)} -> ${(((r.afterRefetches / r.memory) - 1) * 100).toFixed(1)} %`,
      r.progressShown ? 'progress shown' : 'no progress seen',
    ].join(' | '),
  );
}
console.log('');
console.log('where the frame goes: draws per layer, and the frame ms with each layer hidden');
for (const r of rows) {
  if (r.failed) continue;
  console.log(`${r.tracks} | draws: ${layerList(r.layers)}`);
  console.log(`${r.tracks} | frame ms ${r.frameMs.toFixed(1)}, without: ${Object.entries(r.without).map(([n, ms]) => `${n} ${ms.toFixed(1)}`).join(', ')}`);
}
const measured = rows.filter((r) => !r.failed);
const first = measured[0];
const last = measured[measured.length - 1];
if (measured.length > 1) console.log(`draws per frame at ${last.tracks} over ${first.tracks} tracks: ${x(last.calls, first.calls)}`);
