// End-to-end: turnouts and their motors, sensors, blocks and the connection audit driven from
// the page in simulation, through the real program's command table.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { appForSuite, newProject, refusalOf, valueOf } from './page.mjs';
import { binary, waitFor } from './webdriver.mjs';

describe('turnouts, sensors, blocks and the audit from the page', { timeout: 120000 }, () => {
  const app = appForSuite({ scratch: true });

  const value = (cmd, args) => valueOf(app.session, cmd, args);

  const refusal = (cmd, args) => refusalOf(app.session, cmd, args);

  async function definitionOf(track) {
    return value('get_track_definition', { id: (await value('get_track', { id: track })).definition });
  }

  // A left-hand turnout whose straight leg leads onto two straights in a row.
  async function layTurnoutAndTwoStraights() {
    const turnout = await value('add_track_instance', { vendor: 'Generic', reference: '020', position: [0, 0], rotation: 0 });
    const first = await value('add_track_instance', { vendor: 'Generic', reference: '002', position: [100, 0], rotation: 0 });
    const second = await value('add_track_instance', { vendor: 'Generic', reference: '002', position: [200, 0], rotation: 0 });
    const points = await definitionOf(turnout);
    const straight = await definitionOf(first);
    await value('connect_ports', { a: [turnout, points.ports[1]], b: [first, straight.ports[0]] });
    await value('connect_ports', { a: [first, straight.ports[1]], b: [second, straight.ports[0]] });
    return { turnout, first, second, points, straight };
  }

  it('switches a turnout by its motor and by path, and configures the motor as one undo step', async () => {
    await newProject(app.session);
    assert.equal(await value('get_execution_mode'), 'Simulation');
    const { turnout, first, points } = await layTurnoutAndTwoStraights();
    const [motor] = await value('get_actuators');
    const actuator = await value('get_actuator', { id: motor });
    assert.equal(actuator.track_id, turnout);
    assert.equal(actuator.state, 'Straight');
    assert.equal(await value('get_actuator', { id: 999 }), null);

    const diverging = await value('get_path', { id: points.paths[1] });
    assert.deepEqual(diverging.required_settings, { Motor: 'Thrown' });
    await value('switch_actuator', { id: motor, stateVal: 'Thrown' });
    assert.equal((await value('get_actuator', { id: motor })).state, 'Thrown');
    assert.equal((await value('get_track', { id: turnout })).active_path_id, points.paths[1], 'the path follows the motor');

    // Paths that need the motor are ordered for the next tick; a plain track switches at once.
    assert.equal(await value('activate_track_path', { id: turnout, pathIndex: 0 }), null);
    assert.equal(await value('activate_track_next_path', { id: turnout }), null);
    assert.equal(await refusal('activate_track_path', { id: turnout, pathIndex: 2 }), 'Path index out of bounds');
    assert.equal(await refusal('activate_track_path', { id: 999, pathIndex: 0 }), 'Track not found');
    assert.equal(await value('activate_track_path', { id: first, pathIndex: 0 }), null);

    const edit = { id: motor, address: 12, kind: 'Binary', isInverted: false, mapping: {} };
    await value('configure_actuator', { ...edit, label: 'Preview', commit: false });
    await value('configure_actuator', { ...edit, label: 'Harbour points', commit: true });
    const configured = await value('get_actuator', { id: motor });
    assert.equal(configured.label, 'Harbour points');
    assert.equal(configured.address, 12);
    assert.equal(configured.address_chosen, true);
    assert.match(await refusal('configure_actuator', { ...edit, kind: 'binary', label: 'x', commit: true }), /Binary/);
    assert.equal(await value('undo'), true);
    assert.equal((await value('get_actuator', { id: motor })).label, actuator.label, 'the preview and the commit are one step');
  });

  it('creates a sensor in a block, toggles it in simulation, and frees the block by force', async () => {
    await newProject(app.session);
    const { first, second, straight } = await layTurnoutAndTwoStraights();
    const block = await value('create_block', {
      name: 'Platform',
      from: [first, straight.ports[0]],
      to: [second, straight.ports[1]],
    });
    assert.deepEqual(await value('get_blocks'), [block]);
    assert.deepEqual(await value('get_block_tracks', { id: block }), [first, second]);
    assert.deepEqual(await value('get_all_track_to_block'), { [first]: block, [second]: block });
    assert.equal((await value('get_block_at_position', { trackId: second })).name, 'Platform');
    assert.deepEqual(await value('get_all_routes'), []);

    const path = straight.paths[0];
    const sensor = await value('create_sensor', {
      address: { type: 'S88', module: 1, port: 3 },
      isInverted: false,
      from: [first, path, 10],
      to: [first, path, 90],
      blockId: block,
    });
    assert.deepEqual(await value('get_sensors'), [sensor]);
    assert.deepEqual((await value('get_all_sensor_segments'))[sensor], [[first, path, 10, 90]]);
    assert.equal((await value('get_sensor', { id: sensor })).state, false);

    // The simulated report travels through the hardware event thread like a real one.
    assert.equal(await value('toggle_sensor', { id: sensor }), null);
    await waitFor('the sensor reported active', async () => (await value('get_sensor', { id: sensor })).state === true);
    await waitFor('the block occupied', async () => (await value('get_block', { id: block })).occupied === true);

    assert.equal(await value('force_clear_block', { id: block }), null);
    const cleared = await value('get_block', { id: block });
    assert.equal(cleared.occupied, false);
    assert.equal(cleared.reserved_by, null);
    assert.equal(await refusal('force_clear_block', { id: 999 }), 'Block not found');

    assert.equal(await value('toggle_sensor', { id: sensor }), null);
    await waitFor('the sensor reported free', async () => (await value('get_sensor', { id: sensor })).state === false);

    await value('update_sensor', {
      id: sensor,
      address: { type: 'S88', module: 2, port: 4 },
      isInverted: true,
      from: [first, path, 10],
      to: [first, path, 90],
      blockId: block,
    });
    const updated = await value('get_sensor', { id: sensor });
    assert.deepEqual(updated.address, { type: 'S88', module: 2, port: 4 });
    assert.equal(updated.is_inverted, true);

    // Shrunk onto its first track, the block carries on without the second one.
    await value('update_block_name', { id: block, name: 'Bay' });
    await value('update_block_boundaries', { id: block, from: [first, straight.ports[0]], to: [first, straight.ports[1]] });
    assert.deepEqual(await value('get_block_tracks', { id: block }), [first]);
    assert.equal(await value('get_block_at_position', { trackId: second }), null);
    assert.equal((await value('get_block', { id: block })).name, 'Bay');

    await value('delete_sensor', { id: sensor });
    assert.deepEqual(await value('get_all_sensors'), []);
    await value('delete_block', { id: block });
    assert.deepEqual(await value('get_all_blocks'), []);
    assert.equal(await value('undo'), true);
    assert.equal((await value('get_block', { id: block })).name, 'Bay', 'the deletion undone');
  });

  it('audits a project whose connection names a port its piece lacks, and repairs it', async () => {
    await newProject(app.session);
    const { second, straight } = await layTurnoutAndTwoStraights();
    assert.deepEqual(await value('audit_infrastructure'), []);
    assert.equal(await value('apply_infrastructure_fix'), 0);
    const connections = async () => (await value('get_all_connections')).map((pair) => JSON.stringify(pair)).sort();
    const joinedBefore = await connections();

    const file = join(app.dir, 'stale.vlm');
    await value('save_project', { path: file });
    const stalePort = 12345;
    const saved = readFileSync(file, 'utf8');
    const joined = new RegExp(`("track": ${second},\\s*"port": )${straight.ports[0]}`);
    assert.match(saved, joined);
    writeFileSync(file, saved.replace(joined, `$1${stalePort}`));
    await value('load_project', { path: file });
    assert.notDeepEqual(await connections(), joinedBefore, 'the stale end joins nothing');

    // The audit suggests the lowest port nothing names; the repair maps by position in the piece.
    const [lowestFree] = [...straight.ports].sort((x, y) => x - y);
    assert.deepEqual(await value('audit_infrastructure'), [
      {
        id: 1,
        track_id: second,
        port_id: stalePort,
        suggested_port_id: lowestFree,
        message: `Connection: Port ${stalePort} not found on track ${second} (reference 002)`,
      },
    ]);
    assert.equal(await value('apply_infrastructure_fix'), 1);
    assert.deepEqual(await value('audit_infrastructure'), []);
    assert.deepEqual(await connections(), joinedBefore, 'the straights joined again as they were');
  });
});
