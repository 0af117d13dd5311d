// The user's hands in the page: pointer and keyboard through WebDriver actions on the real
// elements, never a script that calls the element's handler.
import { waitFor } from './webdriver.mjs';

const SHIFT = '\uE008';
const move = (x, y) => ({ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration: 0 });

export async function pointer(session, actions) {
  await session.request('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
  });
  await session.request('DELETE', '/actions');
}

/** Runs `gesture`, then lets go of every key and button; a failure of the gesture is the one reported. */
async function releasing(session, gesture) {
  try {
    await gesture();
  } catch (error) {
    await session.request('DELETE', '/actions').catch(() => {});
    throw error;
  }
  await session.request('DELETE', '/actions');
}

// Comes to rest on a screen point the way a hand does (a small move first, so the view sees the
// pointer arrive), waits until the view has followed it and stands still, then clicks there,
// twice for a double click; Shift held from the first move to the release when asked.
export async function clickAfterHover(session, { x, y }, { double = false, shift = false } = {}) {
  const clickOnce = [
    { type: 'pointerDown', button: 0 },
    { type: 'pointerUp', button: 0 },
  ];
  const run = (actions) => session.request('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  await releasing(session, async () => {
    if (shift) await session.request('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: SHIFT }] }] });
    await run([move(x - 3, y), move(x, y)]);
    await viewAtRest(session);
    await run([move(x, y), ...clickOnce, ...(double ? clickOnce : [])]);
    if (shift) await session.request('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyUp', value: SHIFT }] }] });
  });
}

// A click on the middle of the element once it is shown, stands still and is what the page would
// hit there.
export async function click(session, selector, { shift = false } = {}) {
  const { x, y } = await elementAtRest(session, selector, { hit: true });
  if (shift) await keys(session, [{ type: 'keyDown', value: '\uE008' }]);
  await pointer(session, [move(x, y), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
  if (shift) await keys(session, [{ type: 'keyUp', value: '\uE008' }]);
}

export async function keys(session, actions) {
  await session.request('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
}

const CONTROL = '\uE009';
export const KEY = { enter: '\uE007', down: '\uE015', up: '\uE014', backspace: '\uE003', tab: '\uE004' };

export function press(...values) {
  return values.flatMap((value) => [
    { type: 'keyDown', value },
    { type: 'keyUp', value },
  ]);
}

export function typing(text) {
  return press(...[...text]);
}

// Clicks into a text field, selects what it holds and types the new text over it.
export async function typeInto(session, selector, text) {
  await click(session, selector);
  await keys(session, [{ type: 'keyDown', value: CONTROL }, ...press('a'), { type: 'keyUp', value: CONTROL }, ...press(KEY.backspace), ...typing(text)]);
  await session.request('DELETE', '/actions');
}

/**
 * The view's canvas on the page (x, y, width, height) once the view is at rest by the page's own
 * account: every frame asked for drawn, the canvas measured to the place it is given (a panel
 * opening beside it narrows that place first) and no layout transition running; and so for two
 * reads in a row, so that what is clicked next is what the screen shows. `whileMoving` lets the
 * scene keep drawing (a train running): only the view's place and size must be settled.
 */
export async function viewAtRest(session, { whileMoving = false } = {}) {
  let last = null;
  return waitFor('the view at rest', async () => {
    const now = await session.execute('return window.__velmoraViewAtRest?.() ?? null;');
    const rest = whileMoving ? now?.laidOut : now?.atRest;
    const rect = rest ? JSON.stringify(now.rect) : null;
    const same = rect !== null && rect === last;
    last = rect;
    return same ? now.rect : null;
  }, { timeoutMs: 30000 });
}

// Held still this long, over reads that each follow drawn frames.
const REST_MS = 150;

/**
 * The middle of the element once it stands still on the page (a list scrolling an opened section
 * into sight, a card sliding in): the same in every read for REST_MS, with the page at rest. Each
 * read comes two drawn frames after the element was brought into sight: the scroll's event, and a
 * long list drawing and measuring the rows it brought into sight (which moves what lies below),
 * only come with the next frame, which on a busy machine can be later than two quick reads.
 */
export async function elementAtRest(session, selector, { hit = false } = {}) {
  let last = null;
  let since = 0;
  return waitFor(`${selector} at rest`, async () => {
    const now = await session.execute(
      `const [selector, hit] = arguments;
       const e = document.querySelector(selector);
       if (!e || window.__velmoraViewAtRest?.().laidOut === false) return null;
       e.scrollIntoView({ block: 'nearest', inline: 'nearest' });
       return new Promise((resolve) => {
         const late = setTimeout(() => resolve(null), 5000);
         requestAnimationFrame(() => requestAnimationFrame(() => {
           clearTimeout(late);
           const r = e.isConnected ? e.getBoundingClientRect() : null;
           if (!r || !(r.width > 0 && r.height > 0)) return resolve(null);
           const at = { x: r.x + r.width / 2, y: r.y + r.height / 2 };
           // With \`hit\`, only where the page would hit the element (not a neighbour moved over it).
           const under = hit ? document.elementFromPoint(at.x, at.y) : e;
           resolve(under && e.contains(under) ? at : null);
         }));
       });`,
      [selector, hit],
    );
    const same = now !== null && last !== null && now.x === last.x && now.y === last.y;
    if (!same) since = Date.now();
    last = now;
    return same && Date.now() - since >= REST_MS ? now : null;
  }, { timeoutMs: 30000 });
}

/**
 * A hand's drag: comes to rest on `from`, presses once the view has followed, moves through
 * `path` (points, each reached in `stepMs`), runs `beforeRelease` (to read what the page shows
 * mid-drag), then releases where it is. Shift held throughout when asked.
 */
export async function drag(session, from, path, { stepMs = 30, shift = false, beforeRelease = null } = {}) {
  const run = (actions) => session.request('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  const last = path.at(-1) ?? from;
  await releasing(session, async () => {
    if (shift) await session.request('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: SHIFT }] }] });
    await run([move(from.x - 2, from.y), move(from.x, from.y)]);
    await viewAtRest(session);
    await run([move(from.x, from.y), { type: 'pointerDown', button: 0 }, ...path.map((p) => ({ ...move(p.x, p.y), duration: stepMs }))]);
    // A held tool may go on drawing (a brush raising the relief): only the view's place must hold.
    await viewAtRest(session, { whileMoving: true });
    if (beforeRelease) await beforeRelease();
    await run([move(last.x, last.y), { type: 'pointerUp', button: 0 }]);
    if (shift) await session.request('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyUp', value: SHIFT }] }] });
  });
}

/** The points from `a` to `b` in `count` even steps, `b` the last. */
export function stepsBetween(a, b, count) {
  return Array.from({ length: count }, (_, i) => ({
    x: Math.round(a.x + ((b.x - a.x) * (i + 1)) / count),
    y: Math.round(a.y + ((b.y - a.y) * (i + 1)) / count),
  }));
}
