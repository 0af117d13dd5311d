// End-to-end tests of the properties panel in the real engine, by pointer and keyboard: a track
// clicked in the plan shows its inspector and takes a speed limit; a block is made by picking its
// two ends in the view, with its sensors; a turnout motor is tested against a Z21 on loopback in
// the real-layout mode; a turnout without a motor says why its other path is not activated; three
// tracks are laid on a ramp; a locomotive address out of range typed in its inspector is refused
// beside the field and not saved until it is valid. The layouts themselves are set up with
// commands; everything the tests are about is done on the page's own elements.
import assert from 'node:assert/strict';
import { createSocket } from 'node:dgram';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { click as clickAtRest, clickAfterHover, keys, KEY, press as pressKeys, typeInto, viewAtRest } from './input.mjs';
import { appForSuite, appReady, locomotiveArgs, newProject, readProjectAgain, valueOf } from './page.mjs';
import { waitFor, x11 } from './webdriver.mjs';

const ZOOM = 150;
const SHOTS = process.env.VELMORA_E2E_SHOTS ?? join(process.cwd(), 'build', 'e2e-screenshots');

const mirror = (session) => session.execute('return window.__velmoraMirror();');

/** The plan camera over the origin: one scene unit (100 mm) is ZOOM pixels. */
async function planOverOrigin(session) {
  await valueOf(session, 'set_camera_state', { cameraState: { is_3d: false, position: [0, 0, 20], target: [0, 0, 0], zoom: ZOOM } });
  await readProjectAgain(session);
  await waitFor('the plan view', () => session.execute("return window.__velmoraScene?.().includes('camera-plan') || null;"));
}

/** Moves the pointer to a plan point (mm), lets the view follow it, and clicks (Shift held when asked). */
async function clickAt(session, point, { shift = false } = {}) {
  // The panel beside the view may have just opened or closed: the view is measured at rest.
  const canvas = await viewAtRest(session);
  const x = Math.round(canvas.x + canvas.width / 2 + point.x * 0.01 * ZOOM);
  const y = Math.round(canvas.y + canvas.height / 2 - point.y * 0.01 * ZOOM);
  await clickAfterHover(session, { x, y }, { shift });
}

async function element(session, selector, using = 'css selector') {
  const found = await waitFor(`the element ${selector}`, async () => {
    const reply = await session.request('POST', '/element', { using, value: selector }).catch(() => null);
    return reply ? Object.values(reply)[0] : null;
  });
  return found;
}

async function click(session, selector, using) {
  const id = await element(session, selector, using);
  await session.request('POST', `/element/${id}/click`, {});
}

async function type(session, selector, text) {
  const id = await element(session, selector);
  await session.request('POST', `/element/${id}/clear`, {});
  await session.request('POST', `/element/${id}/value`, { text });
}

const text = (session, selector) => session.execute('return document.querySelector(arguments[0])?.textContent ?? null;', [selector]);

/** Waits until the button is enabled, then clicks it. */
async function press(session, selector) {
  await waitFor(`${selector} enabled`, () => session.execute('const b = document.querySelector(arguments[0]); return (b && !b.disabled) || null;', [selector]));
  await click(session, selector);
}

async function piece(session, reference) {
  const id = await valueOf(session, 'add_track_instance', { vendor: 'Generic', reference, position: [5000, 5000], rotation: 0 });
  const definition = await valueOf(session, 'get_track_definition', { id: (await valueOf(session, 'get_track', { id })).definition });
  await valueOf(session, 'delete_track_instance', { id });
  return definition;
}

/** Straight 100 mm pieces from x = -150 mm, joined end to end. */
async function straights(session, count) {
  const ids = [];
  for (let i = 0; i < count; i += 1) {
    ids.push(await valueOf(session, 'add_track_instance', { vendor: 'Generic', reference: '002', position: [-150 + i * 100, 0], rotation: 0 }));
  }
  const definition = await valueOf(session, 'get_track_definition', { id: (await valueOf(session, 'get_track', { id: ids[0] })).definition });
  for (let i = 0; i + 1 < count; i += 1) {
    await valueOf(session, 'connect_ports', { a: [ids[i], definition.ports[1]], b: [ids[i + 1], definition.ports[0]] });
  }
  return { ids, definition };
}

/** A Z21 on 127.0.0.1 that answers the station's questions and keeps every datagram it got. */
async function loopbackZ21() {
  const socket = createSocket('udp4');
  const received = [];
  socket.on('message', (message, peer) => {
    received.push([...message]);
    const hex = message.toString('hex');
    if (hex === '04001000') socket.send(Buffer.from([0x08, 0x00, 0x10, 0x00, 1, 2, 3, 4]), peer.port, peer.address);
    if (hex === '0700400021240' + '5') socket.send(Buffer.from([0x07, 0x00, 0x40, 0x00, 0x62, 0x22, 0x00, 0x40]), peer.port, peer.address);
  });
  await new Promise((resolve) => socket.bind(0, '127.0.0.1', resolve));
  return { port: socket.address().port, received, close: () => new Promise((resolve) => socket.close(resolve)) };
}

/** The accessory orders among the datagrams: [index, output, activate]. */
function accessoryOrders(datagrams) {
  return datagrams
    .filter((d) => d.length >= 9 && d[2] === 0x40 && d[3] === 0x00 && d[4] === 0x53)
    .map((d) => [(d[5] << 8) | d[6], d[7] & 1, (d[7] & 0x08) !== 0]);
}

describe('the properties panel by pointer', { timeout: 300000 }, () => {
  const app = appForSuite();

  const fresh = async () => {
    const { session } = app;
    await newProject(session);
    await waitFor('the catalogue', async () => ((await mirror(session)).infra.definitions ? true : null), { timeoutMs: 60000 });
    await planOverOrigin(session);
    // Off the windows, the display's own pointer cannot move over the view while others' windows come and go.
    assert.equal((await x11(['park'])).code, 0);
  };

  it('shows a clicked track in its inspector and keeps the speed limit validated there', async () => {
    const { session } = app;
    await fresh();
    const { ids } = await straights(session, 1);
    await clickAt(session, { x: -100, y: 0 });
    await waitFor('the track inspector', () => session.execute("return document.querySelector('[data-testid=\"track-inspector\"]') ? true : null;"));
    assert.equal(await text(session, '[data-testid="properties-title"]'), `Track T:${ids[0]}`);

    await type(session, '[data-testid="track-speed-limit"]', '60');
    await press(session, '[data-testid="track-validate"]');
    const limit = await waitFor('the limit in the project', async () => (await mirror(session)).infra.speedLimits?.tracks?.[ids[0]] ?? null);
    assert.ok(Math.abs(limit - 60 / (87 * 0.0036)) < 0.01, `limit ${limit}`);
    await waitFor('the panel closed', () => session.execute("return document.querySelector('[data-testid=\"properties-panel\"]') ? null : true;"));
  });

  it('makes a block from two ends picked in the view, with a sensor at each end', async () => {
    const { session } = app;
    await fresh();
    const { ids, definition } = await straights(session, 3);
    // Blocks are among the sidebar's categories hidden at first.
    const addBlock = "//button[starts-with(@aria-label, 'Add') and contains(@aria-label, 'BLOCKS')]";
    if (!(await session.execute('return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue !== null;', [addBlock]))) {
      await click(session, "//button[normalize-space(.)='Show all']", 'xpath');
    }
    // "Show all" lays the sidebar out again: the button is clicked where it comes to rest.
    await clickAtRest(session, '[data-assist="add-blocks"]');
    await waitFor('the block guide', async () => ((await text(session, '.properties-panel .vli-guide__title')) === 'Create a block' ? true : null));

    // The start near the west end of the first track; the end on the middle of the last one.
    await clickAt(session, { x: -140, y: 0 });
    await waitFor('the first end', async () => ((await text(session, '.vli-guide__text'))?.includes('other end') ? true : null));
    await clickAt(session, { x: 100, y: 0 });
    await waitFor('the block form', () => session.execute("return document.querySelector('[data-testid=\"block-inspector\"]') ? true : null;"));
    assert.equal(await text(session, '[data-testid="block-start"]'), `Track T:${ids[0]} · port ${(await mirror(session)).infra.ports[definition.ports[0]].label}`);
    assert.match(await text(session, '[data-testid="block-end"]'), new RegExp(`^Track T:${ids[2]} · port `));

    await type(session, '[data-testid="block-name"]', 'Station');
    await click(session, '[data-testid="sensor-gen-points"]');
    // A first sensor of the project has no address yet: choose WIO for the start; the end follows it.
    await click(session, '.properties-panel .select-trigger');
    await click(session, "//div[@role='option'][normalize-space(.)='WIO']", 'xpath');
    await type(session, '.properties-panel [data-testid="sensor-address-pin"]', '3');
    await press(session, '[data-testid="block-save"]');

    const after = await waitFor('the block and its sensors', async () => {
      const m = await mirror(session);
      return Object.keys(m.infra.sensors.entities).length === 2 ? m : null;
    });
    const [block] = Object.values(after.infra.blocks.entities);
    assert.equal(block.name, 'Station');
    assert.deepEqual(block.from, { track: ids[0], port: definition.ports[0] });
    assert.deepEqual(block.to, { track: ids[2], port: definition.ports[1] });
    const sensors = Object.values(after.infra.sensors.entities).sort((a, b) => a.id - b.id);
    assert.deepEqual(sensors.map((s) => s.block_id), [block.id, block.id]);
    assert.deepEqual(sensors.map((s) => [s.from.track_id, s.from.abscissa, s.to.abscissa]), [
      [ids[0], 0, 10],
      [ids[2], 100, 90],
    ]);
    assert.deepEqual(sensors.map((s) => s.address), [
      { type: 'Wio', node: 0, pin: 3 },
      { type: 'Wio', node: 0, pin: 3 },
    ]);
  });

  it('makes a sensor over a stretch picked in the view, in a block chosen from the list', async () => {
    const { session } = app;
    await fresh();
    const { ids, definition } = await straights(session, 3);
    const block = await valueOf(session, 'create_block', { name: 'Yard', from: { track: ids[0], port: definition.ports[0] }, to: { track: ids[2], port: definition.ports[1] } });
    const addSensor = "//button[starts-with(@aria-label, 'Add') and contains(@aria-label, 'SENSORS')]";
    if (!(await session.execute('return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue !== null;', [addSensor]))) {
      await click(session, "//button[normalize-space(.)='Show all']", 'xpath');
    }
    // "Show all" lays the sidebar out again: the button is clicked where it comes to rest.
    await clickAtRest(session, '[data-assist="add-sensors"]');
    await waitFor('the sensor guide', async () => ((await text(session, '.properties-panel .vli-guide__title')) === 'Create a sensor' ? true : null));

    await clickAt(session, { x: -120, y: 0 });
    await waitFor('the first end', async () => ((await text(session, '.vli-guide__text'))?.includes('other end') ? true : null));
    await clickAt(session, { x: 80, y: 0 });
    await waitFor('the sensor form', () => session.execute("return document.querySelector('[data-testid=\"sensor-inspector\"]') ? true : null;"));
    assert.equal(await text(session, '[data-testid="sensor-start"]'), `Track T:${ids[0]} · 30 mm`);
    assert.equal(await text(session, '[data-testid="sensor-end"]'), `Track T:${ids[2]} · 30 mm`);

    await click(session, '.properties-panel .select-trigger');
    await click(session, "//div[@role='option'][normalize-space(.)='WIO']", 'xpath');
    await type(session, '.properties-panel [data-testid="sensor-address-node"]', '2');
    await type(session, '.properties-panel [data-testid="sensor-address-pin"]', '5');
    await click(session, `//select[@data-testid='sensor-block']/option[normalize-space(.)='Yard']`, 'xpath');
    await press(session, '[data-testid="sensor-save"]');

    const [sensor] = await waitFor('the sensor', async () => {
      const list = Object.values((await mirror(session)).infra.sensors.entities);
      return list.length === 1 ? list : null;
    });
    assert.deepEqual(sensor.address, { type: 'Wio', node: 2, pin: 5 });
    assert.equal(sensor.block_id, block);
    assert.deepEqual([sensor.from.track_id, Math.round(sensor.from.abscissa), sensor.to.track_id, Math.round(sensor.to.abscissa)], [ids[0], 30, ids[2], 30]);
  });

  it('tests a turnout motor on a Z21 in the real-layout mode, and puts the untested setting back on Cancel', async () => {
    const { session } = app;
    await fresh();
    const station = await loopbackZ21();
    try {
      await valueOf(session, 'update_hardware_config', { config: { command_stations: [{ id: 'z21', kind: 'Z21', host: '127.0.0.1', port: station.port }] } });
      await valueOf(session, 'set_execution_mode', { mode: 'Normal' });
      await waitFor('the Z21 online', async () => ((await valueOf(session, 'get_station_statuses')).z21 === 'online' ? true : null), { timeoutMs: 20000 });

      const points = await piece(session, '020');
      const turnout = await valueOf(session, 'add_track_instance', { vendor: 'Generic', reference: '020', position: [-60, 0], rotation: 0 });
      const { infra } = await mirror(session);
      const [a, b] = points.ports.slice(0, 2).map((p) => infra.ports[p].position);
      await clickAt(session, { x: -60 + (a.x + b.x) / 2, y: (a.y + b.y) / 2 });
      await waitFor('the turnout inspector', async () => ((await text(session, '[data-testid="properties-title"]'))?.startsWith(`Turnout T:${turnout}`) ? true : null));

      const [motor] = Object.values((await mirror(session)).infra.actuators.entities);
      const before = accessoryOrders(station.received).length;
      await type(session, '[data-testid="actuator-address"]', '5');
      await press(session, '[data-testid="actuator-test"]');
      const orders = await waitFor('the accessory orders', () => {
        const list = accessoryOrders(station.received).slice(before);
        return list.some(([, , on]) => !on) ? list : null;
      }, { timeoutMs: 15000 });
      // Address 5 is accessory index 4: switched on, then the pulse ends.
      assert.ok(orders.every(([index]) => index === 4), JSON.stringify(orders));
      assert.deepEqual([orders[0][2], orders.at(-1)[2]], [true, false]);
      const tested = (await mirror(session)).infra.actuators.entities[motor.id];
      assert.equal(tested.address, 5, 'the test sends the address typed');
      assert.notEqual(tested.state, motor.state);

      // Tested but not validated: the form is still changed, and Cancel puts the address back.
      assert.equal(await session.execute("return document.querySelector('[data-testid=\"track-validate\"]').disabled;"), false);
      await click(session, "//div[contains(@class,'vli-actions')]//button[normalize-space(.)='Cancel']", 'xpath');
      await waitFor('the address put back', async () => ((await mirror(session)).infra.actuators.entities[motor.id].address === motor.address ? true : null));
    } finally {
      await valueOf(session, 'set_execution_mode', { mode: 'Simulation' }).catch(() => {});
      await station.close();
    }
  });

  it('says why the other path of a turnout without a motor is not activated', async () => {
    const { session } = app;
    await fresh();
    const points = await piece(session, '020');
    const turnout = await valueOf(session, 'add_track_instance', { vendor: 'Generic', reference: '020', position: [-60, 0], rotation: 0 });
    // A layout saved before its turnout got a motor: opened again, the turnout has none.
    const dir = mkdtempSync(join(tmpdir(), 'velmora-e2e-'));
    try {
      const file = join(dir, 'motorless.vlm');
      await valueOf(session, 'save_project', { path: file });
      const document = JSON.parse(readFileSync(file, 'utf8'));
      document.infra.actuators = { next_id: 0, entities: {} };
      writeFileSync(file, JSON.stringify(document));
      await valueOf(session, 'load_project', { path: file });
      await waitFor('the turnout without its motor', async () => {
        const { infra } = await mirror(session);
        return infra.tracks?.entities?.[turnout] && Object.keys(infra.actuators?.entities ?? {}).length === 0 ? true : null;
      });
      await planOverOrigin(session);

      const { infra } = await mirror(session);
      const [a, b] = points.ports.slice(0, 2).map((p) => infra.ports[p].position);
      await clickAt(session, { x: -60 + (a.x + b.x) / 2, y: (a.y + b.y) / 2 });
      await waitFor('the turnout inspector', async () => ((await text(session, '[data-testid="properties-title"]'))?.startsWith(`Turnout T:${turnout}`) ? true : null));
      const other = points.paths.find((path) => path !== infra.tracks.entities[turnout].active_path_id);
      await press(session, `[data-testid="path-row-${other}"] button`);
      const said = await waitFor('the reason', () => text(session, '[data-testid="dialog"]'));
      assert.match(said, new RegExp(`Could not switch the turnout: No actuator found for role '\\w+' on track ${turnout}`));
      await click(session, '[data-testid="dialog-confirm"]');
      await waitFor('the dialog closed', async () => ((await text(session, '[data-testid="dialog"]')) === null ? true : null));
      assert.notEqual((await mirror(session)).infra.tracks.entities[turnout].active_path_id, other, 'nothing happened');
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it('lays three selected tracks on a ramp and reads their heights back', async () => {
    const { session } = app;
    await fresh();
    const { ids, definition } = await straights(session, 3);
    await clickAt(session, { x: -100, y: 0 });
    await waitFor('the first track selected', async () => ((await text(session, '[data-testid="properties-title"]')) === `Track T:${ids[0]}` ? true : null));
    await clickAt(session, { x: 0, y: 0 }, { shift: true });
    await clickAt(session, { x: 100, y: 0 }, { shift: true });
    await waitFor('the selected tracks', async () => ((await text(session, '[data-testid="properties-title"]')) === 'Selected tracks' ? true : null));

    await click(session, '[data-testid="tracks-mode-ramp"]');
    await waitFor('the ramp plan', async () => ((await text(session, '[data-testid="ramp-grade"]')) ? true : null));
    await type(session, '[data-testid="ramp-end-input"]', '30');
    await waitFor('the grade shown', async () => ((await text(session, '[data-testid="ramp-grade"]'))?.includes('10.0 %') ? true : null));
    await press(session, '[data-testid="tracks-lay-ramp"]');

    const [p0, p1] = definition.ports;
    const heights = await waitFor('the ramp laid', async () => {
      const tracks = (await mirror(session)).infra.tracks.entities;
      const list = ids.map((id) => tracks[id].port_altitudes ?? {});
      return list[2][p1] === 30 ? list : null;
    });
    assert.deepEqual(heights.map((h) => [h[p0] ?? 0, h[p1] ?? 0]), [
      [0, 10],
      [10, 20],
      [20, 30],
    ]);
  });
  it('refuses a locomotive address out of range typed in its inspector, says why beside it and saves it once valid', async () => {
    const { session } = app;
    await fresh();
    const id = await valueOf(session, 'create_locomotive', locomotiveArgs({ name: 'Ceres', address: 3 }));
    const field = '[data-testid="loco-address"]';
    const reason = () => session.execute(`return document.querySelector('${field}')?.closest('.vli-field')?.querySelector('.vli-error')?.textContent ?? null;`);
    const saveEnabled = () => session.execute('return document.querySelector(\'[data-testid="loco-save"]\')?.disabled === false;');
    const theme = (light) =>
      waitFor(light ? 'the light theme' : 'the dark theme', async () => ((await session.execute("return document.documentElement.getAttribute('data-theme');")) === (light ? 'light' : null) ? true : null));
    const shot = async (name) => {
      mkdirSync(SHOTS, { recursive: true });
      writeFileSync(join(SHOTS, `inspectors-address-refused-${name}.png`), await session.screenshot());
    };
    /** Opens the inspector by the locomotive's card, types the address by keyboard and leaves the field with Tab. */
    const typeAddress = async (address) => {
      if (!(await session.execute(`return document.querySelector('${field}') ? true : null;`))) {
        await clickAtRest(session, `[data-testid="loco-card-${id}"] .loco-card__name`);
        await waitFor('the address in the inspector', async () => ((await session.execute(`return document.querySelector('${field}')?.value;`)) === '3' ? true : null));
      }
      await typeInto(session, field, address);
      await keys(session, pressKeys(KEY.tab));
      await session.request('DELETE', '/actions');
    };

    await typeAddress('20000');
    assert.equal(await waitFor('the reason beside the address', reason), 'From 1 to 10,239.');
    assert.equal(await session.execute(`return document.querySelector('${field}').value;`), '20000');
    assert.equal(await saveEnabled(), false);
    assert.equal((await mirror(session)).locomotives.entities[id].address, 3);
    assert.equal((await valueOf(session, 'get_locomotive', { id })).address, 3);
    await shot('dark-en');
    await clickAtRest(session, 'button[aria-label="Light Mode"]');
    await theme(true);
    await shot('light-en');

    await session.navigate('velmora://localhost/?lng=fr');
    await appReady(session);
    await typeAddress('0');
    // The engine groups thousands with a narrow or a plain no-break space, as its French says.
    assert.equal((await waitFor('the reason in French', reason)).replace(/[\u00a0\u202f]/g, ' '), 'De 1 à 10 239.');
    await shot('light-fr');
    await clickAtRest(session, 'button[aria-label="Mode Sombre"]');
    await theme(false);
    await shot('dark-fr');
    await session.execute("localStorage.removeItem('i18nextLng');");
    await session.navigate('velmora://localhost/');
    await appReady(session);

    await typeAddress('42');
    await waitFor('the reason gone', async () => ((await reason()) === null ? true : null));
    await press(session, '[data-testid="loco-save"]');
    await waitFor('the address saved', async () => ((await mirror(session)).locomotives.entities[id]?.address === 42 ? true : null));
  });
});
