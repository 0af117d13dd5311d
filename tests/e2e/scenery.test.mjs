// End-to-end tests of dressing a layout with scenery by pointer in the real engine: presets
// chosen in the sidebar's palette are placed with a click, a forest outlined point by point and
// a road drawn as a line; a house moved with the gizmo comes back with Undo. A track raised high
// over the relief stands on a viaduct, which the structure inspector turns into piers.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { click, clickAfterHover, drag, elementAtRest, keys, pointer, press, stepsBetween, typeInto, viewAtRest } from './input.mjs';
import { newProject, readProjectAgain, startApp, stopApp, valueOf as answer } from './page.mjs';
import { waitFor, x11 } from './webdriver.mjs';

const ZOOM = 100;
const SHOTS = process.env.VELMORA_E2E_SHOTS ?? join(process.cwd(), 'build', 'e2e-screenshots');
const CONTROL = '\uE009';
const ENTER = '\uE007';
const SHIFT = '\uE008';

const mirror = (session) => session.read('return window.__velmoraMirror();');
const objects = async (session) => Object.values((await mirror(session)).scenery.objects.entities);
const ofType = async (session, type) => (await objects(session)).filter((o) => o.kind.type === type);

/** The plan camera over the origin: one scene unit (100 mm) is ZOOM pixels. */
async function planOverOrigin(session) {
  await answer(session, 'set_camera_state', { cameraState: { is_3d: false, position: [0, 0, 20], target: [0, 0, 0], zoom: ZOOM } });
  await readProjectAgain(session);
}

const screenAt = (canvas, point) => ({
  x: Math.round(canvas.x + canvas.width / 2 + point.x * 0.01 * ZOOM),
  y: Math.round(canvas.y + canvas.height / 2 - point.y * 0.01 * ZOOM),
});

/** Moves the pointer to a plan point (mm), lets the view follow it, and clicks (twice for a double click). */
async function clickAt(session, canvas, point, { double = false } = {}) {
  const { x, y } = screenAt(canvas, point);
  await clickAfterHover(session, { x, y }, { double });
}

/** Presses at a plan point and drags by (dx, dy) pixels in small steps, as a hand does. */
async function dragFrom(session, canvas, point, offset, by) {
  const start = screenAt(canvas, point);
  const from = { x: start.x + offset.x, y: start.y + offset.y };
  await drag(session, from, stepsBetween(from, { x: from.x + by.x, y: from.y + by.y }, 10));
}

/** Where the 3D camera shows a point of the model (mm) on the page. */
function onScreen(session, p) {
  return session.execute(
    `const { camera } = window.__velmoraView(); const r = document.querySelector('[data-testid="track-canvas"] canvas').getBoundingClientRect();
     const v = camera.position.clone().set(arguments[0] * 0.01, arguments[1] * 0.01, arguments[2] * 0.01).project(camera);
     return { x: Math.round(r.left + ((v.x + 1) / 2) * r.width), y: Math.round(r.top + ((1 - v.y) / 2) * r.height) };`,
    [p.x, p.y, p.z ?? 0],
  );
}

async function choosePreset(session, id) {
  const selector = `[data-testid="scenery-preset-${id}"]`;
  // The sidebar scrolls an opened section into sight: click the tile once it stands still.
  await elementAtRest(session, selector);
  await click(session, selector);
  await waitFor(`${id} chosen`, () => session.execute('return document.querySelector(arguments[0])?.getAttribute("aria-pressed") === "true" || null;', [selector]));
}

describe('dressing the layout with scenery by pointer', { timeout: 300000 }, () => {
  let own;
  let driver;
  let session;

  before(async () => {
    ({ own, driver, session } = await startApp());
    // Off the windows, the display's own pointer cannot send the view moves of its own.
    assert.equal((await x11(['park'])).code, 0);
    await newProject(session);
    await planOverOrigin(session);
    await waitFor('the plan view', () => session.read("return window.__velmoraScene?.().includes('camera-plan') || null;"));
    await click(session, '[data-testid="edit-mode-button"]');
    await waitFor('the Edit mode', async () => (await answer(session, 'get_interaction_mode')) === 'Edit' || null);
    const title = '.sidebar-section__header[data-category="scenery"] .sidebar-section__title';
    const expanded = await waitFor('the scenery section', () => session.execute('return document.querySelector(arguments[0])?.getAttribute("aria-expanded") ?? null;', [title]));
    if (expanded !== 'true') await click(session, title);
    await waitFor('the scenery palette', () => session.execute('return !!document.querySelector("[data-testid=scenery-palette]") || null;'));
  });

  after(async () => {
    await stopApp({ session, driver, own });
  });

  it('places a house with a click on the ground', async () => {
    await choosePreset(session, 'house_small');
    await clickAt(session, await viewAtRest(session), { x: 0, y: 0 });
    const [house] = await waitFor('the house', async () => ((await ofType(session, 'House')).length === 1 ? ofType(session, 'House') : null));
    assert.ok(Math.hypot(house.position.x, house.position.y) < 3, `placed at ${JSON.stringify(house.position)}`);
    assert.equal(house.on_terrain, true, 'on the ground level it stands on the relief');
    assert.equal(house.kind.width, 103.4, 'sized for HO');
  });

  it('outlines a forest point by point and finishes it with Enter', async () => {
    await choosePreset(session, 'forest');
    for (const point of [{ x: -500, y: 100 }, { x: -250, y: 100 }, { x: -250, y: 300 }]) await clickAt(session, await viewAtRest(session), point);
    await keys(session, press(ENTER));
    const [forest] = await waitFor('the forest', async () => ((await ofType(session, 'Forest')).length === 1 ? ofType(session, 'Forest') : null));
    assert.equal(forest.kind.outline.length, 3);
    assert.ok(Math.abs(forest.position.x + 500) < 3 && Math.abs(forest.position.y - 100) < 3, `first point at ${JSON.stringify(forest.position)}`);
  });

  it('draws a road with the line tool and finishes it with a double click', async () => {
    await choosePreset(session, 'road_asphalt');
    await clickAt(session, await viewAtRest(session), { x: 100, y: -250 });
    await clickAt(session, await viewAtRest(session), { x: 400, y: -250 }, { double: true });
    const [road] = await waitFor('the road', async () => ((await ofType(session, 'Road')).length === 1 ? ofType(session, 'Road') : null));
    assert.equal(road.kind.points.length, 2, 'the double click adds no third point');
    assert.ok(Math.abs(road.kind.points[1].x - 300) < 3, `points ${JSON.stringify(road.kind.points)}`);
    await click(session, '[data-testid="scenery-preset-road_asphalt"]');
    await waitFor('the tool put down', () => session.execute('return document.querySelector("[data-testid=scenery-preset-road_asphalt]")?.getAttribute("aria-pressed") === "false" || null;'));
  });

  it('moves the house with the gizmo and puts it back with Undo', async () => {
    await clickAt(session, await viewAtRest(session), { x: 0, y: 0 });
    await waitFor('the gizmo', () => session.read("return window.__velmoraScene?.().includes('scenery-gizmo') || null;"));
    await waitFor('the house in its inspector', () => session.execute('return !!document.querySelector("[data-testid=scenery-inspector]") || null;'));
    // Wait for the narrower view to settle before measuring it again.
    const view = await viewAtRest(session);
    // The x arrow of the gizmo starts at the pivot and runs right on the plan.
    await dragFrom(session, view, { x: 0, y: 0 }, { x: 70, y: 0 }, { x: 100, y: 0 });
    const [moved] = await waitFor('the house moved', async () => {
      const [house] = await ofType(session, 'House');
      return house.position.x > 50 ? [house] : null;
    });
    assert.ok(Math.abs(moved.position.y) < 3, `moved along x only: ${JSON.stringify(moved.position)}`);
    await keys(session, [{ type: 'keyDown', value: CONTROL }, ...press('z'), { type: 'keyUp', value: CONTROL }]);
    await session.request('DELETE', '/actions');
    await waitFor('the house back', async () => {
      const [house] = await ofType(session, 'House');
      return Math.abs(house.position.x) < 3 || null;
    });
    assert.equal((await objects(session)).length, 3, 'the undo took back the move only');
  });

  it('opens the road\'s points with a double click and drags its end to a new place', async () => {
    const view = await viewAtRest(session);
    await clickAt(session, view, { x: 250, y: -250 }, { double: true });
    const end = '[data-testid="scenery-point-1"]';
    await waitFor('the road\'s point handles', () => session.execute('return !!document.querySelector(arguments[0]) || null;', [end]));
    await waitFor('the road in its inspector', () => session.execute('return !!document.querySelector("[data-testid=scenery-inspector]") || null;'));
    const here = await viewAtRest(session);
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, 'scenery-points-dark-en.png'), await session.screenshot());
    // The handle is a page element over the view: press it and drag it 80 px up the plan.
    const start = await session.execute('const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };', [end]);
    const target = screenAt(here, { x: 400, y: -250 });
    assert.ok(Math.hypot(start.x - target.x, start.y - target.y) < 4, `the end's handle stands over the end: ${JSON.stringify({ start, target })}`);
    await drag(session, start, stepsBetween(start, { x: start.x, y: start.y - 80 }, 8));
    const [road] = await waitFor('the end moved', async () => {
      const [found] = await ofType(session, 'Road');
      return found.kind.points[1].y > 50 ? [found] : null;
    });
    assert.equal(road.kind.points.length, 2, 'a drag moves a point and adds none');
    assert.ok(Math.abs(road.kind.points[1].y - 80) < 6 && Math.abs(road.kind.points[1].x - 300) < 6, `points ${JSON.stringify(road.kind.points)}`);
  });

  it('shows the palette, the objects and the road\'s inspector in both themes and both languages', async () => {
    // More kinds in sight: a lake, a fence and a conifer beside the road.
    await answer(session, 'create_scenery_object', { kind: { type: 'Lake', outline: [{ x: 0, y: 0 }, { x: 250, y: 20 }, { x: 200, y: 180 }, { x: 20, y: 150 }], depth: 28.7, color: '#3f7f9c', smooth: true }, position: { x: 150, y: 50 }, rotation: 0, altitude: 0, onTerrain: true });
    await answer(session, 'create_scenery_object', { kind: { type: 'Fence', points: [{ x: 0, y: 0 }, { x: 0, y: 300 }], style: 'Picket', height: 11.5, post_spacing: 23 }, position: { x: -150, y: -300 }, rotation: 0, altitude: 0, onTerrain: true });
    await answer(session, 'create_scenery_object', { kind: { type: 'Tree', variant: 'Conifer', height: 172.4, color: '#2f5a32', seed: 5 }, position: { x: -100, y: 250 }, rotation: 0, altitude: 0, onTerrain: true });
    await waitFor('six objects', async () => ((await objects(session)).length === 6 || null));
    const road = { x: 160, y: -234 };
    const shoot = async (name) => {
      await waitFor('the road in its inspector', () => session.execute('return !!document.querySelector("[data-testid=scenery-inspector]") || null;'));
      await viewAtRest(session);
      writeFileSync(join(SHOTS, `scenery-${name}.png`), await session.screenshot());
    };
    mkdirSync(SHOTS, { recursive: true });
    await shoot('dark-en');
    await click(session, '.header-icon-btn[aria-label="Light Mode"]');
    await shoot('light-en');
    await session.navigate('velmora://localhost/?lng=fr');
    await waitFor('the page again', () => session.read("return document.documentElement.hasAttribute('data-velmora-ready') || null;"));
    await planOverOrigin(session);
    await waitFor('the French palette', () => session.execute('return document.querySelector("[data-testid=scenery-preset-house_small]")?.textContent.includes("Petite") || null;'));
    await clickAt(session, await viewAtRest(session), road);
    await shoot('light-fr');
    await click(session, '.header-icon-btn[aria-label="Mode Sombre"]');
    await shoot('dark-fr');
    await session.execute("localStorage.removeItem('i18nextLng');");
  });

  it('outlines a selected house at its eaves, a forest over its trees and a fence along its top in 3D', async () => {
    await answer(session, 'set_camera_state', { cameraState: { is_3d: true, position: [5, -9, 7], target: [-2, 0, 0], zoom: 30 } });
    await readProjectAgain(session);
    await waitFor('the 3D camera', () => session.read("return window.__velmoraCamera?.().name === 'camera-3d' || null;"));
    const [house] = await ofType(session, 'House');
    const [fence] = await ofType(session, 'Fence');
    const [forest] = await ofType(session, 'Forest');
    const wall = house.kind.floors * house.kind.floor_height;
    const corners = forest.kind.outline.map((p) => ({ x: forest.position.x + p.x, y: forest.position.y + p.y }));
    const targets = [
      { x: house.position.x, y: house.position.y, z: wall / 2 },
      { x: fence.position.x + fence.kind.points[1].x / 2, y: fence.position.y + fence.kind.points[1].y / 2, z: 0 },
      { x: corners.reduce((a, p) => a + p.x, 0) / 3, y: corners.reduce((a, p) => a + p.y, 0) / 3, z: 0 },
    ];
    await viewAtRest(session);
    const outlines = () => session.read("return window.__velmoraScene?.().filter((n) => n === 'scenery-outline').length ?? 0;");
    for (const [i, target] of targets.entries()) {
      const at = await onScreen(session, target);
      await clickAfterHover(session, at, { shift: i > 0 });
      await waitFor(`${i + 1} objects outlined`, async () => ((await outlines()) >= i + 1 || null));
    }
    mkdirSync(SHOTS, { recursive: true });
    await viewAtRest(session);
    writeFileSync(join(SHOTS, 'scenery-outlines-dark.png'), await session.screenshot());
    await click(session, '.header-icon-btn[aria-label="Mode Clair"]');
    await waitFor('the light theme', () => session.execute('return document.querySelector(\'.header-icon-btn[aria-label="Mode Sombre"]\') ? true : null;'));
    await viewAtRest(session);
    writeFileSync(join(SHOTS, 'scenery-outlines-light.png'), await session.screenshot());
  });
});

/** Clicks an element found by XPath (a section's head, an option of a list). */
async function clickXPath(session, path) {
  const id = await waitFor(`the element ${path}`, async () => {
    const reply = await session.request('POST', '/element', { using: 'xpath', value: path }).catch(() => null);
    return reply ? Object.values(reply)[0] : null;
  });
  await session.request('POST', `/element/${id}/click`, {});
}

// 15 real metres in HO, rounded up to the next millimetre.
const VIADUCT_HEIGHT = 173;

describe('bridges over the relief by pointer', { timeout: 300000 }, () => {
  let own;
  let driver;
  let session;
  let track;

  const structures = () => session.read('return window.__velmoraStructures ? window.__velmoraStructures() : null;');

  before(async () => {
    ({ own, driver, session } = await startApp());
    assert.equal((await x11(['park'])).code, 0);
    await newProject(session);
    await answer(session, 'set_baseboard', { baseboard: { outline: [[-600, -400], [600, -400], [600, 400], [-600, 400]] } });
    await answer(session, 'create_terrain', { origin: { x: -600, y: -400 }, cellSize: 10, cols: 121, rows: 81 });
    track = await answer(session, 'add_track_instance', { vendor: 'Generic', reference: '002', position: [-100, 0], rotation: 0 });
    await planOverOrigin(session);
    await waitFor('the plan view', () => session.read("return window.__velmoraScene?.().includes('camera-plan') || null;"));
    await click(session, '[data-testid="edit-mode-button"]');
    await waitFor('the Edit mode', async () => (await answer(session, 'get_interaction_mode')) === 'Edit' || null);
    await waitFor('the relief drawn', () => session.read("return window.__velmoraScene?.().includes('terrain-surface') || null;"));
  });

  after(async () => {
    await stopApp({ session, driver, own });
  });

  // The straight of 100 mm runs along x from its position.
  const MIDDLE = { x: -50, y: 0 };

  it('finds a viaduct under a track raised 15 m in its inspector, and builds piers when chosen', async () => {
    const placed = await answer(session, 'get_track', { id: track });
    const piece = await answer(session, 'get_track_definition', { id: placed.definition });
    await clickAt(session, await viewAtRest(session), MIDDLE);
    await waitFor('the track inspector', () => session.execute('return !!document.querySelector("[data-testid=track-inspector]") || null;'));
    const head = "//section[.//span[@class='vli-section__title' and normalize-space(.)='Height']]/button";
    const expanded = await session.execute(
      'const h = document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue; return h ? h.getAttribute("aria-expanded") : null;',
      [head],
    );
    if (expanded !== 'true') await clickXPath(session, head);
    for (const port of piece.ports) await typeInto(session, `[data-testid="height-${port}"]`, String(VIADUCT_HEIGHT));
    await click(session, '[data-testid="track-validate"]');
    const [bridge] = await waitFor('a viaduct found', async () => {
      const found = await structures();
      return found?.length === 1 && found[0].auto === 'Viaduct' ? found : null;
    });
    assert.equal(bridge.key, `bridge:${track}`);
    assert.deepEqual(bridge.choices, ['Viaduct']);
    await waitFor('the viaduct drawn', () => session.read(`return window.__velmoraScene?.().includes('structure-bridge:${track}') || null;`));

    const view = await viewAtRest(session);
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, 'structure-viaduct-dark-en.png'), await session.screenshot());
    // The deck is wider than the track: its edge, between the sleepers' ends and the parapet, takes the click.
    const inspector = () => session.execute('return !!document.querySelector("[data-testid=structure-inspector]") || null;');
    await clickAt(session, view, { x: MIDDLE.x, y: 18.5 });
    await waitFor('the structure inspector', inspector).catch(async (error) => {
      writeFileSync(join(SHOTS, 'structure-click-missed.png'), await session.screenshot());
      throw error;
    });
    const hint = await session.execute('return document.querySelector("[data-testid=structure-hint-bridge]")?.textContent ?? null;');
    assert.match(hint, /Automatic: Viaduct/);
    await clickXPath(session, "//select[@data-testid='structure-choice-bridge']/option[normalize-space(.)='On piers']");
    await waitFor('the choice stored', async () => ((await mirror(session)).scenery.structures?.[String(track)] === 'Piers' ? true : null));
    const [built] = await waitFor('piers built', async () => {
      const found = await structures();
      return found?.[0]?.choices?.[0] === 'Piers' ? found : null;
    });
    assert.equal(built.auto, 'Viaduct', 'the automatic choice stays the viaduct');
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, 'structure-piers-dark-en.png'), await session.screenshot());
    await click(session, '.header-icon-btn[aria-label="Light Mode"]');
    await waitFor('the light theme', () => session.execute('return !!document.querySelector(\'.header-icon-btn[aria-label="Dark Mode"]\') || null;'));
    await viewAtRest(session);
    writeFileSync(join(SHOTS, 'structure-piers-light-en.png'), await session.screenshot());
  });

  it('hovers, clicks, Shift-clicks and box-selects the bridge by its outline, built or not', async () => {
    const scene = (name) => session.read(`return window.__velmoraScene?.().includes('${name}') || null;`);
    const inspector = () => session.execute('return !!document.querySelector("[data-testid=structure-inspector]") || null;');
    const edge = { x: MIDDLE.x, y: 18.5 };
    // Nothing built: only the dashed outline stands for the bridge, and it still takes the pointer.
    await clickXPath(session, "//select[@data-testid='structure-choice-bridge']/option[normalize-space(.)='None']");
    await waitFor('nothing built', async () => ((await structures())?.[0]?.choices?.[0] === 'None' ? true : null));
    await clickAt(session, await viewAtRest(session), { x: 450, y: -300 });
    await waitFor('the selection cleared', async () => ((await inspector()) ? null : true));
    await waitFor('the dashed outline of the bridge not built', () => scene('structure-outline-unbuilt'));
    let view = await viewAtRest(session);
    const at = screenAt(view, edge);
    const move = (p) => ({ type: 'pointerMove', origin: 'viewport', x: p.x, y: p.y, duration: 0 });
    await pointer(session, [move({ x: at.x - 3, y: at.y }), move(at)]);
    await waitFor('the bridge hovered', () => scene('structure-outline-hovered'));
    await clickAt(session, view, edge);
    await waitFor('the bridge selected by its outline', inspector);
    await waitFor('its outline drawn selected', () => scene('structure-outline-selected'));
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, 'structure-outline-selected-light-en.png'), await session.screenshot());
    view = await viewAtRest(session);
    await keys(session, [{ type: 'keyDown', value: SHIFT }]);
    await clickAt(session, view, edge);
    await keys(session, [{ type: 'keyUp', value: SHIFT }]);
    await session.request('DELETE', '/actions');
    await waitFor('Shift took the bridge out of the selection', async () => ((await inspector()) ? null : true));

    // A house in hand: a box over the bridge and its track selects the bridge, not the track.
    const house = { type: 'House', width: 60, depth: 40, floors: 1, floor_height: 30, roof: 'Gable', roof_pitch: 35, wall_color: '#d8c8a8', roof_color: '#8b3a2b' };
    const id = await answer(session, 'create_scenery_object', { kind: house, position: [250, 150], rotation: 0, altitude: 0 });
    await waitFor('the house drawn', () => scene(`scenery-${id}`));
    await clickAt(session, await viewAtRest(session), { x: 250, y: 150 });
    const hint = () => session.read('return document.querySelector(\'[data-testid="interaction-hint"]\')?.textContent ?? "";');
    await waitFor('the house selected', async () => (/^1 object selected/.test(await hint()) ? true : null));
    view = await viewAtRest(session);
    const from = screenAt(view, { x: -140, y: 70 });
    const to = screenAt(view, { x: 40, y: -70 });
    await drag(session, from, [{ x: (from.x + to.x) >> 1, y: (from.y + to.y) >> 1 }, to], {
      stepMs: 0,
      shift: true,
      beforeRelease: () =>
        waitFor('the box counting the bridge', async () => {
          const text = await session.read('return document.querySelector(\'[data-testid="selection-box-count"]\')?.textContent || null;');
          return text && /^1 object/.test(text) ? text : null;
        }),
    });
    await waitFor('the bridge selected by the box', inspector);
    await waitFor('its outline drawn selected', () => scene('structure-outline-selected'));
  });

  it('lays the line being drawn over a hill on the relief', async () => {
    // A hill 60 mm high across the line, cells 80 to 100 by rows 5 to 35 (x 200 to 400 mm, y -350 to -50).
    const cols = 21;
    const rows = 31;
    const hill = Buffer.alloc(2 * cols * rows);
    for (let r = 0; r < rows; r += 1) for (let c = 0; c < cols; c += 1) hill.writeInt16LE(Math.round(600 * Math.sin((Math.PI * c) / (cols - 1)) * Math.sin((Math.PI * r) / (rows - 1))), 2 * (r * cols + c));
    await answer(session, 'apply_terrain_patch', { col: 80, row: 5, cols, rows, heights: hill.toString('base64'), free: Buffer.alloc(cols * rows).toString('base64') });
    await answer(session, 'set_camera_state', { cameraState: { is_3d: true, position: [3, -12, 6], target: [3, -2, 0], zoom: 30 } });
    await readProjectAgain(session);
    await waitFor('the 3D camera', () => session.read("return window.__velmoraCamera?.().name === 'camera-3d' || null;"));
    const title = '.sidebar-section__header[data-category="scenery"] .sidebar-section__title';
    const expanded = await waitFor('the scenery section', () => session.execute('return document.querySelector(arguments[0])?.getAttribute("aria-expanded") ?? null;', [title]));
    if (expanded !== 'true') await click(session, title);
    await choosePreset(session, 'road_asphalt');
    await viewAtRest(session);
    await clickAfterHover(session, await onScreen(session, { x: 150, y: -200 }));
    const end = await onScreen(session, { x: 450, y: -200 });
    await pointer(session, [{ type: 'pointerMove', origin: 'viewport', x: end.x - 3, y: end.y, duration: 0 }, { type: 'pointerMove', origin: 'viewport', x: end.x, y: end.y, duration: 100 }]);
    // The line runs 300 mm along the plan whatever the ground does under it.
    await waitFor('the line to the pointer', () => session.execute('const t = document.querySelector("[data-testid=scenery-draw-length]")?.textContent ?? ""; return /\\b(29[5-9]|30[0-5])\\b/.test(t) || null;'));
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, 'scenery-draw-hill-light.png'), await session.screenshot());
    await click(session, '.header-icon-btn[aria-label="Dark Mode"]');
    await waitFor('the dark theme', () => session.execute('return !!document.querySelector(\'.header-icon-btn[aria-label="Light Mode"]\') || null;'));
    await pointer(session, [{ type: 'pointerMove', origin: 'viewport', x: end.x, y: end.y, duration: 0 }]);
    writeFileSync(join(SHOTS, 'scenery-draw-hill-dark.png'), await session.screenshot());
  });
});
