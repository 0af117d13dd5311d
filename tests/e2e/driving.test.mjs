// End-to-end: a locomotive's speed, set from the page in simulation, moves its train through the
// execution loop's ticks.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { appForSuite, valueOf } from './page.mjs';
import { waitFor } from './webdriver.mjs';

describe('driving a train from the page', { timeout: 120000 }, () => {
  const app = appForSuite({ scratch: true });

  const value = (cmd, args) => valueOf(app.session, cmd, args);

  it('sets a speed in the Manual mode and sees the train speed up and move', async () => {
    // The oval example has a train standing on its track; it is opened for driving.
    await value('open_example', { name: '1-oval/HO-maerklin-c' });
    const file = join(app.dir, 'oval.vlm');
    await value('save_project', { path: file });
    const document = JSON.parse(readFileSync(file, 'utf8'));
    document.interaction_mode = 'Manual';
    writeFileSync(file, JSON.stringify(document));
    await value('load_project', { path: file });
    assert.equal(await value('get_execution_mode'), 'Simulation');
    assert.equal(await value('get_interaction_mode'), 'Manual');

    const [id] = await value('get_locomotives');
    const standing = await value('get_locomotive', { id });
    assert.equal(standing.speed, 0);
    assert.equal(standing.status, 'Stopped');

    assert.equal(await value('set_locomotive_speed', { id, speed: 80 }), null);
    const moving = await waitFor('the train under way', async () => {
      const view = await value('get_locomotive', { id });
      const moved = JSON.stringify(view.position) !== JSON.stringify(standing.position);
      return view.speed > 0 && moved ? view : null;
    });
    assert.equal(moving.target_speed, 80);
    assert.equal(moving.status, 'Running');
    assert.ok(moving.speed <= 80, `ramped towards its target, not past it: ${moving.speed}`);

    assert.equal(await value('set_locomotive_speed', { id, speed: 0 }), null);
    const stopped = await waitFor('the train stopped', async () => {
      const view = await value('get_locomotive', { id });
      return view.speed === 0 ? view : null;
    });
    assert.equal(stopped.status, 'Stopped');
  });
});
