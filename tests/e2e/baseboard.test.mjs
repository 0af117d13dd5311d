// End-to-end tests of the baseboard, the relief, the level picker and the design checks in the
// real engine, by pointer and keys: a track laid off the board is counted in the status bar, a
// level added from the picker carries the next track, a rectangle drawn from the sidebar has its
// corner dragged in the view, a relief raised with the brush sends one patch per stroke, and two
// tracks laid joined and given a real length are labelled with it in the view.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { click, clickAfterHover, drag, elementAtRest, keys, stepsBetween, viewAtRest } from './input.mjs';
import { eventsOf, listenInPage, newProject, readProjectAgain, startApp, stopApp, valueOf as answer } from './page.mjs';
import { waitFor, x11 } from './webdriver.mjs';

const ZOOM = 100;
const SHOTS = process.env.VELMORA_E2E_SHOTS ?? join(process.cwd(), 'build', 'e2e-screenshots');

const mirror = (session) => session.read('return window.__velmoraMirror();');

/** The plan camera over the origin: one scene unit (100 mm) is ZOOM pixels. */
async function planOverOrigin(session) {
  await answer(session, 'set_camera_state', { cameraState: { is_3d: false, position: [0, 0, 20], target: [0, 0, 0], zoom: ZOOM } });
  await readProjectAgain(session);
  await waitFor('the plan view', () => session.read("return window.__velmoraScene?.().includes('camera-plan') || null;"));
}

const screenOf = (canvas, point) => ({
  x: Math.round(canvas.x + canvas.width / 2 + point.x * 0.01 * ZOOM),
  y: Math.round(canvas.y + canvas.height / 2 - point.y * 0.01 * ZOOM),
});

async function pointer(session, actions) {
  await session.request('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  await session.request('DELETE', '/actions');
}
const moveTo = (p, duration = 0) => ({ type: 'pointerMove', origin: 'viewport', x: p.x, y: p.y, duration });

/** Moves the pointer to a plan point (mm), lets the view follow it, and clicks without moving. */
async function clickAt(session, point) {
  await clickAfterHover(session, screenOf(await viewAtRest(session), point));
}

/** Presses at a plan point, drags through a few steps to another and releases there. */
async function dragBetween(session, canvas, from, to) {
  const a = screenOf(canvas, from);
  await drag(session, a, stepsBetween(a, screenOf(canvas, to), 4), { stepMs: 60 });
}

async function element(session, selector) {
  return Object.values(await session.request('POST', '/element', { using: 'css selector', value: selector }))[0];
}

/** Searches the track library for the piece as a user types, and clicks its card. */
async function chooseFromLibrary(session, piece) {
  const search = await element(session, '.track-library input[type="search"]');
  await session.request('POST', `/element/${search}/clear`, {});
  await session.request('POST', `/element/${search}/value`, { text: piece.reference });
  const card = `.track-library .library-card[data-piece="${piece.id}"]`;
  await waitFor(`the card of ${piece.reference}`, () => session.read('return !!document.querySelector(arguments[0]) || null;', [card]));
  await session.request('POST', `/element/${await element(session, card)}/click`, {});
  await waitFor(`${piece.reference} chosen`, () => session.execute('return document.querySelector(arguments[0])?.classList.contains("selected") || null;', [card]));
  await waitFor('the piece under the pointer', () => session.read("return window.__velmoraScene?.().includes('track-ghost') || null;"));
}

async function straightPiece(session) {
  const { infra } = await mirror(session);
  const piece = Object.values(infra.definitions).find((d) => {
    if (d.track_type !== 'Fixed' || d.scale !== 'HO' || d.paths.length !== 1 || d.ports.length !== 2) return false;
    const [a, b] = d.ports.map((id) => infra.ports[String(id)]);
    return Math.abs(a.position.y) < 1e-6 && Math.abs(b.position.y) < 1e-6 && b.position.x - a.position.x > 150;
  });
  assert.ok(piece, 'a straight HO piece in the catalogue');
  return piece;
}

const text = (session, selector) => session.read('return document.querySelector(arguments[0])?.textContent ?? null;', [selector]);

describe('baseboard, relief, levels and design checks by pointer', { timeout: 300000 }, () => {
  let own;
  let driver;
  let session;

  before(async () => {
    ({ own, driver, session } = await startApp());
    assert.equal((await x11(['park'])).code, 0);
    await waitFor('the catalogue', async () => ((await mirror(session)).infra.definitions ? true : null), { timeoutMs: 60000 });
  });

  after(async () => {
    await stopApp({ session, driver, own });
  });

  async function trackIds() {
    return Object.keys((await mirror(session)).infra.tracks.entities).map(Number);
  }

  it('counts a track laid off the board in the status bar and lists it', async () => {
    await newProject(session);
    await answer(session, 'set_baseboard', {
      baseboard: { outline: [{ x: -300, y: -200 }, { x: 300, y: -200 }, { x: 300, y: 200 }, { x: -300, y: 200 }], template: null, margin: 50, edge_margins: [null, null, null, null] },
    });
    await planOverOrigin(session);
    await chooseFromLibrary(session, await straightPiece(session));
    await clickAt(session, { x: 400, y: 0 });
    await waitFor('the track laid', async () => ((await trackIds()).length === 1 ? true : null));
    await waitFor('the issue counted', async () => ((await text(session, '[data-testid="elevation-status-button"]')) === '1 layout issue to check' ? true : null));
    // The sign over the track is drawn by the view, a frame or more after the count.
    await waitFor('one warning sign in the view', () => session.execute('return document.querySelectorAll(\'[data-testid="elevation-warning"]\').length === 1 || null;'));
    await click(session, '[data-testid="elevation-status-button"]');
    const listed = await waitFor('the list of issues', () => text(session, '[data-testid="elevation-issues"] li'));
    const [id] = await trackIds();
    assert.match(listed, new RegExp(`T:${id} overhangs the baseboard`));
  });

  it('adds a level from the picker and lays the next track on it', async () => {
    await newProject(session);
    await planOverOrigin(session);
    // View › Level Picker, as the menu sends it.
    await answer(session, 'plugin:event|emit', { event: 'toggle-level-picker', payload: true });
    await click(session, '[data-testid="level-add"]');
    const levels = await waitFor('two levels', async () => {
      const list = Object.values((await mirror(session)).infra.levels?.entities ?? {});
      return list.length === 2 ? list : null;
    });
    const upper = levels.find((l) => l.name === 'Level 1');
    assert.equal(upper.altitude, 100);
    assert.deepEqual(levels.map((l) => l.name).sort(), ['Ground', 'Level 1']);
    await waitFor('Level 1 as the working level', () => session.read(`return document.querySelector('[data-testid="level-card-${upper.id}"]')?.classList.contains('working') || null;`));

    await chooseFromLibrary(session, await straightPiece(session));
    await clickAt(session, { x: 0, y: 0 });
    const track = await waitFor('the track laid', async () => Object.values((await mirror(session)).infra.tracks.entities)[0] ?? null);
    assert.deepEqual(Object.values(track.port_altitudes ?? {}), [100, 100], JSON.stringify(track));
  });

  it('labels two tracks laid joined with the real length given them, and selects both from the label', async () => {
    await newProject(session);
    await planOverOrigin(session);
    const piece = await straightPiece(session);
    const { infra } = await mirror(session);
    const [first, second] = piece.ports.map((id) => infra.ports[String(id)].position);
    // The first piece at the origin, the second just off the first one's end on the right, where it snaps.
    await chooseFromLibrary(session, piece);
    await clickAt(session, { x: 0, y: 0 });
    const laid = await waitFor('piece 1 laid', async () => Object.values((await mirror(session)).infra.tracks.entities)[0] ?? null);
    const r = (laid.rotation * Math.PI) / 180;
    const right = Math.max(...[first, second].map((p) => laid.position.x + p.x * Math.cos(r) - p.y * Math.sin(r)));
    await chooseFromLibrary(session, piece);
    await clickAt(session, { x: right + 8, y: 6 });
    await waitFor('piece 2 laid', async () => ((await trackIds()).length === 2 ? true : null));
    const ids = (await trackIds()).sort((a, b) => a - b);
    const joined = (await mirror(session)).infra.connections.some(([a, b]) => ids.includes(a.track) && ids.includes(b.track));
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, 'real-length-laid.png'), await session.screenshot());
    assert.ok(joined, `the two pieces joined: ${JSON.stringify((await mirror(session)).infra.connections)} ${JSON.stringify(Object.values((await mirror(session)).infra.tracks.entities).map((t) => [t.position, t.rotation, t.port_altitudes]))}`);
    // Escape drops the suggestions offered at the free end, then the piece in hand.
    const escape = () => keys(session, [{ type: 'keyDown', value: '\uE00C' }, { type: 'keyUp', value: '\uE00C' }]);
    await waitFor('the suggestions at the free end', () => session.read("return document.querySelector('.track-suggestion-bar') ? true : null;"));
    await escape();
    await waitFor('the suggestions dropped', () => session.read("return document.querySelector('.track-suggestion-bar') ? null : true;"));
    await escape();
    await waitFor('no piece in hand', () => session.read("return window.__velmoraScene?.().includes('track-ghost') ? null : true;"));

    // Both chosen by a Shift-drag box round them, then the real length typed in the inspector.
    const span = second.x - first.x;
    const view = await viewAtRest(session);
    const from = screenOf(view, { x: right - span - 60, y: -80 });
    const to = screenOf(view, { x: right + span + 60, y: 80 });
    await drag(session, from, [{ x: (from.x + to.x) >> 1, y: (from.y + to.y) >> 1 }, to], { stepMs: 0, shift: true });
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, 'real-length-box.png'), await session.screenshot());
    const field = await waitFor('the length of the two tracks', () => session.read('return document.querySelector(\'[data-testid="tracks-real-length"]\') ? true : null;'));
    assert.ok(field);
    const input = await element(session, '[data-testid="tracks-real-length"]');
    await session.request('POST', `/element/${input}/clear`, {});
    await session.request('POST', `/element/${input}/value`, { text: String(4 * span) });
    const apply = Object.values(await session.request('POST', '/element', { using: 'xpath', value: "//button[normalize-space()='Set the real length']" }))[0];
    await session.request('POST', `/element/${apply}/click`, {});
    await waitFor('the real lengths saved', async () => {
      const tracks = (await mirror(session)).infra.tracks.entities;
      return ids.every((id) => Math.abs((tracks[id].real_length ?? 0) - 2 * span) < 0.5) ? true : null;
    });

    const label = `[data-testid="real-length-label-${ids[0]}"]`;
    const shown = await waitFor('the label of the run', () => text(session, label));
    assert.equal(shown, `${4 * span} mm×2`);
    assert.equal(await session.execute('return document.querySelectorAll(\'[data-testid^="real-length-label-"]\').length;'), 1);
    const title = await session.read('return document.querySelector(arguments[0]).title;', [label]);
    assert.equal(title, `2 tracks: real length ${4 * span} mm, on screen ${2 * span} mm (× 2)`);
    writeFileSync(join(SHOTS, 'real-length-label.png'), await session.screenshot());
    // Beside the run, not on it: above the plan's line of track.
    // The inspector has opened beside the view since: the view is measured again.
    const line = screenOf(await viewAtRest(session), { x: 0, y: laid.position.y }).y;
    const box = await session.execute('const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { top: r.top, bottom: r.bottom };', [label]);
    assert.ok(box.bottom <= line && box.bottom > line - 40, JSON.stringify({ box, line }));

    await clickAt(session, { x: -200, y: 300 });
    await waitFor('the selection cleared', () => session.read('return document.querySelector(\'[data-testid="tracks-real-length"]\') ? null : true;'));
    // The view takes the inspector's room back: the label moves with it before it is clicked.
    // The label is drawn over the view by the view's own frames: every frame drawn first.
    await viewAtRest(session);
    await elementAtRest(session, label);
    await click(session, label);
    await waitFor('both tracks selected from the label', () => session.read('return document.querySelector(\'[data-testid="tracks-real-length"]\') ? true : null;'));
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, 'real-length-label.png'), await session.screenshot());
    // Nothing left selected, so that the inspector does not close under the next test's pointer.
    await clickAt(session, { x: -200, y: 300 });
    await waitFor('the inspector closed', () => session.read('return document.querySelector(\'[data-testid="tracks-real-length"]\') ? null : true;'));
  });
  it('draws a rectangle from the sidebar and drags its corner in the view', async () => {
    await newProject(session);
    await planOverOrigin(session);
    await click(session, '[data-testid="baseboard-shape-Rectangle"]');
    const board = await waitFor('the rectangle saved', async () => (await mirror(session)).baseboard ?? null);
    // Nothing laid yet: the fitted rectangle is the default metre square.
    assert.deepEqual(board.outline, [{ x: 0, y: 0 }, { x: 1000, y: 0 }, { x: 1000, y: 1000 }, { x: 0, y: 1000 }]);
    await click(session, '[data-testid="baseboard-edit-in-view"]');
    await waitFor('the corner names', () => session.read('return document.querySelectorAll(\'[data-testid^="baseboard-corner-label-"]\').length === 4 || null;'));
    const canvas = await viewAtRest(session);
    await dragBetween(session, canvas, { x: 0, y: 0 }, { x: -200, y: -100 });
    const moved = await waitFor('the corner moved', async () => {
      const outline = (await mirror(session)).baseboard?.outline;
      return outline && outline[0].x !== 0 ? outline : null;
    });
    assert.ok(Math.abs(moved[0].x + 200) <= 2 && Math.abs(moved[0].y + 100) <= 2, JSON.stringify(moved));
    assert.ok(!(await mirror(session)).baseboard.template, 'a moved corner frees the template');
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, 'baseboard-edit.png'), await session.screenshot());
  });

  it('creates a relief from the sidebar and raises it with the brush, one patch per stroke', async () => {
    await newProject(session);
    await planOverOrigin(session);
    await click(session, '[data-testid="baseboard-shape-Rectangle"]');
    await waitFor('the rectangle saved', async () => (await mirror(session)).baseboard ?? null);
    await click(session, '[data-testid="terrain-create"]');
    const terrain = await waitFor('the relief', async () => (await mirror(session)).scenery.terrain ?? null);
    assert.deepEqual([terrain.cols, terrain.rows, terrain.cell_size], [101, 101, 10]);
    await click(session, '[data-testid="terrain-tool-terrain_raise"]');
    await waitFor('the raise tool chosen', () => session.read('return document.querySelector(\'[data-testid="terrain-tool-terrain_raise"]\')?.getAttribute("aria-pressed") === "true" || null;'));

    await listenInPage(session, 'project-update');
    for (const [from, to] of [[{ x: 50, y: 100 }, { x: 250, y: 100 }], [{ x: 50, y: 230 }, { x: 250, y: 230 }]]) {
      // Measured at rest for each stroke, and pressed only once the brush is under the pointer:
      // a stroke begun while the view still moved, or before the brush listened, went astray.
      const canvas = await viewAtRest(session);
      const start = screenOf(canvas, from);
      await pointer(session, [moveTo({ x: start.x - 2, y: start.y }), moveTo(start)]);
      await waitFor('the brush under the pointer', () => session.read("return window.__velmoraScene?.().includes('terrain-brush-cursor') || null;"));
      await dragBetween(session, canvas, from, to);
    }
    const patches = await waitFor('two relief updates', async () => {
      const updates = (await eventsOf(session, 'project-update')).filter((u) => u.path === 'scenery.terrain');
      return updates.length >= 2 ? updates : null;
    });
    // Settled: no third update follows.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal((await eventsOf(session, 'project-update')).filter((u) => u.path === 'scenery.terrain').length, 2);
    const heights = Buffer.from(patches[1].value.heights, 'base64');
    const at = (x, y) => heights.readInt16LE(2 * ((y / 10) * 101 + x / 10)) / 10;
    assert.ok(at(150, 100) > 0, `raised under the first stroke: ${at(150, 100)}`);
    assert.ok(at(150, 230) > 0, `raised under the second stroke: ${at(150, 230)}`);
    assert.equal(at(900, 900), 0);
    writeFileSync(join(SHOTS, 'relief-raised.png'), await session.screenshot());
  });

  it('shows the picker, the issues and the panels in both themes and both languages', async () => {
    // The relief of the test before stays; a level pair shows the picker, a track off the board an issue.
    await answer(session, 'create_level', { name: 'Ground', altitude: 0 });
    await answer(session, 'create_level', { name: 'Upper deck', altitude: 100 });
    await answer(session, 'add_track_instance', { vendor: 'Generic', reference: '002', position: [1100, 500], rotation: 0 });
    await waitFor('the issue counted', () => session.read('return document.querySelector(\'[data-testid="elevation-status-button"]\') ? true : null;'));
    // A plateau 40 mm high in the board's corner A, for the skirt round it.
    const side = 31;
    const plateau = Buffer.alloc(2 * side * side);
    for (let i = 0; i < side * side; i += 1) plateau.writeInt16LE(400, 2 * i);
    await answer(session, 'apply_terrain_patch', { col: 0, row: 0, cols: side, rows: side, heights: plateau.toString('base64'), free: Buffer.alloc(side * side).toString('base64') });
    // A run of two tracks on the relief, drawn at half their real length, for its label.
    const run = [];
    for (const x of [300, 400]) run.push(await answer(session, 'add_track_instance', { vendor: 'Generic', reference: '002', position: [x, 600], rotation: 0 }));
    const piece = await answer(session, 'get_track_definition', { id: (await answer(session, 'get_track', { id: run[0] })).definition });
    await answer(session, 'connect_ports', { a: [run[0], piece.ports[1]], b: [run[1], piece.ports[0]] });
    await answer(session, 'set_tracks_real_length', { ids: run, total: 400 });
    const label = `[data-testid="real-length-label-${Math.min(...run)}"]`;
    const sign = () => session.read('return document.querySelectorAll(\'[data-testid="elevation-warning"]\').length === 1 || null;');
    const reveal = (selector) => session.execute('document.querySelector(arguments[0])?.scrollIntoView({ block: "center" });', [selector]);
    const shoot = async (name) => {
      // The whole board and the track beside it in the plan, the baseboard panel in the sidebar.
      await answer(session, 'set_camera_state', { cameraState: { is_3d: false, position: [6, 5, 20], target: [6, 5, 0], zoom: 45 } });
      await readProjectAgain(session);
      await waitFor('the plan view', () => session.read("return window.__velmoraScene?.().includes('camera-plan') || null;"));
      await waitFor('the real-length label', () => session.read('return document.querySelector(arguments[0]) ? true : null;', [label]));
      // Drawn in the view's first render after a reload too.
      await waitFor('the warning sign', sign);
      await reveal('[data-testid="baseboard-shape-Rectangle"]');
      await click(session, '[data-testid="elevation-status-button"]');
      await waitFor('the list of issues', () => session.read('return document.querySelector(\'[data-testid="elevation-issues"]\') ? true : null;'));
      await viewAtRest(session);
      writeFileSync(join(SHOTS, `baseboard-${name}.png`), await session.screenshot());
      await click(session, '[data-testid="elevation-status-button"]');
      // The relief's skirt and grid lines seen from above its corner, the relief panel beside it.
      await answer(session, 'set_camera_state', { cameraState: { is_3d: true, position: [-14, -22, 16], target: [5, 5, 0], zoom: 30 } });
      await readProjectAgain(session);
      await waitFor('the 3D view', () => session.read("return window.__velmoraScene?.().includes('camera-3d') || null;"));
      await waitFor('the warning sign in 3D', sign);
      await reveal('[data-testid="terrain-tool-terrain_raise"]');
      await viewAtRest(session);
      writeFileSync(join(SHOTS, `relief-3d-${name}.png`), await session.screenshot());
    };
    await shoot('dark-en');
    await click(session, '.header-icon-btn[aria-label="Light Mode"]');
    await shoot('light-en');
    await session.navigate('velmora://localhost/?lng=fr');
    await waitFor('the page again', () => session.read("return document.documentElement.hasAttribute('data-velmora-ready') || null;"));
    await waitFor('the French picker', () => session.read('return document.querySelector(".level-picker__title")?.textContent === "Niveaux" || null;'));
    await shoot('light-fr');
    await click(session, '.header-icon-btn[aria-label="Mode Sombre"]');
    await shoot('dark-fr');
    await session.execute("localStorage.removeItem('i18nextLng');");
  });

  it('lays the sculpted relief over the surface from the Display menu, its free cells marked', async () => {
    // A square of free cells in the middle of the relief of the tests before.
    const side = 21;
    await answer(session, 'apply_terrain_patch', { col: 40, row: 40, cols: side, rows: side, heights: Buffer.alloc(2 * side * side).toString('base64'), free: Buffer.alloc(side * side, 1).toString('base64') });
    const overlay = () => session.read("return window.__velmoraScene?.().includes('sculpted-relief') || null;");
    assert.equal(await overlay(), null);
    await click(session, '[data-testid="toggle-tags-dropdown"]');
    await waitFor('the Display menu', () => session.read('return document.querySelector(\'[data-testid="checkbox-sculptedRelief"]\') ? true : null;'));
    await click(session, '[data-testid="checkbox-sculptedRelief"]');
    await waitFor('the sculpted relief', overlay);
    await keys(session, [{ type: 'keyDown', value: '\uE00C' }, { type: 'keyUp', value: '\uE00C' }]);
    await waitFor('the menu closed', () => session.read('return document.querySelector(\'[data-testid="checkbox-sculptedRelief"]\') ? null : true;'));
    await viewAtRest(session);
    writeFileSync(join(SHOTS, 'relief-overlay.png'), await session.screenshot());
    // Outside Edit mode the overlay goes with the other editing marks.
    await click(session, '[data-testid="manual-mode-button"]');
    await waitFor('the overlay gone outside Edit mode', async () => ((await overlay()) ? null : true));
    await click(session, '[data-testid="edit-mode-button"]');
    await waitFor('the overlay back in Edit mode', overlay);
  });
});
