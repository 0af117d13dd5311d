// Memory released between projects: the real program under Xvfb opens a large generated layout,
// then a small one (18 tracks), and prints the web process's memory after each against the plain
// three.js page of the same scene, and against the small layout opened in a program of its own.
// Run by `make bench-ui-switch` (BENCH_UI_SWITCH_TRACKS, 2,000 tracks unless given); a benchmark,
// not a test: nothing fails on a figure.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { stopApp } from '../../tests/e2e/page.mjs';
import { generatedLayouts, openLayout, serveBench, settledPss, startedProgram, webProcessPss, withPlainPage } from './benchWindow.mjs';

const LARGE = Number(process.env.BENCH_UI_SWITCH_TRACKS ?? 2000);
const SMALL = 18;
// The page's collector runs on its own time: the memory is read once it has had a while.
const SETTLE_MS = 15000;

async function settled(pid) {
  await delay(SETTLE_MS);
  return settledPss(pid);
}

// What the renderer holds (geometries and textures it uploaded) and the objects in the scene: what
// a closed project left behind shows there first.
const heldInPage = (session) =>
  session.execute(`
    const { gl, scene } = window.__velmoraView();
    let objects = 0;
    scene.traverse(() => { objects += 1; });
    return { geometries: gl.info.memory.geometries, textures: gl.info.memory.textures, programs: gl.info.programs?.length ?? 0, objects };`);

/** Starts the program, opens each layout in turn, and reads the memory once each is drawn. */
async function inProgram(layouts) {
  const { app, session, pid, size } = await startedProgram();
  try {
    const figures = [{ tracks: 0, memory: await settled(pid) }];
    let largest = 0;
    for (const layout of layouts) {
      const opened = await openLayout(session, layout.path, layout.tracks, { exact: layout.tracks < largest });
      largest = Math.max(largest, layout.tracks);
      const drawn = webProcessPss(pid);
      const memory = await settled(pid);
      figures.push({ tracks: layout.tracks, openMs: opened.ms, drawn, memory, held: await heldInPage(session) });
    }
    return { size, figures };
  } finally {
    await stopApp(app);
  }
}

const plainMemory = (server, tracks, size) => withPlainPage(server, tracks, size, (_, pid) => settled(pid));

const dir = mkdtempSync(join(tmpdir(), 'velmora-bench-switch-'));
const server = await serveBench();
try {
  const [large, small] = generatedLayouts(dir, [LARGE, SMALL]);
  const switched = await inProgram([large, small]);
  const alone = await inProgram([small]);
  const plainLarge = await plainMemory(server, large.tracks, switched.size);
  const plainSmall = await plainMemory(server, small.tracks, switched.size);
  const mb = (bytes) => (bytes / 1048576).toFixed(0);
  const x = (a, b) => (a / b).toFixed(2);
  const [empty, afterLarge, afterSmall] = switched.figures;
  const smallAlone = alone.figures[1];
  console.log(JSON.stringify({ switched, alone, plainLarge, plainSmall }));
  console.log('');
  console.log('web process PSS MB (x the plain page of the same layout)');
  console.log(`the empty page: ${mb(empty.memory)}`);
  console.log(`${large.tracks} tracks opened (${(afterLarge.openMs / 1000).toFixed(1)} s): ${mb(afterLarge.memory)} / ${mb(plainLarge)} -> ${x(afterLarge.memory, plainLarge)}`);
  console.log(`then ${small.tracks} tracks opened: ${mb(afterSmall.memory)} / ${mb(plainSmall)} -> ${x(afterSmall.memory, plainSmall)}`);
  console.log(`${small.tracks} tracks opened in a program of its own: ${mb(smallAlone.memory)} / ${mb(plainSmall)} -> ${x(smallAlone.memory, plainSmall)}`);
  const held = (f) => `${f.held.geometries} geometries, ${f.held.textures} textures, ${f.held.objects} objects in the scene`;
  console.log(`the renderer holds: ${large.tracks} tracks: ${held(afterLarge)}; then ${small.tracks}: ${held(afterSmall)}; ${small.tracks} alone: ${held(smallAlone)}`);
  console.log(`left of the large project: ${mb(afterSmall.memory - smallAlone.memory)} MB, ${(((afterSmall.memory - smallAlone.memory) / (afterLarge.memory - smallAlone.memory)) * 100).toFixed(0)} % of what it added`);
} finally {
  server.close();
  rmSync(dir, { recursive: true, force: true });
}
