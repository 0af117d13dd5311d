// End-to-end: locomotives, trains and travels from the window in the real engine, by pointer.
// A locomotive made in its inspector is placed by a click on the track in the plan, drawn in
// the view and driven in Manual; in Auto a travel asked from the form shows in the travels
// panel, queued while it cannot start, then active with its route drawn, paused, resumed and
// cancelled; a train of two locomotives and a wagon is composed with its preview in the view.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { click, typeInto } from './input.mjs';
import { appForSuite, valueOf } from './page.mjs';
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
    const canvas = await rect('[data-testid="track-canvas"]');
    await pointer([move(canvas.x + 5, canvas.y + 5), { type: 'pause', duration: 300 }]);
    const r = await waitFor('the label', () => rect(`[data-testid="vehicle-label-${id}"]`));
    const x = r.x + r.width / 2;
    const y = r.y + r.height / 2;
    await pointer([move(x - 2, y), { type: 'pause', duration: 100 }, move(x, y), { type: 'pause', duration: 100 }, press, release]);
  }

  /** Clicks a plan point (mm) of the view, with the plan camera over (CENTRE_MM, 0). */
  async function clickPlan(x, y) {
    const canvas = await rect('[data-testid="track-canvas"]');
    const px = canvas.x + canvas.width / 2 + (x - CENTRE_MM) * 0.01 * ZOOM;
    const py = canvas.y + canvas.height / 2 - y * 0.01 * ZOOM;
    await pointer([move(px - 3, py), { type: 'pause', duration: 200 }, move(px, py), { type: 'pause', duration: 300 }, press, release]);
  }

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
    await value('new_project');
    assert.equal((await x11(['park'])).code, 0);
    layout = await line();
    await value('set_camera_state', { cameraState: { is_3d: false, position: [CENTRE_MM / 100, 0, 20], target: [CENTRE_MM / 100, 0, 0], zoom: ZOOM } });
    await value('plugin:event|emit', { event: 'project-loaded', payload: null });
    await waitFor('the tracks in the view', async () => (await sceneNames()).includes(`track-${layout.tracks[15]}`) || null, { timeoutMs: 30000 });

    await click(app.session, 'button[aria-label="Add LOCOMOTIVES"]');
    await waitFor('the new locomotive form', () => rect('[data-testid="loco-name"]'));
    await typeInto(app.session, '[data-testid="loco-name"]', 'Ceres');
    await typeInto(app.session, '[data-testid="loco-length"]', '60');
    await shot('new-locomotive');

    await click(app.session, '[data-testid="loco-place"]');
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

    await click(app.session, newTravel);
    await waitFor('the travel form', () => rect('[data-testid="travel-send"]'));
    await choose('[data-testid="travel-block"]', 'B');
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
    await waitFor('the preview in the view', async () => (await sceneNames()).some((n) => n.startsWith('wagon-ghost-preview-')) || null, { timeoutMs: 10000 });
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

  it('shows the locomotive and train forms in both themes and in French', async () => {
    await clickLabel(ceres.id);
    await waitFor('the inspector of Ceres', () => rect('[data-testid="loco-section-position"]'));
    await shot('inspector-dark-en');
    await click(app.session, 'button[aria-label="Light Mode"]');
    await waitFor('the light theme', () => app.session.execute(`return document.documentElement.classList.contains('light') || document.body.classList.contains('light') || document.documentElement.dataset.theme === 'light' || null;`)).catch(() => null);
    await shot('inspector-light-en');
    await app.session.navigate('velmora://localhost/?lng=fr');
    await waitFor('the page in French', async () => (await app.session.execute(`return document.querySelector('.sidebar-section__title')?.textContent;`)) === 'LOCOMOTIVES' || null, { timeoutMs: 20000 });
    // After the page is loaded again the locomotive is chosen from its sidebar card: the forms in
    // French are what this step looks at, not the view drawn again.
    await waitFor('the card of Ceres', () => rect(`[data-testid="loco-card-${ceres.id}"]`), { timeoutMs: 20000 });
    await click(app.session, `[data-testid="loco-card-${ceres.id}"] .loco-card__name`);
    await waitFor('the inspector in French', async () => (await app.session.execute(`return document.querySelector('.vehicle-form')?.textContent ?? '';`)).includes('Emplacement') || null);
    await shot('inspector-light-fr');
    const train = Object.values((await mirror()).trains.entities).find((t) => t.composition.some((v) => v.id === ceres.id));
    await click(app.session, `[data-testid="train-card-${train.id}"]`);
    await waitFor('the train inspector', () => rect('[data-testid="train-inspector"]'));
    await shot('train-light-fr');
    await click(app.session, 'button[aria-label="Mode Sombre"]');
    await shot('train-dark-fr');
    await app.session.execute(`localStorage.removeItem('i18nextLng');`);
  });
});
