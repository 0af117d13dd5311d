// End-to-end tests of laying track by pointer in the real engine: a piece found and chosen in the
// track library follows the pointer over the plan, snaps onto the free end of the layout, and a
// click lays it joined to what it meets.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { clickAfterHover, viewAtRest } from './input.mjs';
import { newProject, readProjectAgain, startApp, stopApp, valueOf as answer } from './page.mjs';
import { waitFor, x11 } from './webdriver.mjs';

const ZOOM = 100;

const mirror = (session) => session.read('return window.__velmoraMirror();');

/** The plan camera over the origin: one scene unit (100 mm) is ZOOM pixels. */
async function planOverOrigin(session) {
  await answer(session, 'set_camera_state', { cameraState: { is_3d: false, position: [0, 0, 20], target: [0, 0, 0], zoom: ZOOM } });
  await readProjectAgain(session);
}

/** Moves the pointer to a plan point (mm), lets the view follow it, and clicks without moving. */
async function clickAt(session, point) {
  const canvas = await viewAtRest(session);
  const x = Math.round(canvas.x + canvas.width / 2 + point.x * 0.01 * ZOOM);
  const y = Math.round(canvas.y + canvas.height / 2 - point.y * 0.01 * ZOOM);
  await clickAfterHover(session, { x, y });
}

/** A page element by CSS selector, for the driver's own clicks and typing. */
async function element(session, selector) {
  return Object.values(await session.request('POST', '/element', { using: 'css selector', value: selector }))[0];
}

/** Searches the track library for the piece as a user types, and clicks its card. */
async function chooseFromLibrary(session, piece) {
  const search = await element(session, '.track-library input[type="search"]');
  await session.request('POST', `/element/${search}/clear`, {});
  await session.request('POST', `/element/${search}/value`, { text: piece.reference });
  const card = `.track-library .library-card[data-piece="${piece.id}"]`;
  await waitFor(`the card of ${piece.reference} in a list narrowed by the search`, () =>
    session.read(
      `const listed = Number(document.querySelector('.track-library .library-list')?.dataset.count);
       return (listed < Object.keys(window.__velmoraMirror().infra.definitions).length && !!document.querySelector(arguments[0])) || null;`,
      [card],
    ),
  );
  // Scrolled into sight first, as the user does: once the library follows the last piece laid,
  // its notice pushes the card below the sidebar's fold, where the driver, seeing it inside the
  // window, would click the footer over it instead.
  await session.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'nearest' });", [card]);
  await session.request('POST', `/element/${await element(session, card)}/click`, {});
  await waitFor(`${piece.reference} chosen`, () => session.execute('return document.querySelector(arguments[0])?.classList.contains("selected") || null;', [card]));
}

describe('laying track by pointer', { timeout: 300000 }, () => {
  let own;
  let driver;
  let session;

  before(async () => {
    ({ own, driver, session } = await startApp());
    // Off the windows, the display's own pointer cannot send the view moves of its own while
    // other suites' windows come and go above it.
    assert.equal((await x11(['park'])).code, 0);
    await waitFor('the catalogue', async () => ((await mirror(session)).infra.definitions ? true : null), { timeoutMs: 60000 });
  });

  after(async () => {
    await stopApp({ session, driver, own });
  });

  it('lays three pieces from the library, each joined to the one before', async () => {
    await newProject(session);
    await planOverOrigin(session);
    await waitFor('the plan view', () => session.read("return window.__velmoraScene?.().includes('camera-plan') || null;"));
    const { infra } = await mirror(session);
    const straight = (d) => {
      const [a, b] = d.ports.map((id) => infra.ports[String(id)]);
      return Math.abs(a.position.y) < 1e-6 && Math.abs(b.position.y) < 1e-6 && b.position.x - a.position.x > 150;
    };
    const piece = Object.values(infra.definitions).find(
      (d) => d.track_type === 'Fixed' && d.scale === 'HO' && d.paths.length === 1 && d.ports.length === 2 && straight(d),
    );
    assert.ok(piece, 'a straight HO piece in the catalogue');
    const [first, second] = piece.ports.map((id) => infra.ports[String(id)].position);
    await chooseFromLibrary(session, piece);
    await waitFor('the piece under the pointer', () => session.read("return window.__velmoraScene?.().includes('track-ghost') || null;"));

    // The first piece where its first port is under the pointer; then at each free end, 8 mm off.
    const span = { x: second.x - first.x, y: second.y - first.y };
    const ends = [{ x: 0, y: 0 }];
    for (let i = 1; i < 3; i += 1) ends.push({ x: span.x * i + 8, y: span.y * i + 6 });
    for (const [i, point] of ends.entries()) {
      if (i > 0) await chooseFromLibrary(session, piece);
      await clickAt(session, point);
      await waitFor(`piece ${i + 1} laid`, async () => Object.keys((await mirror(session)).infra.tracks.entities).length === i + 1 || null);
      if (i === 0) {
        // Laid where the click was, its first port under the pointer (a pixel is a millimetre here).
        const [laid] = Object.values((await mirror(session)).infra.tracks.entities);
        assert.ok(Math.hypot(laid.position.x + first.x, laid.position.y + first.y) < 3, `the first piece at ${JSON.stringify(laid.position)}`);
      }
    }

    const after = await mirror(session);
    const ids = Object.keys(after.infra.tracks.entities).map(Number).sort((a, b) => a - b);
    assert.equal(ids.length, 3);
    const joined = (a, b) => after.infra.connections.some(([x, y]) => x.track === a && y.track === b);
    assert.ok(joined(ids[0], ids[1]) && joined(ids[1], ids[2]), `connections: ${JSON.stringify(after.infra.connections)} tracks: ${JSON.stringify(Object.values(after.infra.tracks.entities).map((t) => [t.position, t.rotation]))} ports: ${JSON.stringify([first, second])}`);
    assert.equal(joined(ids[0], ids[2]), false);
    for (const id of ids) assert.equal(after.infra.tracks.entities[id].rotation % 360, 0);
  });
});
