// End to end: a flexible track edited in the view by pointer. Its path is opened from the track
// inspector, a handle dragged to bend it, its end dragged onto the free port of a straight (and
// joined there), one undo per drag; then its radius typed in the inspector and put back with
// Escape. The layout itself is set up with commands; everything the test is about is done on the
// page's own elements.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { click, clickAfterHover, drag as dragAlong, keys, press, stepsBetween, viewAtRest } from './input.mjs';
import { appForSuite, newProject, readProjectAgain, valueOf } from './page.mjs';
import { waitFor, x11 } from './webdriver.mjs';

const SHOTS = process.env.VELMORA_E2E_SHOTS ?? join(process.cwd(), 'build', 'e2e-screenshots');
const ZOOM = 80;
const CONTROL = '\uE009';
const ESCAPE = '\uE00C';

const mirror = (session) => session.execute('return window.__velmoraMirror();');

async function planOverOrigin(session) {
  await valueOf(session, 'set_camera_state', { cameraState: { is_3d: false, position: [0, 0, 20], target: [0, 0, 0], zoom: ZOOM } });
  await readProjectAgain(session);
  await waitFor('the plan view', () => session.execute("return window.__velmoraScene?.().includes('camera-plan') || null;"));
}

/** Where a named object of the view is on the screen, once it is drawn and the view at rest. */
async function onScreen(session, name) {
  await viewAtRest(session);
  return waitFor(`${name} in the view`, () =>
    session.execute(
      `const view = window.__velmoraView?.();
       const object = view?.scene.getObjectByName(arguments[0]);
       if (!object) return null;
       const p = object.getWorldPosition(object.position.clone()).project(view.camera);
       const r = view.gl.domElement.getBoundingClientRect();
       return { x: Math.round(r.left + ((p.x + 1) / 2) * r.width), y: Math.round(r.top + ((1 - p.y) / 2) * r.height) };`,
      [name],
    ),
  );
}

/** A plan point (mm) on the screen, with the view at rest. */
async function planPoint(session, point) {
  await viewAtRest(session);
  return session.execute(
    `const view = window.__velmoraView();
     const p = view.camera.position.clone().set(arguments[0] * 0.01, arguments[1] * 0.01, 0).project(view.camera);
     const r = view.gl.domElement.getBoundingClientRect();
     return { x: Math.round(r.left + ((p.x + 1) / 2) * r.width), y: Math.round(r.top + ((1 - p.y) / 2) * r.height) };`,
    [point.x, point.y],
  );
}

/** A press on `from`, a drag in small steps to `to`, and the release there. */
const drag = (session, from, to) => dragAlong(session, from, stepsBetween(from, to, 8), { stepMs: 40 });

const clickOn = clickAfterHover;

const nodesOf = async (session, id) => (await mirror(session)).infra.tracks.entities[id]?.flexible_data?.path ?? [];
const joined = (m, a, b) => (m.infra.connections ?? []).some(([p, q]) => (p.track === a && q.track === b) || (p.track === b && q.track === a));

describe('editing a flexible track in the view', { timeout: 300000 }, () => {
  const app = appForSuite();

  it('bends it by a handle, drops its end on a free port, and undoes one drag at a time', async () => {
    const { session } = app;
    await newProject(session);
    await waitFor('the catalogue', async () => ((await mirror(session)).infra.definitions ? true : null), { timeoutMs: 60000 });
    await planOverOrigin(session);
    assert.equal((await x11(['park'])).code, 0);

    // A straight from (-450, 100) to (-350, 100) and, below it, a flexible track laid straight from (-450, -50).
    const straight = await valueOf(session, 'add_track_instance', { vendor: 'Generic', reference: '002', position: [-450, 100], rotation: 0 });
    const flex = await valueOf(session, 'add_track_instance', { vendor: 'Fleischmann', reference: '22200', position: [-450, -50], rotation: 0 });
    const laid = await waitFor('the flexible track in the mirror', async () => {
      const nodes = await nodesOf(session, flex);
      return nodes.length >= 2 ? nodes : null;
    });
    const length = laid[laid.length - 1].position.x - laid[0].position.x;
    assert.ok(length > 300, `a long flexible track: ${length}`);
    mkdirSync(SHOTS, { recursive: true });

    // Selected by a click on it, then its path opened from its inspector.
    await clickOn(session, await planPoint(session, { x: -450 + length / 2, y: -50 }));
    await click(session, '[data-testid="flex-edit-path"]');
    await waitFor('the editor', () => session.execute("return window.__velmoraScene?.().includes('flex-editor') || null;"));

    // The first end dragged near the straight's free end at (-350, 100): it snaps there and joins
    // (the track laid at its full length can only bend once it is shorter).
    const last = laid.length - 1;
    const start = await onScreen(session, 'flex-node-0');
    await drag(session, start, await planPoint(session, { x: -338, y: 108 }));
    const snapped = await waitFor('the end joined to the straight', async () => {
      const m = await mirror(session);
      const nodes = m.infra.tracks.entities[flex]?.flexible_data?.path ?? [];
      return joined(m, flex, straight) ? nodes : null;
    });
    assert.ok(Math.abs(snapped[0].position.x - 100) < 0.01 && Math.abs(snapped[0].position.y - 150) < 0.01, JSON.stringify(snapped[0]));

    // Then the far end's handle pulled up: the track bends, the end stays put.
    const handle = await onScreen(session, `flex-handle-${last}-left`);
    await drag(session, handle, { x: handle.x - 20, y: handle.y - 70 });
    const bent = await waitFor('the track bent by its handle', async () => {
      const nodes = await nodesOf(session, flex);
      const h = nodes[last]?.left_handle;
      return h && h.y > 30 ? nodes : null;
    });
    assert.deepEqual(bent[last].position, snapped[last].position);
    await waitFor('the radius label', () => session.execute('return document.querySelector(\'[data-testid="flex-radius-label"]\')?.textContent || null;'));
    writeFileSync(join(SHOTS, 'flex-editor-bent.png'), await session.screenshot());

    // One undo per drag: first the handle's bend, then the end drag with its link.
    const undo = async () => {
      await keys(session, [{ type: 'keyDown', value: CONTROL }, ...press('z'), { type: 'keyUp', value: CONTROL }]);
      await session.request('DELETE', '/actions');
    };
    await undo();
    await waitFor('the bend undone, the end still joined', async () => {
      const m = await mirror(session);
      const nodes = m.infra.tracks.entities[flex]?.flexible_data?.path ?? [];
      return joined(m, flex, straight) && Math.abs(nodes[last]?.left_handle?.y - snapped[last].left_handle.y) < 0.01 ? true : null;
    });
    await undo();
    await waitFor('the end back where it was, unjoined', async () => {
      const m = await mirror(session);
      const nodes = m.infra.tracks.entities[flex]?.flexible_data?.path ?? [];
      return !joined(m, flex, straight) && Math.abs(nodes[0]?.position.x - laid[0].position.x) < 0.01 ? true : null;
    });
  });

  it('bends it to a radius typed in the inspector, and Escape puts it back', async () => {
    const { session } = app;
    const m = await mirror(session);
    const flex = Number(Object.values(m.infra.tracks.entities).find((t) => t.flexible_data)?.id);
    const before = await nodesOf(session, flex);
    const input = '[data-flex-radius-panel] [data-flex-radius-input]';
    await click(session, input);
    await waitFor('the suggested radii', () => session.execute('return document.querySelector(\'[data-testid="flex-radius-presets"]\') ? true : null;'));
    await keys(session, press('6', '0', '0'));
    await session.request('DELETE', '/actions');
    await waitFor('bent to 600 mm', async () => {
      const nodes = await nodesOf(session, flex);
      return nodes.length > 2 ? nodes : null;
    });
    await waitFor('the label reads the radius', () =>
      session.execute('return /^R 600/.test(document.querySelector(\'[data-testid="flex-radius-label"]\')?.textContent ?? "") || null;'),
    );
    writeFileSync(join(SHOTS, 'flex-inspector-radius.png'), await session.screenshot());
    await keys(session, press(ESCAPE));
    await session.request('DELETE', '/actions');
    await waitFor('the shape from before the edit', async () => {
      const nodes = await nodesOf(session, flex);
      return nodes.length === before.length && Math.abs(nodes[0].position.x - before[0].position.x) < 0.01 ? true : null;
    });

    // Editing finished, a suggested radius starts it again and bends the track at once.
    await click(session, '[data-testid="flex-edit-path"]');
    await waitFor('the editor closed', () => session.execute("return window.__velmoraScene?.().includes('flex-editor') ? null : true;"));
    await click(session, '[data-testid="flex-suggested-radii"] button');
    await waitFor('bent to the suggested radius', async () => ((await nodesOf(session, flex)).length > 2 ? true : null));
    assert.equal(await session.execute("return window.__velmoraScene?.().includes('flex-editor');"), true);
  });

  it('shows the markers, the label and the shape section in both themes and both languages', async () => {
    const { session } = app;
    const shoot = async (name) => {
      await waitFor('the editor', () => session.execute("return window.__velmoraScene?.().includes('flex-editor') || null;"));
      await viewAtRest(session);
      writeFileSync(join(SHOTS, `flex-${name}.png`), await session.screenshot());
    };
    await shoot('dark-en');
    await click(session, '.header-icon-btn[aria-label="Light Mode"]');
    await shoot('light-en');
    await session.navigate('velmora://localhost/?lng=fr');
    await waitFor('the page again', () => session.execute("return document.documentElement.hasAttribute('data-velmora-ready') || null;"));
    await planOverOrigin(session);
    const m = await mirror(session);
    const flex = Object.values(m.infra.tracks.entities).find((t) => t.flexible_data);
    // The middle of its first segment, where the track is drawn.
    const [a, b] = flex.flexible_data.path;
    const mid = (k) => (a.position[k] + 3 * (a.right_handle ?? a.position)[k] + 3 * (b.left_handle ?? b.position)[k] + b.position[k]) / 8;
    await clickOn(session, await planPoint(session, { x: flex.position.x + mid('x'), y: flex.position.y + mid('y') }));
    await click(session, '[data-testid="flex-edit-path"]');
    await shoot('light-fr');
    await click(session, '.header-icon-btn[aria-label="Mode Sombre"]');
    await shoot('dark-fr');
    await session.execute("localStorage.removeItem('i18nextLng');");
  });
});
