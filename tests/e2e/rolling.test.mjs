// End-to-end: locomotives, trains and travels from the window in the real engine, by pointer.
// A locomotive made in its inspector is placed by a click on the track in the plan, drawn in
// the view and driven in Manual; in Auto a travel asked from the form shows in the travels
// panel, queued while it cannot start, then, to a block and side picked in the view, active
// with its route drawn, paused, resumed and cancelled, and the locomotive is assigned to a block picked in the view, turned round there
// with Space; a train of two locomotives and a wagon is composed with its preview in the view;
// after the page is loaded again the locomotive is still chosen by its label in the view.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { click, clickAfterHover, elementAtRest, keys, press as keyPress, typeInto, viewAtRest } from './input.mjs';
import { appForSuite, appReady, newProject, readProjectAgain, valueOf } from './page.mjs';
import { waitFor, x11 } from './webdriver.mjs';

const SHOTS = process.env.VELMORA_E2E_SHOTS ?? join(process.cwd(), 'build', 'e2e-screenshots');
const ZOOM = 50;
const CENTRE_MM = 800;

describe('locomotives, trains and travels from the window', { timeout: 300000 }, () => {
  const app = appForSuite();
  const value = (cmd, args) => valueOf(app.session, cmd, args);
  const mirror = () => app.session.execute('return window.__velmoraMirror();');
  const sceneNames = () => app.session.execute('return window.__velmoraScene ? window.__velmoraScene() : [];');
  const shot = async (name) => {
    // A column that just opened or closed resized the view, which shows nothing until it draws again.
    await app.session.execute('window.__velmoraRedraw?.();');
    await viewAtRest(app.session, { whileMoving: true });
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, `rolling-${name}.png`), await app.session.screenshot());
  };
  const rect = (selector) =>
    app.session.execute(
      `const e = document.querySelector(arguments[0]); if (!e) return null; const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height };`,
      [selector],
    );
  async function pointer(actions) {
    await app.session.request('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
    await app.session.request('DELETE', '/actions');
  }
  const move = (x, y, duration = 0) => ({ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration });
  const press = { type: 'pointerDown', button: 0 };
  const release = { type: 'pointerUp', button: 0 };

  /** Chooses an option of a list the way WebDriver clicks an option element. */
  async function choose(selectSelector, optionText) {
    const [select] = Object.values(await app.session.request('POST', '/element', { using: 'css selector', value: selectSelector }));
    const options = await app.session.request('POST', `/element/${select}/elements`, { using: 'css selector', value: 'option' });
    for (const option of options) {
      const id = Object.values(option)[0];
      if ((await app.session.request('GET', `/element/${id}/text`)).trim() === optionText) {
        await app.session.request('POST', `/element/${id}/click`, {});
        return;
      }
    }
    assert.fail(`no option ${optionText} in ${selectSelector}`);
  }

  /** Presses a vehicle's label where it is drawn over the view. */
  async function clickLabel(id) {
    // Once the view has drawn a frame where it now stands.
    const canvas = await viewAtRest(app.session);
    await pointer([move(canvas.x + 5, canvas.y + 5)]);
    await viewAtRest(app.session);
    const r = await waitFor('the label', () => rect(`[data-testid="vehicle-label-${id}"]`));
    await clickAfterHover(app.session, { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) });
  }

  /** Where a plan point (mm) of the view is on the screen, with the plan camera over (CENTRE_MM, 0). */
  async function planPoint(x, y) {
    const canvas = await viewAtRest(app.session);
    return { px: Math.round(canvas.x + canvas.width / 2 + (x - CENTRE_MM) * 0.01 * ZOOM), py: Math.round(canvas.y + canvas.height / 2 - y * 0.01 * ZOOM) };
  }

  /** Comes to rest over a plan point (mm) of the view. */
  async function hoverPlan(x, y) {
    const { px, py } = await planPoint(x, y);
    await pointer([move(px - 3, py), move(px, py)]);
    await viewAtRest(app.session);
  }

  /** Clicks a plan point (mm) of the view. */
  async function clickPlan(x, y) {
    const { px, py } = await planPoint(x, y);
    await clickAfterHover(app.session, { x: px, y: py });
  }

  const placeButtonText = () => app.session.execute(`return document.querySelector('[data-testid="loco-place"]')?.textContent ?? null;`);

  // Sixteen straights of 100 mm along x: block A on the first five, B on the 8th to 13th, and C,
  // too short to stop in, on the last; the route from A to B runs over the two between them.
  let layout;
  async function line() {
    const tracks = [];
    for (let i = 0; i < 16; i += 1) tracks.push(await value('add_track_instance', { vendor: 'Generic', reference: '002', position: [i * 100, 0], rotation: 0 }));
    const definition = await value('get_track_definition', { id: (await value('get_track', { id: tracks[0] })).definition });
    const [start, end] = definition.ports;
    for (let i = 0; i + 1 < tracks.length; i += 1) await value('connect_ports', { a: [tracks[i], end], b: [tracks[i + 1], start] });
    const a = await value('create_block', { name: 'A', from: [tracks[0], start], to: [tracks[4], end] });
    const b = await value('create_block', { name: 'B', from: [tracks[7], start], to: [tracks[12], end] });
    const c = await value('create_block', { name: 'C', from: [tracks[15], start], to: [tracks[15], end] });
    return { tracks, a, b, c };
  }

  const locoNamed = async (name) => Object.values((await mirror()).locomotives.entities).find((l) => l.name === name) ?? null;
  let ceres;

  it('creates a locomotive in its inspector and places it by a click on the track', async () => {
    await newProject(app.session);
    assert.equal((await x11(['park'])).code, 0);
    layout = await line();
    await value('set_camera_state', { cameraState: { is_3d: false, position: [CENTRE_MM / 100, 0, 20], target: [CENTRE_MM / 100, 0, 0], zoom: ZOOM } });
    await readProjectAgain(app.session);
    await waitFor('the tracks in the view', async () => (await sceneNames()).includes(`track-${layout.tracks[15]}`) || null, { timeoutMs: 30000 });

    await click(app.session, 'button[aria-label="Add LOCOMOTIVES"]');
    await waitFor('the new locomotive form', () => rect('[data-testid="loco-name"]'));
    await typeInto(app.session, '[data-testid="loco-name"]', 'Ceres');
    await typeInto(app.session, '[data-testid="loco-length"]', '60');
    await shot('new-locomotive');

    await click(app.session, '[data-testid="loco-place"]');
    // While a place is picked, the locomotive's ghost follows the pointer over the track.
    await hoverPlan(150, 0);
    await waitFor('the ghost under the pointer', async () => (await sceneNames()).includes('locomotive-ghost-positioning') || null);
    await shot('positioning');
    await clickPlan(150, 0);
    await waitFor('the picked track in the form', async () =>
      (await app.session.execute(`return document.querySelector('[data-testid="loco-track"]')?.value;`)) === String(layout.tracks[1]) || null,
    );
    await click(app.session, '[data-testid="loco-save"]');
    ceres = await waitFor('Ceres on the track', async () => {
      const loco = await locoNamed('Ceres');
      return loco && loco.status !== 'OffNetwork' && loco.position.track_id === layout.tracks[1] ? loco : null;
    });
    assert.equal(ceres.length_mm, 60);
    assert.ok(Math.abs(ceres.position.abscissa - 50) <= 5, JSON.stringify(ceres.position));
    assert.equal((await mirror()).locomotives.entities[String(ceres.id)].address, 3);
  });

  it('draws the locomotive with its label and moves it when driven in Manual', async () => {
    await waitFor('its model in the view', async () => (await sceneNames()).includes(`locomotive-loco-${ceres.id}`) || null);
    const label = `[data-testid="vehicle-label-${ceres.id}"]`;
    const before = await waitFor('its label', () => rect(label));
    await click(app.session, '[data-testid="manual-mode-button"]');
    await waitFor('the Manual mode', async () => (await value('get_interaction_mode')) === 'Manual');

    await elementAtRest(app.session, `[data-testid="loco-speed-${ceres.id}"]`);
    const slider = await rect(`[data-testid="loco-speed-${ceres.id}"]`);
    const y = slider.y + slider.height / 2;
    const middle = slider.x + slider.width / 2;
    const half = slider.width / 2 - 9;
    await pointer([move(middle, y), press, ...[0.05, 0.1, 0.15].map((f) => move(middle + f * half, y, 20)), release]);
    const moved = await waitFor(
      'the label moving along the track',
      async () => {
        const now = await rect(label);
        return now && now.x > before.x + 3 ? now : null;
      },
      { timeoutMs: 20000 },
    );
    assert.ok(moved.x > before.x);
    await shot('driving');
    // A double click on the thumb stops the train.
    const thumb = middle + 0.15 * half;
    await pointer([move(thumb, y), press, release, press, release]);
    await waitFor('the train stopped', async () => {
      const loco = await value('get_locomotive', { id: ceres.id });
      return loco.speed === 0 && loco.target_speed === 0 ? loco : null;
    }, { timeoutMs: 20000 });
    const stopped = await value('get_locomotive', { id: ceres.id });
    assert.ok(stopped.position.track_id !== layout.tracks[1] || stopped.position.abscissa > 50, JSON.stringify(stopped.position));
    // The card's next click, after the slider was dragged and double-clicked, still selects it.
    await click(app.session, `[data-testid="loco-card-${ceres.id}"] .loco-card__name`);
    await waitFor('the inspector of Ceres from its card', () => rect('[data-testid="loco-section-position"]'));
  });

  it('asks for travels in Auto: queued while it cannot start, then active with its route, paused, resumed and cancelled', async () => {
    // Slow, so that the travel lasts while it is paused and resumed.
    const train = Object.values((await mirror()).trains.entities).find((t) => t.composition.some((v) => v.id === ceres.id));
    await value('set_train_cruise_speed', { trainId: train.id, speed: 25 });
    await click(app.session, '[data-testid="auto-mode-button"]');
    await waitFor('the Auto mode', async () => (await value('get_interaction_mode')) === 'Auto');
    const newTravel = 'button[aria-label="Add TRAVEL REQUESTS"]';

    // To a block too short to stop in: the supervisor cannot start it, so it waits in the queue
    // with the reason.
    await click(app.session, newTravel);
    await waitFor('the travel form', () => rect('[data-testid="travel-send"]'));
    await shot('travel-form-dark-en');
    await choose('[data-testid="travel-block"]', 'C');
    await click(app.session, '[data-testid="travel-send"]');
    const queued = await waitFor('the queued card', () =>
      app.session.execute(`const c = document.querySelector('[data-testid^="travel-queued-"]'); return c ? c.textContent : null;`),
    );
    assert.match(queued, /Ceres/);
    await waitFor('the reason it waits', async () => (await mirror()).travels.queued[0]?.status?.key.startsWith('travel.error.') || null, { timeoutMs: 20000 });
    await shot('queued');
    await click(app.session, '[data-testid^="travel-queued-"] .travel-card__cancel');
    await click(app.session, '[data-testid="dialog-confirm"]');
    await waitFor('the queue empty', async () => ((await mirror()).travels.queued.length === 0) || null);

    // Block B is picked in the view: over its middle either side will do, and all of it shows
    // but for the halves of its end tracks that ask for a side; the half of its first track at
    // its start asks for the start, and shows alone.
    await click(app.session, newTravel);
    await waitFor('the travel form', () => rect('[data-testid="travel-send"]'));
    await click(app.session, '[data-testid="travel-pick-target"]');
    const strips = async () => (await sceneNames()).filter((n) => n.startsWith('travel-target-highlight-'));
    await hoverPlan(950, 0);
    await waitFor('either side of B shown', async () => (await strips()).length === 6 || null);
    await hoverPlan(720, 0);
    await waitFor('the start of B shown', async () => (await strips()).join() === `travel-target-highlight-${layout.tracks[7]}` || null);
    await shot('travel-target');
    await clickPlan(720, 0);
    await waitFor('block B and its start in the form', async () =>
      (await app.session.execute(
        `return [document.querySelector('[data-testid="travel-block"]')?.value, document.querySelector('[role="radiogroup"][aria-label="Arrival side"] [aria-checked="true"]')?.textContent];`,
      )).join() === `${layout.b},Start` || null,
    );
    assert.deepEqual(await strips(), []);
    await click(app.session, '[data-testid="travel-send"]');
    const card = `[data-testid="travel-active-${train.id}"]`;
    await waitFor('the active card', () => rect(card), { timeoutMs: 20000 });
    await waitFor('its route drawn', async () => (await sceneNames()).some((n) => n.startsWith(`travel-route-${train.id}-`)) || null);
    await shot('active');

    await click(app.session, `${card} [data-testid="travel-pause"]`);
    await waitFor('the travel paused', async () => ((await mirror()).travels.active.entities[String(train.id)]?.paused === true) || null);
    await click(app.session, `${card} [data-testid="travel-resume"]`);
    await waitFor('the travel resumed', async () => ((await mirror()).travels.active.entities[String(train.id)]?.paused === false) || null);
    await click(app.session, `${card} [data-testid="travel-cancel"]`);
    await click(app.session, '[data-testid="dialog-confirm"]');
    await waitFor('no active travel', async () => (Object.keys((await mirror()).travels.active.entities).length === 0) || null, { timeoutMs: 20000 });
    await waitFor('the route gone', async () => !(await sceneNames()).some((n) => n.startsWith('travel-route-')) || null);
  });

  it('assigns the locomotive to a block picked in the view, turned round there with Space', async () => {
    await waitFor('Ceres standing', async () => ((await value('get_locomotive', { id: ceres.id })).speed === 0) || null, { timeoutMs: 20000 });
    const before = (await mirror()).locomotives.entities[String(ceres.id)];
    await click(app.session, `[data-testid="loco-card-${ceres.id}"] .loco-card__name`);
    await waitFor('the place button of Auto', async () => (await placeButtonText()) === 'Assign to block' || null);
    await click(app.session, '[data-testid="loco-place"]');
    await waitFor('the assignment started', async () => (await placeButtonText()) === 'Cancel selection' || null);

    // Block B runs over the 8th to 13th tracks: the 11th is highlighted with the rest, and the
    // locomotive's ghost stands under the pointer.
    const target = layout.tracks[10];
    await hoverPlan(1050, 0);
    await waitFor('the block highlighted and the ghost on it', async () => {
      const names = await sceneNames();
      return (names.includes(`assignment-highlight-${target}`) && names.includes(`assignment-highlight-${layout.tracks[7]}`) && names.includes(`locomotive-ghost-assigning-${ceres.id}`)) || null;
    });
    const highlighted = (await sceneNames()).filter((n) => n.startsWith('assignment-highlight-') && n !== 'assignment-highlight');
    assert.equal(highlighted.length, 6, highlighted.join());
    await keys(app.session, keyPress(' '));
    await shot('assigning');
    assert.equal(await placeButtonText(), 'Cancel selection');

    // Off every block a click does nothing and the assignment goes on.
    await clickPlan(650, 0);
    assert.equal(await placeButtonText(), 'Cancel selection');
    await clickPlan(1050, 0);
    const placed = await waitFor('Ceres in block B, turned round', async () => {
      const loco = (await mirror()).locomotives.entities[String(ceres.id)];
      return loco.position?.track_id === target && loco.forward_direction === !before.forward_direction ? loco : null;
    });
    assert.ok(Math.abs(placed.position.abscissa - 50) <= 10, JSON.stringify(placed.position));
    await waitFor('the assignment over', async () => ((await placeButtonText()) === 'Assign to block' && !(await sceneNames()).some((n) => n.startsWith('assignment-highlight-'))) || null);
    await waitFor('the block in the form', async () => (await app.session.execute(`return document.querySelector('[data-testid="loco-section-position"]')?.textContent ?? '';`)).includes('B') || null);
  });

  it('composes a train of two locomotives and a wagon, previewed in the view', async () => {
    await click(app.session, '[data-testid="edit-mode-button"]');
    await waitFor('the Edit mode', async () => (await value('get_interaction_mode')) === 'Edit');
    await click(app.session, 'button[aria-label="Add LOCOMOTIVES"]');
    await waitFor('the new locomotive form', () => rect('[data-testid="loco-name"]'));
    await typeInto(app.session, '[data-testid="loco-name"]', 'Vesta');
    await click(app.session, '[data-testid="loco-save"]');
    const vesta = await waitFor('Vesta created', () => locoNamed('Vesta'));

    const train = Object.values((await mirror()).trains.entities).find((t) => t.composition.some((v) => v.id === ceres.id));
    await click(app.session, `[data-testid="train-card-${train.id}"]`);
    await waitFor('the train inspector', () => rect('[data-testid="train-inspector"]'));
    await choose('[data-testid="composition-add-locomotive"]', 'Vesta');
    await click(app.session, '[data-testid="composition-add-wagon"]');
    // The preview stands solid where the train would be, the train itself only a ghost meanwhile.
    await waitFor('the preview in the view', async () => {
      const names = await sceneNames();
      return (names.some((n) => n.startsWith('wagon-preview-')) && names.includes(`locomotive-ghost-loco-${ceres.id}`)) || null;
    }, { timeoutMs: 10000 });
    await shot('composition');
    await click(app.session, '[data-testid="train-save"]');
    const composed = await waitFor('the train composed', async () => {
      const t = (await mirror()).trains.entities[String(train.id)];
      return t && t.composition.length === 3 ? t : null;
    });
    assert.deepEqual(
      composed.composition.map((v) => (v.type === 'Wagon' ? ['Wagon', v.length_mm] : ['Locomotive', v.id])),
      [
        ['Locomotive', ceres.id],
        ['Locomotive', vesta.id],
        ['Wagon', 161],
      ],
    );
    await waitFor('the wagon drawn', async () => (await sceneNames()).includes(`wagon-wagon-${train.id}-2`) || null);
  });

  it('shows the locomotive, train and travel forms in both themes and in French', async () => {
    await clickLabel(ceres.id);
    await waitFor('the inspector of Ceres', () => rect('[data-testid="loco-section-position"]'));
    await shot('inspector-dark-en');
    await click(app.session, 'button[aria-label="Light Mode"]');
    await waitFor('the light theme', async () => (await app.session.execute(`return document.documentElement.getAttribute('data-theme');`)) === 'light' || null);
    await shot('inspector-light-en');
    await app.session.navigate('velmora://localhost/?lng=fr');
    await appReady(app.session);
    await waitFor('the page in French', async () => (await app.session.execute(`return document.querySelector('.sidebar-section__title')?.textContent;`)) === 'LOCOMOTIVES' || null, { timeoutMs: 20000 });
    // After the page is loaded again the view draws the train with its label, which selects it.
    await clickLabel(ceres.id);
    await waitFor('the inspector in French', async () => (await app.session.execute(`return document.querySelector('.vehicle-form')?.textContent ?? '';`)).includes('Emplacement') || null);
    const card = await app.session.execute(`return document.querySelector('[data-testid="loco-card-${ceres.id}"] .loco-status')?.textContent;`);
    assert.equal(card, "À L'ARRÊT");
    await shot('inspector-light-fr');
    // The place picking's hints, in French.
    await click(app.session, '[data-testid="loco-place"]');
    await waitFor('the picking in French', async () => (await placeButtonText()) === 'Annuler la sélection' || null);
    await shot('positioning-light-fr');
    await click(app.session, '[data-testid="loco-place"]');
    await waitFor('the picking over', async () => (await placeButtonText()) === 'Choisir dans la vue' || null);
    const train = Object.values((await mirror()).trains.entities).find((t) => t.composition.some((v) => v.id === ceres.id));
    await click(app.session, `[data-testid="train-card-${train.id}"]`);
    await waitFor('the train inspector', () => rect('[data-testid="train-inspector"]'));
    await shot('train-light-fr');
    await click(app.session, 'button[aria-label="Mode Sombre"]');
    await waitFor('the dark theme', async () => (await app.session.execute(`return document.documentElement.getAttribute('data-theme');`)) === null || null);
    await shot('train-dark-fr');
    await click(app.session, `[data-testid="loco-card-${ceres.id}"] .loco-card__name`);
    await waitFor('the inspector of Ceres', () => rect('[data-testid="loco-section-position"]'));
    await shot('inspector-dark-fr');

    // The travel form and a queued travel in the panel, in French in both themes.
    await click(app.session, '[data-testid="auto-mode-button"]');
    await waitFor('the Auto mode', async () => (await value('get_interaction_mode')) === 'Auto');
    const newTravel = 'button[aria-label="Ajouter DEMANDES DE TRAJET"]';
    await click(app.session, newTravel);
    await waitFor('the travel form', () => rect('[data-testid="travel-send"]'));
    await choose('[data-testid="travel-block"]', 'C');
    await shot('travel-form-dark-fr');
    await click(app.session, '[data-testid="travel-send"]');
    await waitFor('the queued card', () => rect('[data-testid^="travel-queued-"]'));
    await waitFor('the reason it waits', async () => (await mirror()).travels.queued[0]?.status?.key.startsWith('travel.error.') || null, { timeoutMs: 20000 });
    await shot('travels-dark-fr');
    await click(app.session, 'button[aria-label="Mode Clair"]');
    await waitFor('the light theme', async () => (await app.session.execute(`return document.documentElement.getAttribute('data-theme');`)) === 'light' || null);
    await click(app.session, newTravel);
    await waitFor('the travel form', () => rect('[data-testid="travel-send"]'));
    await shot('travel-form-light-fr');
    await click(app.session, '[data-testid^="travel-queued-"] .travel-card__cancel');
    await click(app.session, '[data-testid="dialog-confirm"]');
    await waitFor('the queue empty', async () => ((await mirror()).travels.queued.length === 0) || null);
  });

  it('draws a locomotive as a built-in model chosen in its form, seen in 3D in both themes', async () => {
    await click(app.session, '[data-testid="edit-mode-button"]');
    await waitFor('the Edit mode', async () => (await value('get_interaction_mode')) === 'Edit');
    // Over the train in block B, from the side and above.
    await value('set_camera_state', { cameraState: { is_3d: true, position: [11, -14, 9], target: [11, 0, 0], zoom: 1 } });
    await readProjectAgain(app.session);
    await waitFor('the tracks in the view', async () => (await sceneNames()).includes(`track-${layout.tracks[15]}`) || null, { timeoutMs: 30000 });

    const vesta = await locoNamed('Vesta');
    await click(app.session, `[data-testid="loco-card-${vesta.id}"] .loco-card__name`);
    await waitFor('the inspector of Vesta', async () => (await app.session.execute(`return document.querySelector('[data-testid="loco-name"]')?.value;`)) === 'Vesta' || null);
    await click(app.session, '[data-testid="loco-representation-model"]');
    await waitFor('the model list', () => rect('[data-testid="loco-model"]'));
    await choose('[data-testid="loco-model"]', '141-R');
    await click(app.session, '[data-testid="loco-save"]');
    // 24.13 m at 1:87.
    const drawn = await waitFor('Vesta as the model', async () => {
      const loco = await locoNamed('Vesta');
      return loco.representation?.type === 'Glb' && loco.representation.model === '141-R' ? loco : null;
    });
    assert.equal(drawn.length_mm, 277);
    await waitFor('the model in the view', async () => (await sceneNames()).includes('model-141-R') || null);
    await shot('vehicles-3d-light-fr');
    await click(app.session, 'button[aria-label="Mode Sombre"]');
    await waitFor('the dark theme', async () => (await app.session.execute(`return document.documentElement.getAttribute('data-theme');`)) === null || null);
    await shot('vehicles-3d-dark-fr');

    // Each model from its file, in 3D and in the plan, in both themes.
    const camera = (name) => waitFor(`the ${name}`, () => app.session.execute(`return window.__velmoraCamera?.().name === arguments[0] || null;`, [name]));
    const seen = async (is3d, model) => {
      const pose = is3d ? { is_3d: true, position: [11, -14, 9], target: [11, 0, 0], zoom: 1 } : { is_3d: false, position: [11, 0, 20], target: [11, 0, 0], zoom: 160 };
      await value('set_camera_state', { cameraState: pose });
      await readProjectAgain(app.session);
      await camera(is3d ? 'camera-3d' : 'camera-plan');
      await waitFor(`the ${model} drawn again`, async () => (await sceneNames()).includes(`model-${model}`) || null, { timeoutMs: 30000 });
    };
    const inBothViews = async (name) => {
      const model = name.split('-').slice(0, -2).join('-');
      await seen(true, model);
      await shot(`model-${name}-3d`);
      await seen(false, model);
      await shot(`model-${name}-plan`);
    };
    await inBothViews('141-R-dark-fr');
    for (const [model, theme] of [['BB67000', 'Mode Clair'], ['EAD-X', 'Mode Sombre']]) {
      if (!(await rect('[data-testid="loco-model"]'))) {
        await click(app.session, `[data-testid="loco-card-${vesta.id}"] .loco-card__name`);
        await waitFor('the model list', () => rect('[data-testid="loco-model"]'));
      }
      await choose('[data-testid="loco-model"]', model);
      await click(app.session, '[data-testid="loco-save"]');
      await waitFor(`Vesta as the ${model}`, async () => (await locoNamed('Vesta')).representation?.model === model || null);
      await waitFor(`the ${model} in the view`, async () => {
        const names = await sceneNames();
        return (names.includes(`model-${model}`) && !names.includes('model-141-R')) || null;
      });
      await inBothViews(`${model}-${theme === 'Mode Clair' ? 'dark' : 'light'}-fr`);
      await click(app.session, `button[aria-label="${theme}"]`);
      await waitFor('the theme changed', async () => (await app.session.execute(`return document.documentElement.getAttribute('data-theme');`)) === (theme === 'Mode Clair' ? 'light' : null) || null);
      await inBothViews(`${model}-${theme === 'Mode Clair' ? 'light' : 'dark'}-fr`);
    }
    await app.session.execute(`localStorage.removeItem('i18nextLng');`);
  });
});
