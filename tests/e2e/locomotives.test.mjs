// End-to-end: locomotives created, read and driven from the page in simulation, and two of them
// composed into one train, through the real program's command table.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { appForSuite, valueOf } from './page.mjs';

describe('locomotives and trains from the page', { timeout: 120000 }, () => {
  const app = appForSuite();

  const value = (cmd, args) => valueOf(app.session, cmd, args);

  function locomotiveSettings(name, address) {
    return {
      name,
      address,
      forwardDirection: true,
      scale: 'HO',
      speedSteps: 128,
      maxSpeed: 300,
      calibrationTable: [],
      functions: [{ f_num: 0, label: 'Lights', func_type: 'Toggle' }],
      representation: { type: 'Glb', model: 'BB67000' },
    };
  }

  const locomotive = (id) => ({ type: 'Locomotive', id, reversed: false });

  it('creates, reads and drives a locomotive, then composes a train of two', async () => {
    assert.deepEqual(await app.session.invoke('new_project'), { ok: true, value: [] });
    assert.equal(await value('get_execution_mode'), 'Simulation');

    const first = await value('create_locomotive', locomotiveSettings('Ceres', 3));
    const second = await value('create_locomotive', locomotiveSettings('Vesta', 4));
    assert.deepEqual(await value('get_locomotives'), [first, second]);

    const view = await value('get_locomotive', { id: first });
    assert.equal(view.name, 'Ceres');
    assert.equal(view.address, 3);
    assert.equal(view.length_mm, 17090 / 87, 'the default length of the model in its scale');
    assert.equal(view.status, 'OffNetwork');
    assert.deepEqual(view.active_functions, []);
    assert.equal(await value('get_locomotive_speed_steps', { id: first, speedMms: 150 }), 64);

    // While the layout is edited a locomotive may only be stopped.
    assert.equal(await value('set_locomotive_speed', { id: first, speed: 0 }), null);
    assert.deepEqual(await app.session.invoke('set_locomotive_speed', { id: first, speed: 0.5 }), {
      ok: false,
      error: 'Locomotives can only be stopped while editing the layout',
    });
    assert.equal(await value('set_locomotive_function', { id: first, index: 0, active: true }), null);
    assert.deepEqual((await value('get_locomotive', { id: first })).active_functions, [0]);

    const trains = await value('get_all_trains');
    assert.deepEqual(trains.map((t) => t.name), ['Ceres', 'Vesta']);
    const [ceresTrain, vestaTrain] = trains;

    const composition = [locomotive(first), locomotive(second)];
    const preview = await value('preview_train_composition', { trainId: ceresTrain.id, composition });
    assert.equal((await value('get_all_trains')).length, 2, 'the preview changes nothing');

    assert.equal(await value('set_train_composition', { trainId: ceresTrain.id, composition }), null);
    const composed = await value('get_all_trains');
    assert.deepEqual(composed.map((t) => t.id), [ceresTrain.id], "the second locomotive's train is gone");
    assert.deepEqual(composed[0].composition, composition);
    assert.equal(composed[0].length_mm, preview.length_mm);
    assert.ok(!composed.some((t) => t.id === vestaTrain.id));

    assert.equal(await value('set_train_name', { trainId: ceresTrain.id, name: 'Pair' }), null);
    assert.equal(await value('set_train_cruise_speed', { trainId: ceresTrain.id, speed: 120 }), null);
    const named = (await value('get_all_trains'))[0];
    assert.equal(named.name, 'Pair');
    assert.equal(named.cruise_speed, 120);
  });
});
