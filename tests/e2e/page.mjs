// What the suites do inside the page: wait for it, and listen to the back end's events there.
import assert from 'node:assert/strict';

import { waitFor } from './webdriver.mjs';

// Captures every event batch the back end delivers, then hands it on to the page's bridge.
const CAPTURE_EVENTS = `
  if (!window.__e2eEvents) {
    window.__e2eEvents = [];
    const deliver = window.__velmoraEvents;
    window.__velmoraEvents = (batch) => {
      for (const entry of JSON.parse(batch)) window.__e2eEvents.push(entry);
      if (deliver) deliver(batch);
    };
  }`;

export async function appRendered(session) {
  return waitFor('the page', async () => {
    const text = await session.execute(`const h = document.querySelector('.app-name'); return h ? h.textContent : null;`);
    return text === 'Velmora';
  });
}

export async function listenInPage(session, event) {
  await session.execute(CAPTURE_EVENTS);
  const reply = await session.invoke('plugin:event|listen', { event });
  assert.equal(reply.ok, true, JSON.stringify(reply));
  return reply.value;
}

// As JSON text, so that the members keep the order in which the back end wrote them.
export async function eventsOf(session, event) {
  const text = await session.execute(
    `return JSON.stringify(window.__e2eEvents.filter(([e]) => e === arguments[0]).map(([, p]) => p));`,
    [event],
  );
  return JSON.parse(text);
}

// The names of every captured event, in arrival order.
export async function eventNames(session) {
  return session.execute(`return window.__e2eEvents.map(([e]) => e);`);
}
