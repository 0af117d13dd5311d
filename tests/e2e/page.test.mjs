// End-to-end tests of the page's spine in the real program.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { appForSuite } from './page.mjs';
import { waitFor } from './webdriver.mjs';

describe('page spine', { timeout: 120000 }, () => {
  const app = appForSuite();

  it('is ready only with its mirror in place and filled', async () => {
    const state = await app.session.execute(
      `const m = window.__velmoraMirror?.(); return { mirror: !!m, filled: (m?.snapshotVersion ?? 0) >= 1 };`,
    );
    assert.deepEqual(state, { mirror: true, filled: true });
  });

  it('holds the open project in the mirror once the page has started', async () => {
    const mirror = await waitFor(
      'the first refetch and the catalogue',
      async () => {
        const text = await app.session.read(
          `const m = window.__velmoraMirror(); return m.snapshotVersion >= 1 && m.infra.ports ? JSON.stringify(m) : null;`,
        );
        return text ? JSON.parse(text) : null;
      },
      { timeoutMs: 60000 },
    );
    const answer = async (cmd) => {
      const reply = await app.session.invoke(cmd);
      assert.equal(reply.ok, true, `${cmd}: ${JSON.stringify(reply)}`);
      return reply.value;
    };
    assert.deepEqual(mirror.infra.tracks.entities, {});
    assert.deepEqual(mirror.infra.connections, []);
    assert.deepEqual(mirror.hardware, await answer('get_hardware_config'));
    assert.deepEqual(mirror.infra.levels, await answer('get_levels'));
    assert.deepEqual(mirror.infra.speedLimits, await answer('get_speed_limits'));
    assert.equal(mirror.baseboard, (await answer('get_baseboard')) ?? null);
    const definitions = await answer('get_track_definitions');
    assert.ok(definitions.length > 0, 'the catalogue has pieces');
    assert.deepEqual(Object.keys(mirror.infra.definitions).sort(), definitions.map(String).sort());
    assert.equal(await app.session.execute('return document.querySelector(\'[role="alert"]\');'), null);
  });

  it('stops delivering an event to the page once its listener is removed', async () => {
    await app.session.execute(`
      window.__seen = [];
      const deliver = window.__velmoraEvents;
      window.__velmoraEvents = (batch) => { for (const [e] of JSON.parse(batch)) window.__seen.push(e); deliver(batch); };`);
    const post = (cmd, args) => app.session.invoke(cmd, args);
    const gone = await post('plugin:event|listen', { event: 'e2e-gone' });
    await post('plugin:event|listen', { event: 'e2e-marker' });
    await post('plugin:event|emit', { event: 'e2e-gone', payload: 1 });
    assert.deepEqual(await post('plugin:event|unlisten', { event: 'e2e-gone', eventId: gone.value }), { ok: true, value: null });
    await post('plugin:event|emit', { event: 'e2e-gone', payload: 2 });
    await post('plugin:event|emit', { event: 'e2e-marker', payload: 3 });
    const seen = await waitFor('the marker', async () => {
      const names = await app.session.execute('return window.__seen;');
      return names.includes('e2e-marker') ? names : null;
    });
    assert.deepEqual(seen.filter((e) => e === 'e2e-gone'), ['e2e-gone']);
  });

  it("shows a command's failure in the toast in the page's language", async () => {
    const error = { key: 'travel.error.internal', params: {} };
    const armed = await app.session.invoke('plugin:automation|fail_next', { command: 'get_track_catalogue', error });
    assert.deepEqual(armed, { ok: true, value: null });
    await app.session.navigate('velmora://localhost/?lng=fr');
    try {
      const shown = await waitFor('the toast', async () =>
        app.session.execute(`return document.querySelector('[role="alert"]')?.textContent ?? null;`),
      );
      assert.equal(shown, 'ERREUR: Impossible de charger le réseau : Erreur interne×');
    } finally {
      await app.session.execute(`localStorage.removeItem('i18nextLng');`);
    }
  });
});
