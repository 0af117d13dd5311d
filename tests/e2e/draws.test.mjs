// End to end: the view of a layout that holds every kind of drawn thing (tracks of every type,
// blocks and sensors, 300 trains on the network, 400 houses and every other scenery kind, a
// forest, a relief with a viaduct, a baseboard) draws at most 200 calls per frame, in 3D and in
// plan. A count, not a time: whatever draws per object again fails here.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { drawsByLayer, layerList } from './draws.mjs';
import { click } from './input.mjs';
import { startApp, stopApp, valueOf as answer } from './page.mjs';
import { waitFor } from './webdriver.mjs';

// Screenshots are kept beside the build, for a person to look at.
const SHOTS = process.env.VELMORA_E2E_SHOTS ?? join(process.cwd(), 'build', 'e2e-screenshots');
const LAYOUTS = process.env.VELMORA_BENCH_LAYOUTS ?? join(process.cwd(), 'build/release/velmora_bench_layouts');
const MAX_DRAWS = 200;
const LONG = { timeoutMs: 240000, intervalMs: 250 };

const names = (session) => session.read('return window.__velmoraScene ? window.__velmoraScene() : [];');

// Every scenery kind the layout lacks, off to the side of its tracks and houses.
const square = (x, y, w, h) => [{ x, y }, { x: x + w, y }, { x: x + w, y: y + h }, { x, y: y + h }];
const SCENERY = [
  ...['Conifer', 'Deciduous', 'Poplar', 'Bush'].map((variant, i) => ({
    kind: { type: 'Tree', variant, height: 150, color: '', seed: 11 + i },
    position: { x: 2000 + 150 * i, y: -700 },
  })),
  {
    kind: { type: 'Forest', outline: square(0, 0, 1500, 1000), density: 1000, variants: ['Conifer', 'Deciduous', 'Poplar', 'Bush'], min_height: 100, max_height: 200, seed: 7 },
    position: { x: 3000, y: -2000 },
  },
  { kind: { type: 'House', width: 120, depth: 100, floors: 4, floor_height: 34, roof: 'Hip', roof_pitch: 35, wall_color: '#d8c8a8', roof_color: '#5a5a62' }, position: { x: 2000, y: -1000 } },
  { kind: { type: 'House', width: 200, depth: 110, floors: 1, floor_height: 57, roof: 'Flat', roof_pitch: 0, wall_color: '', roof_color: '' }, position: { x: 2300, y: -1000 } },
  { kind: { type: 'Road', points: [{ x: 0, y: 0 }, { x: 800, y: 100 }, { x: 1600, y: 0 }], width: 69, color: '#4b4f55', smooth: true, center_line: 'Dashed', edge_lines: true }, position: { x: 2000, y: -1300 } },
  { kind: { type: 'Road', points: [{ x: 0, y: 0 }, { x: 900, y: 0 }], width: 40, color: '#9a7b55', smooth: false, center_line: 'Solid', edge_lines: false }, position: { x: 2000, y: -1450 } },
  ...['Wood', 'Picket', 'Wire', 'Wall', 'Hedge'].map((style, i) => ({
    kind: { type: 'Fence', points: [{ x: 0, y: 0 }, { x: 600, y: 0 }, { x: 600, y: 300 }], style, height: 14, post_spacing: 29 },
    position: { x: 5000 + 700 * i, y: -1000 },
  })),
  { kind: { type: 'River', points: [{ x: 0, y: 0 }, { x: 1000, y: 300 }, { x: 2000, y: 0 }], width: 138, depth: 17, color: '#3f7f9c', smooth: true }, position: { x: 5000, y: -1800 } },
  { kind: { type: 'Lake', outline: [{ x: 0, y: 0 }, { x: 500, y: 50 }, { x: 450, y: 400 }, { x: 50, y: 350 }], depth: 28.7, color: '#3f7f9c', smooth: true }, position: { x: 8000, y: -2000 } },
];

/** The frame's draws once the view is at rest: the same count and camera twice in a row. */
async function drawsAtRest(session) {
  let last = null;
  return waitFor('the view at rest', async () => {
    const draws = await drawsByLayer(session);
    const camera = await session.read('return window.__velmoraCamera?.() ?? null;');
    const now = JSON.stringify({ calls: draws.calls, camera });
    const same = now === last;
    last = now;
    return same ? draws : null;
  }, LONG);
}

describe('draws per frame of a full layout', { timeout: 900000 }, () => {
  let own;
  let driver;
  let session;
  let dir;

  before(async () => {
    ({ own, driver, session } = await startApp());
    dir = mkdtempSync(join(tmpdir(), 'velmora-draws-'));
    const [, path] = execFileSync(LAYOUTS, [dir, '100'], { encoding: 'utf8' }).trim().split(' ');
    // Opened as the menu's recent entry does; not waited for: the page answers once it has drawn.
    await session.execute(
      "window.webkit.messageHandlers.velmora.postMessage({ cmd: 'plugin:event|emit', args: { event: 'menu-open-path', payload: arguments[0] } }); return true;",
      [path],
    );
    // The page may be too busy drawing the layout to answer for a while.
    const busy = (promise) => promise.catch(() => null);
    await waitFor('the layout open', async () => ((await busy(answer(session, 'get_current_project_path'))) === path ? true : null), LONG);
    const drawnTracks = async () => [...new Set((await busy(names(session))) ?? [])].filter((n) => /^track-\d+$/.test(n)).length;
    const resting = () => busy(session.execute("return document.querySelector('.view-load-progress') === null;"));
    await waitFor('the layout drawn', async () => ((await drawnTracks()) >= 100 && (await resting())) || null, LONG);
    await answer(session, 'set_baseboard', { baseboard: { outline: [[-2000, -3000], [26000, -3000], [26000, 16000], [-2000, 16000]] } });
    const tracks = [
      // A flexible track, and a straight raised 15 real metres over the relief: a viaduct under it.
      await answer(session, 'add_track_instance', { vendor: 'Fleischmann', reference: '22200', position: [2000, -400], rotation: 0 }),
      await answer(session, 'add_track_instance', { vendor: 'Generic', reference: '002', position: [6000, 3000], rotation: 0, altitude: 173 }),
    ];
    const ids = [];
    for (const object of SCENERY) ids.push(await answer(session, 'create_scenery_object', { ...object, rotation: 0, altitude: 0, onTerrain: true }));
    await waitFor('everything drawn', async () => {
      const drawn = new Set((await busy(names(session))) ?? []);
      const count = [...drawn].filter((n) => /^track-\d+$/.test(n)).length;
      const all = (await resting()) && count >= 102 && tracks.every((t) => drawn.has(`track-${t}`)) && ids.every((id) => drawn.has(`scenery-${id}`)) && drawn.has('terrain-surface');
      return all || null;
    }, LONG);
    await waitFor('the viaduct', () => session.read("return (window.__velmoraStructures?.() ?? []).some((s) => s.kind === 'bridge') || null;"), LONG);
    const mirror = await session.read('const m = window.__velmoraMirror(); return { trains: Object.keys(m.trains?.entities ?? {}).length, houses: Object.values(m.scenery.objects.entities).filter((o) => o.kind.type === "House").length };');
    assert.ok(mirror.trains >= 300, `300 trains on the network: ${mirror.trains}`);
    assert.ok(mirror.houses >= 400, `400 houses: ${mirror.houses}`);
  });

  after(async () => {
    await stopApp({ session, driver, own });
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  for (const view of [
    { name: 'in 3D', button: 'toggle-3d', camera: 'camera-3d', shot: '3d' },
    { name: 'in plan', button: 'toggle-2d', camera: 'camera-plan', shot: 'plan' },
  ]) {
    it(`draws it all in at most ${MAX_DRAWS} calls per frame ${view.name}`, async (t) => {
      await click(session, `[data-testid="${view.button}"]`);
      await waitFor(`the camera ${view.name}`, () => session.read(`return window.__velmoraCamera?.().name === '${view.camera}' || null;`));
      await click(session, '[data-testid="fit-to-contents"]');
      const { calls, layers } = await drawsAtRest(session);
      mkdirSync(SHOTS, { recursive: true });
      writeFileSync(join(SHOTS, `draws-full-layout-${view.shot}.png`), await session.screenshot());
      t.diagnostic(`${calls} draws per frame ${view.name}: ${layerList(layers)}`);
      assert.ok(calls <= MAX_DRAWS, `${calls} draws per frame ${view.name}: ${layerList(layers)}`);
    });
  }
});
