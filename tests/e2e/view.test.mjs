// End-to-end tests of the layout view in the real engine (WebGL 2 on the software renderer):
// a loaded example shows its tracks, and the frame rate of a large layout (benchmark).
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { viewAtRest } from './input.mjs';
import { newProject, readProjectAgain, startApp, stopApp, valueOf as answer } from './page.mjs';
import { waitFor } from './webdriver.mjs';

const SHOTS = process.env.VELMORA_E2E_SHOTS ?? join(process.cwd(), 'build', 'e2e-screenshots');
const bench = {};

const sceneNames = (session) => session.read('return window.__velmoraScene ? window.__velmoraScene() : null;');

// A camera over the middle of the layout, read again by the view on "project-loaded".
async function lookAt(session, is3d) {
  // Only the positions: with thousands of tracks drawn a frame at a time on a busy machine, the
  // whole mirror takes the driver longer to hand over than it waits for an answer.
  const positions = await session.read(
    'return Object.values(window.__velmoraMirror().infra.tracks.entities).map((t) => [t.position.x, t.position.y]);',
  );
  const xs = positions.map(([x]) => x * 0.01);
  const ys = positions.map(([, y]) => y * 0.01);
  const cx = (Math.min(...xs) + Math.max(...xs)) / 2;
  const cy = (Math.min(...ys) + Math.max(...ys)) / 2;
  const span = Math.max(4, Math.max(...xs) - Math.min(...xs), Math.max(...ys) - Math.min(...ys));
  const cameraState = is3d
    ? { is_3d: true, position: [cx, cy - span * 3, span * 2.5], target: [cx, cy, 0], zoom: 1 }
    : { is_3d: false, position: [cx, cy, 20], target: [cx, cy, 0], zoom: 1000 / span };
  await answer(session, 'set_camera_state', { cameraState });
  await readProjectAgain(session);
  const camera = is3d ? 'camera-3d' : 'camera-plan';
  await waitFor(`the ${camera}`, () => session.read('return window.__velmoraCamera?.().name === arguments[0] || null;', [camera]), { timeoutMs: 60000 });
}

async function framesPerSecond(session, seconds) {
  return session.execute(
    `return new Promise((resolve) => {
       let frames = 0;
       const start = performance.now();
       // The view draws only on a change: ask for a drawing on every frame so each one is timed.
       const step = (now) => {
         frames += 1;
         window.__velmoraRedraw();
         if (now - start < arguments[0] * 1000) requestAnimationFrame(step);
         else resolve(frames / ((now - start) / 1000));
       };
       window.__velmoraRedraw();
       requestAnimationFrame(step);
     });`,
    [seconds],
  );
}

describe('layout view', { timeout: 600000 }, () => {
  let own;
  let driver;
  let session;

  before(async () => {
    ({ own, driver, session } = await startApp());
    await waitFor('the view', async () => (await sceneNames(session)) !== null, { timeoutMs: 30000 });
  });

  after(async () => {
    await stopApp({ session, driver, own });
    for (const [name, value] of Object.entries(bench)) console.log(`BENCH ${name} ${value.toFixed(2)}`);
  });

  it('shows every track of a loaded example with its rails and sleepers, in one batch', async () => {
    await answer(session, 'plugin:event|emit', { event: 'menu-open-example', payload: '1-oval/HO-maerklin-c' });
    const ids = await waitFor('the example in the mirror', async () => {
      const mirror = await session.read('return window.__velmoraMirror();');
      const list = Object.keys(mirror.infra.tracks.entities);
      return list.length > 0 && mirror.infra.definitions ? list : null;
    }, { timeoutMs: 60000 });
    const names = await waitFor('the tracks drawn', async () => {
      const all = await sceneNames(session);
      return ids.every((id) => all.includes(`track-${id}`)) ? all : null;
    }, { timeoutMs: 30000 });
    // The tracks are drawn in batches: one object per kind of part holds every track's.
    for (const part of ['track-rails', 'track-sleepers', 'track-block-bands', 'track-hitbox', 'ground', 'fit-group']) {
      assert.ok(names.includes(part), `the scene holds ${part}`);
    }
    assert.equal(names.filter((n) => n === 'track-rails').length, 1);

    mkdirSync(SHOTS, { recursive: true });
    await lookAt(session, true);
    await viewAtRest(session);
    writeFileSync(join(SHOTS, 'view-3d.png'), await session.screenshot());
    await lookAt(session, false);
    await viewAtRest(session);
    writeFileSync(join(SHOTS, 'view-plan.png'), await session.screenshot());
  });

  it('draws 2,000 placed tracks (benchmark: frames per second in the plan and 3D views)', async () => {
    await newProject(session);
    await waitFor('an empty layout', async () =>
      session.read('return Object.keys(window.__velmoraMirror().infra.tracks.entities).length === 0;'));
    // Sent in batches without waiting for each answer: the answers come back between frames, and
    // at a few frames a second one script call must still answer within the driver's timeout.
    let placed = 0;
    const placing = performance.now();
    for (let batch = 0; batch < 10; batch += 1) {
      const error = await session.execute(
        `const definitions = Object.values(window.__velmoraMirror().infra.definitions);
         const piece = definitions.find((d) => d.track_type === 'Fixed' && d.scale === 'HO' && d.paths.length === 1);
         const send = (cmd, args) => window.webkit.messageHandlers.velmora.postMessage({ cmd, args });
         const replies = [];
         for (let i = arguments[0]; i < arguments[0] + 200; i += 1) {
           const position = { x: (i % 50) * 300, y: Math.floor(i / 50) * 120 };
           replies.push(send('add_track_instance', { vendor: piece.vendor, reference: piece.reference, position, rotation: 0 }));
         }
         return Promise.all(replies).then((all) => all.find((reply) => !reply.ok)?.error ?? null);`,
        [batch * 200],
      );
      assert.equal(error, null);
      placed += 200;
    }
    assert.equal(placed, 2000);
    await waitFor('2,000 tracks drawn', async () => {
      const all = await sceneNames(session);
      return all.filter((n) => n.startsWith('track-') && /^track-\d+$/.test(n)).length === 2000;
    }, { timeoutMs: 240000 });
    bench.place_and_draw_2000_tracks_seconds = (performance.now() - placing) / 1000;
    await lookAt(session, false);
    await viewAtRest(session);
    bench.plan_view_2000_tracks_fps = await framesPerSecond(session, 3);
    await lookAt(session, true);
    await viewAtRest(session);
    bench.view_3d_2000_tracks_fps = await framesPerSecond(session, 3);
    writeFileSync(join(SHOTS, 'view-2000.png'), await session.screenshot());
    assert.ok(bench.plan_view_2000_tracks_fps > 0 && bench.view_3d_2000_tracks_fps > 0);
  });
});
