// End to end: tracks chosen in the plan by a Shift-drag box, deleted with the Delete key, and
// brought back all at once by a single undo, by the user's own pointer and keys.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { clickAfterHover, drag, keys, pointer, press, viewAtRest } from './input.mjs';
import { newProject, readProjectAgain, startApp, stopApp, valueOf as answer } from './page.mjs';
import { waitFor, x11 } from './webdriver.mjs';

const ZOOM = 100;
const CONTROL = '\uE009';
const DELETE = '\uE017';

const trackIds = (session) =>
  session.read('return Object.keys(window.__velmoraMirror().infra.tracks.entities).map(Number).sort((a, b) => a - b);');

/** Screen pixels of a plan point (mm) with the plan camera over the origin. */
const screenOf = (canvas, point) => ({
  x: Math.round(canvas.x + canvas.width / 2 + point.x * 0.01 * ZOOM),
  y: Math.round(canvas.y + canvas.height / 2 - point.y * 0.01 * ZOOM),
});

describe('selecting tracks in the view', { timeout: 300000 }, () => {
  let app;

  before(async () => {
    app = await startApp();
    assert.equal((await x11(['park'])).code, 0);
    await waitFor('the catalogue', () => app.session.read('return window.__velmoraMirror().infra.definitions ? true : null;'), { timeoutMs: 60000 });
  });

  after(async () => {
    await stopApp(app);
  });

  it('box-selects three tracks, deletes them with one key and brings all three back with one undo', async () => {
    const { session } = app;
    await newProject(session);
    await answer(session, 'set_camera_state', { cameraState: { is_3d: false, position: [0, 0, 20], target: [0, 0, 0], zoom: ZOOM } });
    await readProjectAgain(session);
    await waitFor('the plan view', () => session.read("return window.__velmoraScene?.().includes('camera-plan') || null;"));

    // Three straights in a row and a fourth well above them that the box leaves out.
    const row = [];
    for (const x of [-300, -100, 100]) {
      row.push(await answer(session, 'add_track_instance', { vendor: 'Generic', reference: '002', position: [x, 0], rotation: 0 }));
    }
    const apart = await answer(session, 'add_track_instance', { vendor: 'Generic', reference: '002', position: [-100, 250], rotation: 0 });
    const all = [...row, apart].sort((a, b) => a - b);
    await waitFor('four tracks drawn', async () => ((await trackIds(session)).length === 4 ? true : null));
    await waitFor('the tracks in the scene', () => session.read(`return window.__velmoraScene?.().includes('track-${apart}') || null;`));

    const canvas = await viewAtRest(session);
    const from = screenOf(canvas, { x: -380, y: -120 });
    const to = screenOf(canvas, { x: 380, y: 120 });
    let counted = null;
    await drag(session, from, [{ x: (from.x + to.x) >> 1, y: (from.y + to.y) >> 1 }, to], {
      stepMs: 0,
      shift: true,
      beforeRelease: async () => {
        // The badge follows the box a frame behind the pointer: read until it counts the whole box.
        counted = await waitFor('the box counting three tracks', () =>
          session.read(`const badge = document.querySelector('[data-testid="selection-box-count"]');
                        return document.querySelector('[data-testid="selection-box"]') && /^3 /.test(badge?.textContent ?? '') ? badge.textContent : null;`),
        ).catch(async (error) => {
          throw new Error(`${error.message}: ${await session.read('return document.querySelector(\'[data-testid="selection-box-count"]\')?.textContent ?? null;')}`);
        });
      },
    });
    assert.match(counted, /^3 /);
    assert.equal(await session.read('return document.querySelector(\'[data-testid="selection-box"]\');'), null, 'the box is gone on release');

    await keys(session, press(DELETE));
    await session.request('DELETE', '/actions');
    await waitFor('the three boxed tracks deleted', async () => {
      const ids = await trackIds(session);
      return ids.length === 1 ? ids : null;
    });
    assert.deepEqual(await trackIds(session), [apart]);

    await keys(session, [{ type: 'keyDown', value: CONTROL }, ...press('z'), { type: 'keyUp', value: CONTROL }]);
    await session.request('DELETE', '/actions');
    const back = await waitFor('all three back after one undo', async () => {
      const ids = await trackIds(session);
      return ids.length === 4 ? ids : null;
    });
    assert.deepEqual(back, all);
    const connections = await session.read('return window.__velmoraMirror().infra.connections;');
    assert.equal(connections.length, 0, 'laid apart by the bridge, they were never joined');
  });
  it('hovers a rail the pointer passes beside, within 10 pixels, in a plan too far out to touch it', async () => {
    const { session } = app;
    const far = 20;
    await newProject(session);
    await answer(session, 'set_camera_state', { cameraState: { is_3d: false, position: [0, 0, 20], target: [0, 0, 0], zoom: far } });
    await readProjectAgain(session);
    await waitFor('the plan view', () => session.read("return window.__velmoraScene?.().includes('camera-plan') || null;"));
    const id = await answer(session, 'add_track_instance', { vendor: 'Generic', reference: '002', position: [0, 0], rotation: 0 });
    await waitFor('the track in the scene', () => session.read(`return window.__velmoraScene?.().includes('track-${id}') || null;`));
    // The middle of the straight, from its two ports.
    const middle = await session.read(`const m = window.__velmoraMirror().infra;
      const d = m.definitions[String(m.tracks.entities[arguments[0]].definition)];
      const [a, b] = d.ports.map((p) => m.ports[String(p)].position);
      return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };`, [id]);
    const canvas = await viewAtRest(session);
    const at = {
      x: Math.round(canvas.x + canvas.width / 2 + middle.x * 0.01 * far),
      y: Math.round(canvas.y + canvas.height / 2 - middle.y * 0.01 * far),
    };
    const cursor = () => session.read('return document.body.style.cursor;');
    const hoverAt = async (dy) => {
      await pointer(session, [{ type: 'pointerMove', origin: 'viewport', x: at.x + 3, y: at.y - dy, duration: 0 }, { type: 'pointerMove', origin: 'viewport', x: at.x, y: at.y - dy, duration: 0 }]);
    };
    await hoverAt(8);
    await waitFor('the rail 8 px away hovered', async () => ((await cursor()) === 'pointer' ? true : null));
    await hoverAt(14);
    await waitFor('nothing hovered 14 px away', async () => ((await cursor()) === 'default' ? true : null));
  });
  it('boxes the tracks it encloses over scenery, else the enclosed objects', async () => {
    const { session } = app;
    await newProject(session);
    await answer(session, 'set_camera_state', { cameraState: { is_3d: false, position: [0, 0, 20], target: [0, 0, 0], zoom: ZOOM } });
    await readProjectAgain(session);
    await waitFor('the plan view', () => session.read("return window.__velmoraScene?.().includes('camera-plan') || null;"));
    const track = await answer(session, 'add_track_instance', { vendor: 'Generic', reference: '002', position: [-300, 0], rotation: 0 });
    const house = { type: 'House', width: 60, depth: 40, floors: 1, floor_height: 30, roof: 'Gable', roof_pitch: 35, wall_color: '#d8c8a8', roof_color: '#8b3a2b' };
    const houses = [];
    for (const x of [100, 250]) houses.push(await answer(session, 'create_scenery_object', { kind: house, position: [x, 150], rotation: 0, altitude: 0 }));
    await waitFor('the track and the houses in the scene', () =>
      session.read(`const names = window.__velmoraScene?.() ?? []; return names.includes('track-${track}') && names.includes('scenery-${houses[1]}') || null;`),
    );
    const hint = () => session.read('return document.querySelector(\'[data-testid="interaction-hint"]\')?.textContent ?? "";');
    // Through the view's own camera each time: a selection opens the properties panel, which
    // narrows the view and moves its middle.
    const screen = (p) =>
      session.execute(
        `const { camera, gl } = window.__velmoraView();
         camera.updateMatrixWorld();
         const e = camera.projectionMatrix.clone().multiply(camera.matrixWorldInverse).elements;
         const [x, y] = [arguments[0].x * 0.01, arguments[0].y * 0.01];
         const w = e[3] * x + e[7] * y + e[15];
         const r = gl.domElement.getBoundingClientRect();
         return { x: Math.round(r.left + ((e[0] * x + e[4] * y + e[12]) / w + 1) / 2 * r.width),
                  y: Math.round(r.top + (1 - (e[1] * x + e[5] * y + e[13]) / w) / 2 * r.height) };`,
        [p],
      );
    /** A Shift-drag from one plan point to another, released once the badge says `expected`. */
    const shiftDrag = async (a, b, expected) => {
      await viewAtRest(session);
      const from = await screen(a);
      const to = await screen(b);
      let said = null;
      await drag(session, from, [{ x: (from.x + to.x) >> 1, y: (from.y + to.y) >> 1 }, to], {
        stepMs: 0,
        shift: true,
        beforeRelease: async () => {
          said = await waitFor(`the box counting ${expected}`, async () => {
            const text = await session.read('return document.querySelector(\'[data-testid="selection-box-count"]\')?.textContent || null;');
            return text && expected.test(text) ? text : null;
          }).catch(async (error) => {
            const rect = await session.execute('const r = window.__velmoraView().gl.domElement.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];');
            throw new Error(`${error.message}: ${await session.read('return document.querySelector(\'[data-testid="selection-box-count"]\')?.textContent;')} ${JSON.stringify([from, to, rect, await screen({ x: 100, y: 150 })])}`);
          });
        },
      });
      return said;
    };

    // Over the track and the houses: the track alone.
    assert.match(await shiftDrag({ x: -380, y: -80 }, { x: 380, y: 230 }, /^1 track/), /^1 track/);
    await waitFor('the track selected', async () => (/^1 track selected/.test(await hint()) ? true : null));
    // The track's inspector opens beside the view and narrows it: the next box waits for the view at rest.
    await waitFor('the inspector beside the view', () => session.read('return document.querySelector(\'[data-testid="properties-panel"]\') ? true : null;'));
    // Over the houses alone, the track still selected: the houses.
    assert.match(await shiftDrag({ x: 40, y: 90 }, { x: 320, y: 230 }, /^2 objects/), /^2 objects/);
    await waitFor('the two houses selected', async () => (/^2 objects selected/.test(await hint()) ? true : null));

    // A click 6 mm (6 px) below the first house, on the bare ground: that house alone.
    await viewAtRest(session);
    await clickAfterHover(session, await screen({ x: 100, y: 124 }));
    await waitFor('the house beside the click selected', async () => (/^1 object selected/.test(await hint()) ? true : null));
  });
});
