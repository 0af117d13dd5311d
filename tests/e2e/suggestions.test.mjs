// End to end: a closed oval laid from one piece with the next-rail suggestions alone: the first
// curve laid by pointer, every following piece picked in the suggestion bar by Alt and its number
// and laid with Enter, until the last straight closes the loop.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { clickAfterHover, keys, pointer, press, viewAtRest } from './input.mjs';
import { newProject, readProjectAgain, startApp, stopApp, valueOf as answer } from './page.mjs';
import { waitFor, x11 } from './webdriver.mjs';

const SHOTS = process.env.VELMORA_E2E_SHOTS ?? join(process.cwd(), 'build', 'e2e-screenshots');
const ZOOM = 100;
const ALT = '\uE00A';
const ENTER = '\uE007';
const TAB = '\uE004';
const LEFT_TURN = '↰';

const mirror = (session) => session.read('return window.__velmoraMirror();');
const trackCount = (session) => session.read('return Object.keys(window.__velmoraMirror().infra.tracks.entities).length;');

async function element(session, selector) {
  return Object.values(await session.request('POST', '/element', { using: 'css selector', value: selector }))[0];
}

/**
 * The references offered in the suggestion bar, in order, once it shows the list of the free end
 * it continues (with `onTrack`, an end of that track: the piece laid last).
 */
function offered(session, { onTrack = null } = {}) {
  return waitFor(onTrack === null ? 'the suggestion bar' : `the suggestions at the end of track ${onTrack}`, () =>
    session.read(`const bar = document.querySelector('.track-suggestion-bar[aria-busy="false"]');
                  if (!bar || (arguments[0] !== null && bar.dataset.anchor?.split(':')[0] !== String(arguments[0]))) return null;
                  const chips = [...bar.querySelectorAll('.track-suggestion')];
                  return chips.length ? chips.map((c) => c.dataset.reference) : null;`, [onTrack]),
  );
}

const newestTrack = async (session) => Math.max(...Object.keys((await mirror(session)).infra.tracks.entities).map(Number));

const chosenTurn = (session) => session.read("return document.querySelector('.track-suggestion.chosen .track-suggestion-turn')?.textContent ?? null;");

/** The chosen suggestion's turn and ghost port: what a Tab changes. */
const chosenPlacement = (session) =>
  session.read(`const chip = document.querySelector('.track-suggestion.chosen');
                return chip ? [chip.querySelector('.track-suggestion-turn')?.textContent ?? '', chip.dataset.ghostPort ?? ''].join('|') : null;`);

/**
 * Alt and the chip's number, then Enter, as the user picks and lays a suggestion; with `turn`,
 * Tab first until the chosen piece turns that way.
 */
async function layByNumber(session, reference, { turn = null } = {}) {
  const before = await trackCount(session);
  // The bar continues from the piece laid last, and acts on the list it shows for that end.
  const list = await offered(session, { onTrack: await newestTrack(session) });
  const at = list.indexOf(reference);
  assert.ok(at >= 0 && at < 4, `${reference} offered among ${JSON.stringify(list)}`);
  await keys(session, [{ type: 'keyDown', value: ALT }, ...press(String(at + 1)), { type: 'keyUp', value: ALT }]);
  await session.request('DELETE', '/actions');
  await waitFor(`${reference} chosen`, () =>
    session.read(`return document.querySelector('.track-suggestion.chosen')?.dataset.reference === arguments[0] || null;`, [reference]),
  );
  for (let tabs = 0; turn && (await chosenTurn(session)) !== turn; tabs += 1) {
    assert.ok(tabs < 3, `${reference} turning ${turn} after Tab`);
    // Each Tab is waited for before the next: a second one pressed while the bar is still
    // catching up would walk on to another free end of the layout.
    const before = await chosenPlacement(session);
    await keys(session, press(TAB));
    await session.request('DELETE', '/actions');
    await waitFor('the next placement of the piece', async () => {
      const now = await chosenPlacement(session);
      return now !== null && now !== before ? true : null;
    });
  }
  await keys(session, press(ENTER));
  await session.request('DELETE', '/actions');
  await waitFor(`${reference} laid`, async () => ((await trackCount(session)) === before + 1 ? true : null));
}

/** Chooses a piece in the track library and lays it by a click in the middle of the view. */
async function layFirstFromLibrary(session, piece, { text = piece.label } = {}) {
  const search = await element(session, '.track-library input[type="search"]');
  await session.request('POST', `/element/${search}/clear`, {});
  await session.request('POST', `/element/${search}/value`, { text });
  const card = `.track-library .library-card[data-piece="${piece.id}"]`;
  await waitFor(`${piece.reference} in the library`, () => session.read('return !!document.querySelector(arguments[0]) || null;', [card]));
  await session.request('POST', `/element/${await element(session, card)}/click`, {});
  await waitFor('the piece under the pointer', () => session.read("return window.__velmoraScene?.().includes('track-ghost') || null;"));
  const canvas = await viewAtRest(session);
  const x = Math.round(canvas.x + canvas.width / 2);
  const y = Math.round(canvas.y + canvas.height / 2);
  await clickAfterHover(session, { x, y });
  await waitFor('the first piece laid', async () => ((await trackCount(session)) === 1 ? true : null));
  return { x, y };
}

async function freshPlan(session) {
  await newProject(session);
  await answer(session, 'set_camera_state', { cameraState: { is_3d: false, position: [0, 0, 20], target: [0, 0, 0], zoom: ZOOM } });
  await readProjectAgain(session);
  await waitFor('the plan view', () => session.read("return window.__velmoraScene?.().includes('camera-plan') || null;"));
}

describe('laying track from the suggestion bar', { timeout: 300000 }, () => {
  let app;

  before(async () => {
    app = await startApp();
    assert.equal((await x11(['park'])).code, 0);
    await waitFor('the catalogue', () => app.session.read('return window.__velmoraMirror().infra.definitions ? true : null;'), { timeoutMs: 60000 });
  });

  after(async () => {
    await stopApp(app);
  });

  it('closes an oval of two half circles and two straights with Alt and a number, then Enter', async () => {
    const { session } = app;
    await freshPlan(session);
    const { infra } = await mirror(session);
    const generic = (reference) => Object.values(infra.definitions).find((d) => d.vendor === 'Generic' && d.reference === reference);
    const curve = generic('011');
    const straight = generic('002');
    assert.ok(curve && straight, 'the generic quarter curve and straight');
    await layFirstFromLibrary(session, curve);

    await layByNumber(session, curve.reference);
    await layByNumber(session, straight.reference);
    // After a straight both ways of the curve are offered alike: Tab turns it to the left.
    await layByNumber(session, curve.reference, { turn: LEFT_TURN });
    await layByNumber(session, curve.reference);
    // The last straight meets the first curve's free end: offered first, as it closes the loop.
    // Read again until the bar shows the suggestions of the new free end.
    const last = await waitFor('the closing straight offered first', async () => {
      const list = await offered(session, { onTrack: await newestTrack(session) });
      return list[0] === straight.reference ? list : null;
    }, { timeoutMs: 10000 }).catch(async (error) => {
      const m = await mirror(session);
      throw new Error(`${error.message}: ${JSON.stringify(await offered(session))} ${JSON.stringify(Object.values(m.infra.tracks.entities).map((t) => [t.id, t.definition, t.position, t.rotation]))} ${JSON.stringify(m.infra.connections)}`);
    });
    assert.equal(last[0], straight.reference);
    assert.equal(
      await session.read("return document.querySelector('.track-suggestion.chosen .track-suggestion-reason')?.classList.contains('closes') ?? null;"),
      true,
    );
    await layByNumber(session, straight.reference);

    const done = await waitFor('every end joined', async () => {
      const m = await mirror(session);
      const tracks = Object.values(m.infra.tracks.entities);
      const joined = new Set(m.infra.connections.flatMap(([a, b]) => [`${a.track}:${a.port}`, `${b.track}:${b.port}`]));
      const ends = tracks.flatMap((t) => m.infra.definitions[String(t.definition)].ports.map((p) => `${t.id}:${p}`));
      return tracks.length === 6 && ends.every((e) => joined.has(e)) ? { tracks, ends } : null;
    });
    assert.equal(done.ends.length, 12);
    assert.equal(await session.read("return document.querySelector('.track-suggestion-bar');"), null, 'nothing left to continue');
  });

  it('bends a flexible track laid from the bar to a typed radius, then lays the next piece at its end', async () => {
    const { session } = app;
    await freshPlan(session);
    const { infra } = await mirror(session);
    const piece = (reference) => Object.values(infra.definitions).find((d) => d.vendor === 'Fleischmann' && d.reference === reference);
    const straight = piece('22202');
    const flex = piece('22200');
    assert.ok(straight && flex, 'a straight and a flexible track of one maker');
    await layFirstFromLibrary(session, straight);

    // Searched in the bar by its reference, then laid straight at its full length.
    await offered(session);
    await keys(session, press(...flex.reference));
    await session.request('DELETE', '/actions');
    await layByNumber(session, flex.reference);
    const flexId = await waitFor('the flexible track laid', async () => {
      const tracks = Object.values((await mirror(session)).infra.tracks.entities);
      return tracks.find((t) => t.definition === flex.id)?.id ?? null;
    });

    // The radius typed in the bar's field, by the user's own pointer and keys.
    const input = '.track-suggestion-bar [data-flex-radius-input]';
    const field = await waitFor('the radius field', () => session.read('return !!document.querySelector(arguments[0]) || null;', [input]));
    assert.ok(field);
    await session.request('POST', `/element/${await element(session, input)}/click`, {});
    await keys(session, press('4', '5', '0'));
    await session.request('DELETE', '/actions');
    const R = 450;
    const bent = await waitFor('the track bent to 450 mm', async () => {
      const track = (await mirror(session)).infra.tracks.entities[flexId];
      const nodes = track?.flexible_data?.path ?? [];
      if (nodes.length < 3) return null;
      const a = nodes[0].position;
      const b = nodes[nodes.length - 1].position;
      return { chord: Math.hypot(b.x - a.x, b.y - a.y), length: track.flexible_data.length };
    });
    // A circular arc of the track's length: its chord is 2 R sin(L / 2R).
    assert.ok(Math.abs(bent.chord - 2 * R * Math.sin(bent.length / (2 * R))) < 2, JSON.stringify(bent));
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, 'suggestions-flex-radius.png'), await session.screenshot());

    await keys(session, press(ENTER));
    await session.request('DELETE', '/actions');
    const next = await waitFor('the next piece laid at the free end of the bent track', async () => {
      const m = await mirror(session);
      const tracks = Object.values(m.infra.tracks.entities);
      if (tracks.length !== 3) return null;
      const third = tracks.find((t) => t.id !== flexId && t.definition !== straight.id) ?? tracks.find((t) => t.id > flexId);
      const joined = m.infra.connections.some(([a, b]) => a.track === flexId && b.track === third?.id);
      return joined ? third : null;
    });
    assert.ok(next);
  });

  it('bends the flexible track to 450 then 4500 mm and one undo puts it back straight', async () => {
    const { session } = app;
    await freshPlan(session);
    const { infra } = await mirror(session);
    const piece = (reference) => Object.values(infra.definitions).find((d) => d.vendor === 'Fleischmann' && d.reference === reference);
    const flex = piece('22200');
    await layFirstFromLibrary(session, piece('22202'));
    await offered(session);
    await keys(session, press(...flex.reference));
    await session.request('DELETE', '/actions');
    await layByNumber(session, flex.reference);
    const flexId = await waitFor('the flexible track laid', async () =>
      Object.values((await mirror(session)).infra.tracks.entities).find((t) => t.definition === flex.id)?.id ?? null,
    );
    const chord = async () => {
      const track = (await mirror(session)).infra.tracks.entities[flexId];
      const nodes = track?.flexible_data?.path ?? [];
      const a = nodes[0]?.position;
      const b = nodes[nodes.length - 1]?.position;
      return a && b ? { chord: Math.hypot(b.x - a.x, b.y - a.y), length: track.flexible_data.length } : null;
    };
    const arcChord = (R, L) => 2 * R * Math.sin(L / (2 * R));
    const straightChord = (await chord()).chord;

    const input = '.track-suggestion-bar [data-flex-radius-input]';
    await waitFor('the radius field', () => session.read('return !!document.querySelector(arguments[0]) || null;', [input]));
    await session.request('POST', `/element/${await element(session, input)}/click`, {});
    await keys(session, press('4', '5', '0'));
    await session.request('DELETE', '/actions');
    await waitFor('bent to 450 mm', async () => {
      const c = await chord();
      return c && c.chord < straightChord - 1 && Math.abs(c.chord - arcChord(450, c.length)) < 2 ? c : null;
    });
    await keys(session, press('0'));
    await session.request('DELETE', '/actions');
    await waitFor('bent to 4500 mm', async () => {
      const c = await chord();
      return c && Math.abs(c.chord - arcChord(4500, c.length)) < 2 ? c : null;
    });

    // Escape leaves the field (its own undo keys stay with the text), then the window's undo.
    await keys(session, press('\uE00C'));
    await session.request('DELETE', '/actions');
    await waitFor('the field left', () => session.read('return document.activeElement !== document.querySelector(arguments[0]) || null;', [input]));
    await keys(session, [{ type: 'keyDown', value: '\uE009' }, ...press('z'), { type: 'keyUp', value: '\uE009' }]);
    await session.request('DELETE', '/actions');
    await waitFor('straight again after one undo', async () => {
      const c = await chord();
      return c && Math.abs(c.chord - straightChord) < 0.5 ? c : null;
    });
    assert.equal(Object.keys((await mirror(session)).infra.tracks.entities).length, 2, 'the undo took back the shape, not the track');
  });
  it('shows the suggestion in the ghost while the pointer stays, and a click there lays it joined', async () => {
    const { session } = app;
    await freshPlan(session);
    const { infra } = await mirror(session);
    const straight = Object.values(infra.definitions).find((d) => d.vendor === 'Generic' && d.reference === '002');
    const centre = await layFirstFromLibrary(session, straight);
    mkdirSync(SHOTS, { recursive: true });
    const faded = () => session.read("return document.querySelector('.track-suggestion-bar')?.classList.contains('faded') ?? null;");
    // The pointer has not moved since the click: the ghost keeps to the first suggestion.
    await waitFor('the suggestion shown by the ghost', async () => ((await faded()) === false ? true : null));

    // Far from the free end and from where it was, the pointer aims again.
    const away = { x: centre.x + 40, y: centre.y + 320 };
    await pointer(session, [{ type: 'pointerMove', origin: 'viewport', x: away.x, y: away.y, duration: 0 }]);
    await waitFor('the ghost back under the pointer', async () => ((await faded()) === true ? true : null));

    // A suggestion key pins the ghost where the pointer is; a click there lays the suggestion at the
    // free end, however far from it the pointer is.
    const list = await offered(session);
    await keys(session, [{ type: 'keyDown', value: ALT }, ...press(String(list.indexOf(straight.reference) + 1)), { type: 'keyUp', value: ALT }]);
    await session.request('DELETE', '/actions');
    await waitFor('the suggestion shown by the ghost again', async () => ((await faded()) === false ? true : null));
    // Each action run starts the pointer afresh: it is put back where it rests before the click.
    await pointer(session, [{ type: 'pointerMove', origin: 'viewport', x: away.x, y: away.y, duration: 0 }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
    const joined = await waitFor('the second straight laid at the free end', async () => {
      const m = await mirror(session);
      const ids = Object.keys(m.infra.tracks.entities).map(Number);
      const joined = m.infra.connections.some(([a, b]) => a.track !== b.track && ids.includes(a.track) && ids.includes(b.track));
      return ids.length === 2 && joined ? m.infra.connections : null;
    }).catch(async (error) => {
      const m = await mirror(session);
      writeFileSync(join(SHOTS, 'suggestions-pinned-ghost-failed.png'), await session.screenshot());
      throw new Error(`${error.message}: ${JSON.stringify(Object.values(m.infra.tracks.entities).map((t) => [t.id, t.position, t.rotation]))} ${JSON.stringify(m.infra.connections)} faded ${await faded()} at ${JSON.stringify(away)}`);
    });
    assert.ok(joined.length > 0);
    mkdirSync(SHOTS, { recursive: true });
    writeFileSync(join(SHOTS, 'suggestions-pinned-ghost.png'), await session.screenshot());
  });
  it('shows the bar and its radius field in both themes and both languages', async () => {
    const { session } = app;
    mkdirSync(SHOTS, { recursive: true });
    const bendFromTheBar = async () => {
      // The test before left an anchor on a track the new project no longer has: the library
      // lists every maker's pieces again.
      await freshPlan(session);
      const { infra } = await mirror(session);
      const piece = (reference) => Object.values(infra.definitions).find((d) => d.vendor === 'Fleischmann' && d.reference === reference);
      const flex = piece('22200');
      // By its reference, which reads the same in every language.
      await layFirstFromLibrary(session, piece('22202'), { text: '22202' }).catch(async (error) => {
        writeFileSync(join(SHOTS, 'suggestion-bar-failed.png'), await session.screenshot());
        throw error;
      });
      await offered(session);
      await keys(session, press(...flex.reference));
      await session.request('DELETE', '/actions');
      await layByNumber(session, flex.reference);
      const input = '.track-suggestion-bar [data-flex-radius-input]';
      await waitFor('the radius field', () => session.read('return !!document.querySelector(arguments[0]) || null;', [input]));
      await session.request('POST', `/element/${await element(session, input)}/click`, {});
      await keys(session, press('4', '5', '0'));
      await session.request('DELETE', '/actions');
      await waitFor('the label of the bent track', () =>
        session.read('return /^R 450/.test(document.querySelector(\'[data-testid="flex-radius-label"]\')?.textContent ?? "") || null;'),
      );
    };
    const shoot = async (name) => {
      await waitFor('the bar', () => session.read("return document.querySelector('.track-suggestion-bar .track-suggestion') ? true : null;"));
      await viewAtRest(session);
      writeFileSync(join(SHOTS, `suggestion-bar-${name}.png`), await session.screenshot());
    };
    const themeButton = async (label) => {
      const button = await element(session, `.header-icon-btn[aria-label="${label}"]`);
      await session.request('POST', `/element/${button}/click`, {});
    };
    await bendFromTheBar();
    await shoot('dark-en');
    await themeButton('Light Mode');
    await shoot('light-en');
    await session.navigate('velmora://localhost/?lng=fr');
    await waitFor('the page again', () => session.read("return document.documentElement.hasAttribute('data-velmora-ready') || null;"));
    await waitFor('the catalogue', () => session.read('return window.__velmoraMirror().infra.definitions ? true : null;'), { timeoutMs: 60000 });
    await bendFromTheBar();
    await shoot('light-fr');
    await themeButton('Mode Sombre');
    await shoot('dark-fr');
    await session.execute("localStorage.removeItem('i18nextLng');");
  });
});
