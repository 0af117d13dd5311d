// The user's hands in the page: pointer and keyboard through WebDriver actions on the real
// elements, never a script that calls the element's handler.
import { waitFor } from './webdriver.mjs';

const move = (x, y) => ({ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration: 0 });

export async function pointer(session, actions) {
  await session.request('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
  });
  await session.request('DELETE', '/actions');
}

// The middle of the first element the selector finds, once it is there and has a size.
export function centreOf(session, selector) {
  return waitFor(`the element ${selector}`, () =>
    session.execute(
      `const e = document.querySelector(arguments[0]);
       if (!e) return null;
       // Brought into sight first, as the user scrolls to what they mean to touch.
       e.scrollIntoView({ block: 'nearest', inline: 'nearest' });
       const r = e.getBoundingClientRect();
       return r.width > 0 && r.height > 0 ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;`,
      [selector],
    ),
  { timeoutMs: 20000 });
}

// Comes to rest on a screen point the way a hand does (a small move first, so the view sees the
// pointer arrive), waits for the view to follow it, then clicks there, twice for a double click.
export async function clickAfterHover(session, { x, y }, { hoverMs = 300, settleMs = 1200, double = false } = {}) {
  const clickOnce = [
    { type: 'pointerDown', button: 0 },
    { type: 'pointerUp', button: 0 },
  ];
  await pointer(session, [
    move(x - 3, y),
    { type: 'pause', duration: hoverMs },
    move(x, y),
    { type: 'pause', duration: settleMs },
    ...clickOnce,
    ...(double ? clickOnce : []),
  ]);
}

export async function click(session, selector, { shift = false } = {}) {
  const { x, y } = await centreOf(session, selector);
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

/** The view's canvas on the page once it has stopped moving: a panel slides in as it opens. */
export async function steadyCanvas(session) {
  let last = null;
  return waitFor('the view at rest', async () => {
    const now = await session.execute(`const c = document.querySelector('[data-testid="track-canvas"] canvas');
                                       if (!c) return null; const r = c.getBoundingClientRect(); return { x: r.left, y: r.top, width: r.width, height: r.height };`);
    const same = now !== null && last !== null && JSON.stringify(now) === JSON.stringify(last);
    last = now;
    if (!same) await new Promise((done) => setTimeout(done, 250));
    return same ? now : null;
  });
}
