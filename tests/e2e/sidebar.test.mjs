// End-to-end tests of the sidebar's lists in the real engine: a locomotive created in
// simulation gets its driving card, which follows the mirror and locks driving while the layout
// is edited; in the Manual mode the card drives the train by pointer; a long list draws the cards
// in sight and brings the others as the sidebar is scrolled.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { elementAtRest } from './input.mjs';
import { appForSuite, locomotiveArgs, newProject, valueOf } from './page.mjs';
import { waitFor } from './webdriver.mjs';

describe('sidebar lists', { timeout: 120000 }, () => {
  const app = appForSuite();

  const value = (cmd, args) => valueOf(app.session, cmd, args);

  const card = (id) =>
    app.session.execute(
      `const card = document.querySelector('[data-testid="loco-card-' + arguments[0] + '"]');
       if (!card) return null;
       const slider = card.querySelector('input[type="range"]');
       return { text: card.textContent, sliderLocked: slider ? slider.disabled : null, classes: card.className };`,
      [id],
    );

  // The slider's middle (speed 0) and half its travel, in the page's pixels.
  async function sliderOf(id) {
    await elementAtRest(app.session, `[data-testid="loco-speed-${id}"]`);
    const r = await app.session.execute(
      `const r = document.querySelector('[data-testid="loco-speed-' + arguments[0] + '"]').getBoundingClientRect();
       return { x: r.x, y: r.y, width: r.width, height: r.height };`,
      [id],
    );
    return { y: Math.round(r.y + r.height / 2), middle: r.x + r.width / 2, half: r.width / 2 - 9 };
  }

  async function pointer(actions) {
    await app.session.request('POST', '/actions', {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
    });
    await app.session.request('DELETE', '/actions');
  }
  const move = (x, y, duration = 0) => ({ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y, duration });
  const press = { type: 'pointerDown', button: 0 };
  const release = { type: 'pointerUp', button: 0 };

  // Presses the thumb at the middle (speed 0) and drags it by a share of its half travel: to the
  // right for forward, to the left for reverse.
  async function dragSlider(id, share) {
    const { y, middle, half } = await sliderOf(id);
    const steps = [0.25, 0.5, 0.75, 1].map((f) => move(middle + f * share * half, y, 20));
    await pointer([move(middle, y), press, ...steps, release]);
  }

  // A click at the middle of the element. The web engine here counts two presses at one place as a
  // double click even seconds apart (and a double click stops the train), so a click elsewhere
  // keeps two drags from the slider's middle apart.
  async function clickOn(selector) {
    const r = await elementAtRest(app.session, selector);
    await pointer([move(r.x, Math.round(r.y)), press, release]);
  }

  // A double click on the thumb where a drag by `share` left it.
  async function doubleClickSlider(id, share) {
    const { y, middle, half } = await sliderOf(id);
    await pointer([move(middle + share * half, y), press, release, press, release]);
  }

  const stoppedTrain = (id, what) =>
    waitFor(what, async () => {
      const view = await value('get_locomotive', { id });
      return view.target_speed === 0 && view.speed === 0 ? view : null;
    }, { timeoutMs: 20000 });

  const mirrored = (id) =>
    app.session.read(`const l = window.__velmoraMirror().locomotives.entities[String(arguments[0])]; return l ? { target: l.target_speed, speed: l.speed } : null;`, [id]);

  it('shows a new locomotive as a card, locked for driving while the layout is edited, and selects it', async () => {
    await newProject(app.session);
    assert.equal(await value('get_execution_mode'), 'Simulation');
    const id = await value('create_locomotive', locomotiveArgs({ functions: [{ f_num: 0, label: 'Lights', func_type: 'Toggle' }] }));
    const shown = await waitFor('the card', () => card(id), { timeoutMs: 20000 });
    assert.match(shown.text, /Ceres/);
    assert.equal(shown.sliderLocked, true, 'no driving while editing');
    assert.match(shown.classes, /is-off-network/);

    await app.session.execute(`document.querySelector('[data-testid="loco-card-' + arguments[0] + '"]').click();`, [id]);
    await waitFor('the card selected', async () => ((await card(id)).classes.includes('selected') ? true : null));
  });

  it('drives a locomotive on the layout from its card in the Manual mode: forward, stop, reverse, stop and a function', async () => {
    // The oval example has a locomotive standing on its track, with its light as function 0.
    await value('open_example', { name: '1-oval/HO-maerklin-c' });
    const [id] = await value('get_locomotives');
    await waitFor('its card, locked while editing', async () => ((await card(id))?.sliderLocked === true ? true : null), { timeoutMs: 20000 });
    assert.equal(await value('set_interaction_mode', { mode: 'Manual' }), null);
    await waitFor('the slider free for driving', async () => ((await card(id))?.sliderLocked === false ? true : null));
    const standing = await value('get_locomotive', { id });
    assert.equal(standing.speed, 0);

    await dragSlider(id, 0.5);
    const forward = await waitFor('the train under way', async () => {
      const view = await value('get_locomotive', { id });
      const moved = JSON.stringify(view.position) !== JSON.stringify(standing.position);
      return view.target_speed > 0 && view.speed > 0 && moved ? view : null;
    }, { timeoutMs: 20000 });
    // Half way to the right end of the slider is about half the maximum speed.
    const half = standing.max_speed / 2;
    assert.ok(Math.abs(forward.target_speed - half) < 0.25 * standing.max_speed, `about ${half}: ${forward.target_speed}`);
    assert.equal(forward.status, 'Running');
    const shown = await waitFor('the speed in the mirror', async () => {
      const m = await mirrored(id);
      return m && m.target === forward.target_speed && m.speed > 0 ? m : null;
    });
    assert.ok(shown.speed <= forward.target_speed);

    // The status button stops it.
    await clickOn(`[data-testid="loco-card-${id}"] [data-testid="loco-status-button"]`);
    const stopped = await stoppedTrain(id, 'the train stopped by the status button');
    assert.equal(stopped.status, 'Stopped');

    await dragSlider(id, -0.5);
    const reverse = await waitFor('the train backing', async () => {
      const view = await value('get_locomotive', { id });
      const moved = JSON.stringify(view.position) !== JSON.stringify(stopped.position);
      return view.target_speed < 0 && view.speed < 0 && moved ? view : null;
    }, { timeoutMs: 20000 });
    assert.ok(Math.abs(reverse.target_speed + half) < 0.25 * standing.max_speed, `about -${half}: ${reverse.target_speed}`);
    // A double click on the slider stops it.
    await doubleClickSlider(id, -0.5);
    assert.equal((await stoppedTrain(id, 'the train stopped by a double click')).status, 'Stopped');

    // The light, from the expanded card.
    assert.deepEqual(standing.active_functions, []);
    await app.session.execute(`document.querySelector('[data-testid="loco-card-' + arguments[0] + '"] .loco-card__header button[aria-label="Expand"]').click();`, [id]);
    const light = await waitFor('the function button', () =>
      app.session.execute(`return document.querySelector('[data-testid="loco-function-' + arguments[0] + '-0"]') ? true : null;`, [id]));
    assert.ok(light);
    await app.session.execute(`document.querySelector('[data-testid="loco-function-' + arguments[0] + '-0"]').click();`, [id]);
    await waitFor('the light on', async () => ((await value('get_locomotive', { id })).active_functions.includes(0) ? true : null));
    await waitFor('the button shown active', () =>
      app.session.execute(`return document.querySelector('[data-testid="loco-function-' + arguments[0] + '-0"]').classList.contains('active') || null;`, [id]));
  });

  it('draws the cards of a long list in sight, and the last one once the wheel has scrolled the sidebar down to it', async () => {
    await newProject(app.session);
    const ids = [];
    for (let i = 0; i < 60; i += 1) ids.push(await value('create_locomotive', locomotiveArgs({ name: `Loco ${i + 1}`, address: 10 + i })));
    const last = Math.max(...ids);
    const drawn = () => app.session.execute(`return document.querySelectorAll('[data-testid^="loco-card-"]').length;`);
    await waitFor('the first card', () => card(Math.min(...ids)), { timeoutMs: 20000 });
    const few = await drawn();
    assert.ok(few > 0 && few < ids.length, `${few} of ${ids.length} cards drawn`);
    assert.equal(await card(last), null);

    const area = await app.session.execute(`const r = document.querySelector('.sidebar-scroll').getBoundingClientRect();
                                            return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) };`);
    const scrollTop = () => app.session.execute(`return document.querySelector('.sidebar-scroll').scrollTop;`);
    const shown = await waitFor('the last card, scrolled to', async () => {
      if (await card(last)) return true;
      const before = await scrollTop();
      await app.session.request('POST', '/actions', {
        actions: [{ type: 'wheel', id: 'wheel', actions: [{ type: 'scroll', x: area.x, y: area.y, deltaX: 0, deltaY: 500, origin: 'viewport' }] }],
      });
      await app.session.request('DELETE', '/actions');
      // Each turn of the wheel is waited for until the sidebar has moved and drawn what came into sight.
      await waitFor('the sidebar scrolled', async () => ((await scrollTop()) > before ? true : null));
      return null;
    }, { timeoutMs: 60000, intervalMs: 0 });
    assert.ok(shown);
    assert.ok((await drawn()) < ids.length, 'the cards scrolled away are let go');
  });
});
