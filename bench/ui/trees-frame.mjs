// Trees at the cap: a forest of 20,000 trees (one instanced batch per crown shape) drawn in the
// real program under Xvfb's software renderer. Prints the mean and the worst frame while the
// camera goes round the forest, each frame drawn and waited for (a pixel read), best of three
// runs, against the 33 ms of a 30 frames-per-second view, and the same view without the trees.
// Run by `make bench-trees`; a benchmark, not a test: nothing fails on a figure.
import { startApp, stopApp, valueOf as answer } from '../../tests/e2e/page.mjs';
import { waitFor, x11 } from '../../tests/e2e/webdriver.mjs';

const GOAL_MS = 33;
const FRAMES = 60;

// The camera goes round the forest's middle; the frames are drawn a few at a time, so that slow
// frames never hold one request past the driver's limit.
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
  const instances = [];
  scene.traverse((o) => { if (o.isInstancedMesh && o.visible) instances.push(o.count); });
  if (window.__velmoraRedraw) window.__velmoraRedraw();
  return { times, calls, instances };`;

/** The worst and the mean frame of one turn of FRAMES frames, after three to warm up. */
async function turn(session, pose) {
  for (let from = 0; from < 3; ) from += (await session.execute(ORBIT, [from, 3, pose, 5000])).times.length;
  const times = [];
  let last = null;
  while (times.length < FRAMES) {
    last = await session.execute(ORBIT, [times.length, FRAMES, pose, 5000]);
    times.push(...last.times);
  }
  return { mean: times.reduce((a, b) => a + b, 0) / times.length, worst: Math.max(...times), calls: last.calls, instances: last.instances };
}

const app = await startApp();
const { session } = app;
try {
  await x11(['park']);
  await answer(session, 'new_project');
  // 25 m² at the highest density: the cap of 20,000 trees holds.
  const outline = [{ x: 0, y: 0 }, { x: 5000, y: 0 }, { x: 5000, y: 5000 }, { x: 0, y: 5000 }];
  const kind = { type: 'Forest', outline, density: 1000, variants: ['Conifer', 'Deciduous', 'Poplar', 'Bush'], min_height: 100, max_height: 200, seed: 7 };
  await answer(session, 'create_scenery_object', { kind, position: [-2500, -2500], rotation: 0, altitude: 0, onTerrain: false });
  await answer(session, 'set_camera_state', { cameraState: { is_3d: true, position: [0, -60, 40], target: [0, 0, 0], zoom: 1 } });
  await answer(session, 'plugin:event|emit', { event: 'project-loaded', payload: null });
  await waitFor('the trees drawn', () =>
    session.execute(`const v = window.__velmoraView?.(); if (!v) return null; let n = 0; v.scene.traverse((o) => { if (o.isInstancedMesh) n += o.count; }); return n >= 20000 || null;`),
  { timeoutMs: 60000, intervalMs: 200 });
  let best = null;
  for (let run = 0; run < 3; run += 1) {
    const measured = await turn(session, { x: 0, y: 0, r: 60, h: 40 });
    if (!best || measured.worst < best.worst) best = measured;
  }
  // The same view without the trees: what the rest of the scene costs on this machine.
  await session.execute('window.__velmoraView().scene.traverse((o) => { if (o.isInstancedMesh) o.visible = false; }); return true;');
  const bare = await turn(session, { x: 0, y: 0, r: 60, h: 40 });
  const trees = best.instances.reduce((a, b) => a + b, 0);
  console.log(`instances drawn in the last frame: ${best.instances.join(' + ')} = ${trees} (trunks and crowns, with those drawn only into the shadow map), draws/frame ${best.calls}`);
  console.log(`frame ms without the trees: mean ${bare.mean.toFixed(1)}, worst ${bare.worst.toFixed(1)}`);
  console.log(`frame ms: mean ${best.mean.toFixed(1)}, worst ${best.worst.toFixed(1)} / goal ${GOAL_MS} -> x ${(best.mean / GOAL_MS).toFixed(2)} mean, x ${(best.worst / GOAL_MS).toFixed(2)} worst`);
} finally {
  await stopApp(app);
}
