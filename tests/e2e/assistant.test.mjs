// End-to-end tests of the assistant in the real engine, by pointer: a new project opens its card
// on the baseboard topic, its one task draws a baseboard around the tracks laid, and a tour's
// pointer rings the element its step names and follows the user to the next one.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { click, viewAtRest } from './input.mjs';
import { startApp, stopApp, valueOf as answer } from './page.mjs';
import { waitFor, x11 } from './webdriver.mjs';

const SHOTS = process.env.VELMORA_E2E_SHOTS ?? join(process.cwd(), 'build', 'e2e-screenshots');

/** A picture of the window once its animations are over. */
async function shot(session, name) {
  await viewAtRest(session);
  writeFileSync(join(SHOTS, `assistant-${name}.png`), await session.screenshot());
}

const mirror = (session) => session.read('return window.__velmoraMirror();');

const cardView = (session) => session.read('return document.querySelector(\'[data-testid="assistant-card"]:not(.closing)\')?.dataset.view ?? null;');

/** The ring of the pointer and the box of the element it should surround, once both are there. */
function ringAround(session, selector) {
  return waitFor(`the pointer's ring around ${selector}`, () =>
    session.read(
      `const ring = document.querySelector('[data-testid="assistant-ring"]');
       const target = document.querySelector(arguments[0]);
       if (!ring || !target) return null;
       const r = ring.getBoundingClientRect(), t = target.getBoundingClientRect();
       const around = Math.abs(r.left - (t.left - 4)) < 1.5 && Math.abs(r.top - (t.top - 4)) < 1.5
         && Math.abs(r.right - (t.right + 4)) < 1.5 && Math.abs(r.bottom - (t.bottom + 4)) < 1.5;
       return around ? { gesture: document.querySelector('[data-testid="assistant-pointer"]').dataset.gesture } : null;`,
      [selector],
    ),
  { timeoutMs: 20000 });
}

describe('the assistant', { timeout: 300000 }, () => {
  let app;
  let session;

  before(async () => {
    app = await startApp({ introduction: true });
    ({ session } = app);
    assert.equal((await x11(['park'])).code, 0);
    mkdirSync(SHOTS, { recursive: true });
    await waitFor('the catalogue', async () => ((await mirror(session)).infra.definitions ? true : null), { timeoutMs: 60000 });
  });

  after(async () => {
    await stopApp(app);
  });

  it('opens on a new project and suggests the baseboard', async () => {
    // The first project of a fresh profile is introduced: the card opens by itself; a press
    // outside closes it.
    await waitFor('the introduction', async () => ((await cardView(session)) === 'home' ? true : null));
    await click(session, '.status-item.status-time');
    await waitFor('the card closed', async () => ((await cardView(session)) === null ? true : null));
    await click(session, '.header-icon-btn[aria-label="New Project"]');
    await waitFor('the card on its home view', async () => ((await cardView(session)) === 'home' ? true : null));
    const suggested = await session.read(
      'return [...document.querySelectorAll(\'[data-testid="assistant-suggested"]\')].map((e) => e.closest("button").dataset.testid);',
    );
    assert.deepEqual(suggested, ['assistant-topic-frame']);
    await shot(session, 'home-dark-en');
  });

  it("leaves a new project's command station unticked while it is the factory default", async () => {
    // The suite's program has its default station elsewhere than the built-in host: the page
    // must compare with the program's own setting.
    await click(session, '[data-testid="assistant-topic-real"]');
    await waitFor('the real layout topic', async () => ((await cardView(session)) === 'real' ? true : null));
    const station = await session.read('return document.querySelector(\'[data-testid="assistant-card"] [data-item="station"]\')?.className ?? null;');
    assert.ok(station && !station.split(' ').includes('done'), `the station item: ${station}`);
    await click(session, '.assistant-card button[aria-label="All topics"]');
    await waitFor('the home view', async () => ((await cardView(session)) === 'home' ? true : null));
  });

  it('fits the baseboard around three tracks when asked', async () => {
    const positions = [[-400, 0], [0, 300], [500, -200]];
    for (const [x, y] of positions) await answer(session, 'add_track_instance', { vendor: 'Generic', reference: '002', position: [x, y], rotation: 0 });
    await click(session, '[data-testid="assistant-topic-frame"]');
    await waitFor('the baseboard topic', async () => ((await cardView(session)) === 'frame' ? true : null));
    await shot(session, 'frame-dark-en');
    await click(session, '[data-testid="assistant-task-fit_frame"]');
    const board = await waitFor('the baseboard', async () => (await mirror(session)).baseboard ?? null);
    assert.equal(board.template.type, 'Rectangle');
    const xs = board.outline.map((p) => p.x);
    const ys = board.outline.map((p) => p.y);
    for (const [x, y] of positions) {
      assert.ok(Math.min(...xs) < x && x < Math.max(...xs), `x ${x} inside ${xs}`);
      assert.ok(Math.min(...ys) < y && y < Math.max(...ys), `y ${y} inside ${ys}`);
    }
    const cheer = await waitFor('the cheer', () => session.read('return document.querySelector(\'[data-testid="assistant-bubble"].success\')?.textContent ?? null;'));
    assert.match(cheer, /the baseboard surrounds what is laid/);
    assert.equal(await cardView(session), null);
    await shot(session, 'cheer-dark-en');
  });

  it("rings the element of each step of a tour, and follows the user's click to the next", async () => {
    // The card opens again on the topic it showed; its back button leads to every topic.
    await click(session, '[data-testid="assistant-button"]');
    assert.equal(await waitFor('the card', () => cardView(session)), 'frame');
    await click(session, '.assistant-card button[aria-label="All topics"]');
    await waitFor('the home view', async () => ((await cardView(session)) === 'home' ? true : null));
    await click(session, '[data-testid="assistant-topic-rolling"]');
    await click(session, '[data-testid="assistant-show-rolling-create"]');
    // In Edit the mode step is skipped: the ring is on the locomotives' "+", in the section opened for it.
    assert.deepEqual(await ringAround(session, '[data-assist="add-locomotives"]'), { gesture: 'loco_add' });
    await shot(session, 'pointer-dark-en');
    await click(session, '[data-assist="add-locomotives"]');
    assert.deepEqual(await ringAround(session, '[data-assist="loco-identity"]'), { gesture: 'loco_identity' });
    const count = await session.read('return document.querySelector(\'[data-testid="assistant-pointer"]\').textContent;');
    assert.match(count, /2 of 2/);
    await click(session, '.assistant-pointer__stop');
    await waitFor('the tour ended', () => session.read('return document.querySelector(\'[data-testid="assistant-pointer"]\') ? null : true;'));
  });

  it('reads in both themes and both languages', async () => {
    const shoot = async (name) => {
      await click(session, '[data-testid="assistant-button"]');
      await waitFor('the card', async () => ((await cardView(session)) ? true : null));
      await shot(session, name);
      await click(session, '[data-testid="assistant-button"]');
      await waitFor('the card closed', async () => ((await cardView(session)) === null ? true : null));
    };
    await click(session, '.header-icon-btn[aria-label="Light Mode"]');
    await shoot('light-en');
    await session.navigate('velmora://localhost/?lng=fr');
    await waitFor('the page again', () => session.read("return document.documentElement.hasAttribute('data-velmora-ready') || null;"));
    await waitFor('the French button', () => session.read('return document.querySelector(\'[data-testid="assistant-button"]\')?.textContent === "Assistant" || null;'));
    await shoot('light-fr');
    // The longest texts: a topic's steps and a tour's bubble, in French.
    await click(session, '[data-testid="assistant-button"]');
    await click(session, '[data-testid="assistant-topic-auto"]');
    await waitFor('the topic', async () => ((await cardView(session)) === 'auto' ? true : null));
    await shot(session, 'topic-light-fr');
    await click(session, '.assistant-card button[aria-label="Tous les sujets"]');
    await click(session, '[data-testid="assistant-topic-manual"]');
    await click(session, '[data-testid="assistant-show-manual-stop"]');
    assert.deepEqual(await ringAround(session, '[data-assist="emergency-stop"]'), { gesture: 'emergency_stop' });
    await shot(session, 'pointer-light-fr');
    // A step without a rule of its own ends with its button.
    await click(session, '[data-testid="assistant-next"]');
    await waitFor('the tour ended', () => session.read('return document.querySelector(\'[data-testid="assistant-pointer"]\') ? null : true;'));
    await click(session, '.header-icon-btn[aria-label="Mode Sombre"]');
    await shoot('dark-fr');
    await session.execute("localStorage.removeItem('i18nextLng');");
  });
});
