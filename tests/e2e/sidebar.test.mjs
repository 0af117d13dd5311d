// End-to-end tests of the sidebar's lists in the real engine: a locomotive created in
// simulation gets its driving card, which follows the mirror and locks driving while the layout
// is edited.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startApp, stopApp, valueOf } from './page.mjs';
import { waitFor } from './webdriver.mjs';

describe('sidebar lists', { timeout: 120000 }, () => {
  let driver;
  let session;
  let own;

  before(async () => {
    ({ own, driver, session } = await startApp());
  });

  after(async () => {
    await stopApp({ session, driver, own });
  });

  const value = (cmd, args) => valueOf(session, cmd, args);

  const card = (id) =>
    session.execute(
      `const card = document.querySelector('[data-testid="loco-card-' + arguments[0] + '"]');
       if (!card) return null;
       const slider = card.querySelector('input[type="range"]');
       return { text: card.textContent, sliderLocked: slider ? slider.disabled : null, classes: card.className };`,
      [id],
    );

  it('shows a new locomotive as a card, locked for driving while the layout is edited, and selects it', async () => {
    await value('new_project');
    assert.equal(await value('get_execution_mode'), 'Simulation');
    const id = await value('create_locomotive', {
      name: 'Ceres',
      address: 3,
      forwardDirection: true,
      scale: 'HO',
      speedSteps: 128,
      maxSpeed: 300,
      calibrationTable: [],
      functions: [{ f_num: 0, label: 'Lights', func_type: 'Toggle' }],
      representation: { type: 'Glb', model: 'BB67000' },
    });
    const shown = await waitFor('the card', () => card(id), { timeoutMs: 20000 });
    assert.match(shown.text, /Ceres/);
    assert.equal(shown.sliderLocked, true, 'no driving while editing');
    assert.match(shown.classes, /is-off-network/);

    await session.execute(`document.querySelector('[data-testid="loco-card-' + arguments[0] + '"]').click();`, [id]);
    await waitFor('the card selected', async () => ((await card(id)).classes.includes('selected') ? true : null));
  });
});
