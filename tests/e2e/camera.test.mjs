// End-to-end: the camera of the layout view as a newcomer meets it. An example without a saved
// camera opens with its whole layout in sight, whatever its scale; a notch of the wheel zooms by
// a visible step; a piece laid past the view's edge brings the view to it.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { viewAtRest } from './input.mjs';
import { appForSuite, valueOf } from './page.mjs';
import { waitFor } from './webdriver.mjs';

// Where the ends of the given tracks (all when none is named) fall on the view, in device
// coordinates: -1 to 1 across and up the canvas.
const PROJECTED = `
  const view = window.__velmoraView();
  const camera = view.camera;
  camera.updateMatrixWorld();
  const wanted = arguments[0];
  const tracks = Object.values(window.__velmoraMirror().infra.tracks.entities)
    .filter((t) => wanted.length === 0 || wanted.includes(t.id));
  const at = camera.position.clone();
  return tracks.map((t) => {
    const p = at.clone().set(t.position.x * 0.01, t.position.y * 0.01, 0).project(camera);
    return [p.x, p.y];
  });`;

// The camera once it has stopped moving: the view at rest (a camera still gliding asks for frames).
async function cameraAtRest(session) {
  await viewAtRest(session);
  return session.execute('const c = window.__velmoraView().camera; return [...c.position.toArray(), c.zoom];');
}

const inSight = (points) => points.every(([x, y]) => Math.abs(x) <= 1 && Math.abs(y) <= 1);

describe('the camera of the layout view', { timeout: 240000 }, () => {
  const app = appForSuite();
  const value = (cmd, args) => valueOf(app.session, cmd, args);

  for (const name of ['1-oval/Z-maerklin', '2-station/HO-maerklin-c']) {
    it(`opens the example ${name}, which has no saved camera, with its whole layout in sight`, async () => {
      await value('open_example', { name });
      await waitFor('the tracks in the mirror', () => app.session.read('return Object.keys(window.__velmoraMirror().infra.tracks.entities ?? {}).length > 0 || null;'));
      // The view fits itself once the tracks are drawn: the layout comes in sight and stays.
      let points = [];
      await waitFor('the whole layout in sight', async () => {
        points = await app.session.execute(PROJECTED, [[]]);
        return points.length > 0 && inSight(points) ? true : null;
      }, { timeoutMs: 20000 });
      await cameraAtRest(app.session);
      points = await app.session.execute(PROJECTED, [[]]);
      assert.ok(inSight(points), `every track in the view: ${JSON.stringify(points)}`);
      // Not a speck either: the layout spans a good part of the view.
      const xs = points.map(([x]) => x);
      assert.ok(Math.max(...xs) - Math.min(...xs) > 0.8, `the layout spans ${Math.max(...xs) - Math.min(...xs)} of 2 across`);
    });
  }

  it('zooms by about a tenth per notch of the wheel', async () => {
    const distance = () => app.session.execute('const c = window.__velmoraView().camera; return c.position.distanceTo(window.__velmoraView().scene.getObjectByName("fit-group").position);');
    await cameraAtRest(app.session);
    const view = await viewAtRest(app.session);
    const [x, y] = [Math.round(view.x + view.width / 2), Math.round(view.y + view.height / 2)];
    const before = await distance();
    await app.session.request('POST', '/actions', { actions: [{ type: 'wheel', id: 'wheel', actions: [{ type: 'scroll', x, y, deltaX: 0, deltaY: -100 }] }] });
    await app.session.request('DELETE', '/actions');
    const after = await waitFor('the view zoomed', async () => {
      const now = await distance();
      return Math.abs(now - before) > 1e-6 ? now : null;
    });
    // Rolled towards the user, the wheel zooms out: either way a notch is one step.
    const step = Math.max(before / after, after / before);
    assert.ok(step > 1.07 && step < 1.15, `a notch zooms by ${step}`);
  });

  it('follows a piece laid past the edge of the view', async () => {
    await cameraAtRest(app.session);
    const far = await app.session.execute(`
      const camera = window.__velmoraView().camera;
      // A point of the ground well right of the view.
      const p = camera.position.clone().set(1.6, 0, 0.5).unproject(camera);
      const dir = p.sub(camera.position).normalize();
      const t = -camera.position.z / dir.z;
      const q = camera.position.clone().add(dir.multiplyScalar(t));
      return [Math.round(q.x * 100), Math.round(q.y * 100)];`);
    const id = await value('add_track_instance', { vendor: 'Generic', reference: '002', position: far, rotation: 0 });
    await waitFor('the piece in the mirror', () => app.session.read('return window.__velmoraMirror().infra.tracks.entities[arguments[0]] ? true : null;', [String(id)]));
    await cameraAtRest(app.session);
    const [point] = await app.session.execute(PROJECTED, [[id]]);
    assert.ok(inSight([point]), `the laid piece in the view: ${JSON.stringify(point)}`);
  });
});
