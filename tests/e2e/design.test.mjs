// End-to-end: levels, altitudes and ramps, speed limits, the baseboard and terrain, scenery, the
// bill of materials and the voice model asked from the page, through the real program's command
// table.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';

import { appForSuite, newProject, refusalOf, valueOf } from './page.mjs';

describe('design and voice commands from the page', { timeout: 120000 }, () => {
  const app = appForSuite({ scratch: true });

  const value = (cmd, args) => valueOf(app.session, cmd, args);

  const refusal = (cmd, args) => refusalOf(app.session, cmd, args);

  // Three 100 mm straights joined end to end, with their piece.
  async function threeStraights() {
    const ids = [];
    for (let i = 0; i < 3; i += 1) {
      ids.push(await value('add_track_instance', { vendor: 'Generic', reference: '002', position: [i * 100, 0], rotation: 0 }));
    }
    const piece = await value('get_track_definition', { id: (await value('get_track', { id: ids[0] })).definition });
    await value('connect_ports', { a: [ids[0], piece.ports[1]], b: [ids[1], piece.ports[0]] });
    await value('connect_ports', { a: [ids[1], piece.ports[1]], b: [ids[2], piece.ports[0]] });
    return { ids, piece };
  }

  it('creates a level, lists it, and reads the bill of materials and the voice status', async () => {
    await newProject(app.session);
    const before = await value('get_levels');
    await value('create_level', { name: 'Upper', altitude: 120 });
    const levels = await value('get_levels');
    assert.equal(JSON.stringify(levels).includes('Upper'), true, JSON.stringify(levels));
    assert.notDeepEqual(levels, before);
    assert.ok((await app.session.invoke('get_bill_of_materials')).ok);
    assert.equal(await value('check_voice_model_status'), false);
  });

  it('lays a ramp between two levels, moves tracks between levels and keeps the grade limits', async () => {
    await newProject(app.session);
    const { ids, piece } = await threeStraights();
    const low = await value('create_level', { name: 'Low', altitude: 0 });
    const high = await value('create_level', { name: 'High', altitude: 60 });
    await value('update_level', { id: high, name: 'Upper', altitude: 30 });
    assert.deepEqual((await value('get_levels')).entities[high], { id: high, name: 'Upper', altitude: 30 });

    const plan = await value('plan_ramp', { ids });
    assert.equal(plan.length, 300);
    assert.deepEqual(plan.tracks, ids);
    const ramp = await value('create_ramp', { ids, startAltitude: 0, endAltitude: 30 });
    assert.equal(ramp.end_altitude, 30);
    const middle = await value('get_track', { id: ids[1] });
    assert.deepEqual(middle.port_altitudes, { [piece.ports[0]]: 10, [piece.ports[1]]: 20 });
    assert.equal(await refusal('plan_ramp', { ids: [] }), 'ramp.error.empty');
    assert.equal(await refusal('create_ramp', { ids: [ids[0], ids[2]] }), 'ramp.error.not_a_chain');

    await value('set_tracks_altitude', { ids: [ids[2]], altitude: 30 });
    await value('set_track_altitudes', { id: ids[0], altitudes: { [piece.ports[0]]: 0, [piece.ports[1]]: 0 } });
    assert.deepEqual(await value('get_tracks_on_level', { id: high }), [ids[2]]);
    assert.deepEqual(await value('get_tracks_on_level', { id: low }), [ids[0]]);
    assert.equal(await refusal('delete_level', { id: high }), 'level.error.has_tracks');
    await value('delete_level', { id: high, moveTo: low });
    assert.deepEqual(Object.keys((await value('get_levels')).entities), [String(low)]);
    assert.deepEqual(await value('get_tracks_on_level', { id: low }), [ids[0], ids[2]]);

    await value('set_grade_limits', { maxGrade: 2.5, maxGradeChange: 0.5 });
    await value('set_min_flex_radius', { minFlexRadius: 300 });
    const metadata = await value('get_project_metadata');
    assert.equal(metadata.max_grade, 2.5);
    assert.equal(metadata.max_grade_change, 0.5);
    assert.equal(metadata.min_flex_radius, 300);
  });

  it('sets and clears speed limits on a track, a block and a turnout', async () => {
    await newProject(app.session);
    const { ids, piece } = await threeStraights();
    const block = await value('create_block', { name: 'Yard', from: [ids[0], piece.ports[0]], to: [ids[1], piece.ports[1]] });
    const turnout = await value('add_track_instance', { vendor: 'Generic', reference: '020', position: [0, 300], rotation: 0 });
    await value('set_track_speed_limit', { id: ids[2], speed: 40 });
    await value('set_block_speed_limit', { id: block, speed: 30 });
    await value('set_diverging_speed_limit', { id: turnout, speed: 20 });
    assert.deepEqual(await value('get_speed_limits'), {
      tracks: { [ids[2]]: 40 },
      blocks: { [block]: 30 },
      diverging: { [turnout]: 20 },
    });
    await value('set_track_speed_limit', { id: ids[2] });
    await value('set_block_speed_limit', { id: block, speed: null });
    assert.deepEqual(await value('get_speed_limits'), { tracks: {}, blocks: {}, diverging: { [turnout]: 20 } });
    assert.equal(await value('undo'), true);
    assert.deepEqual((await value('get_speed_limits')).blocks, { [block]: 30 }, 'the cleared limit undone');
  });

  it('lays a baseboard and a terrain on it, shapes and removes the terrain', async () => {
    await newProject(app.session);
    const outline = [[0, 0], [1000, 0], [1000, 1000], [0, 1000]];
    assert.equal(await refusal('create_terrain', { origin: { x: 0, y: 0 }, cellSize: 100, cols: 11, rows: 11 }), 'terrain.error.no_baseboard');
    await value('set_baseboard', { baseboard: { outline } });
    assert.deepEqual((await value('get_baseboard')).outline, outline.map(([x, y]) => ({ x, y })));
    await value('create_terrain', { origin: { x: 0, y: 0 }, cellSize: 100, cols: 11, rows: 11 });
    // Two samples of little-endian 16-bit heights.
    await value('apply_terrain_patch', { col: 0, row: 0, cols: 2, rows: 1, heights: Buffer.from([1, 0, 2, 0]).toString('base64') });
    assert.equal(
      await refusal('apply_terrain_patch', { col: 10, row: 0, cols: 2, rows: 1, heights: Buffer.from([1, 0, 2, 0]).toString('base64') }),
      'terrain.error.invalid_patch',
    );
    const terrain = (await value('get_scenery')).terrain;
    assert.equal(terrain.cols, 11);
    assert.equal(await refusal('set_baseboard', {}), 'baseboard.error.terrain_needs_it');
    await value('delete_terrain');
    assert.equal((await value('get_scenery')).terrain, null);
    await value('set_baseboard', {});
    assert.equal(await value('get_baseboard'), null);
  });

  it('places, moves, copies, lifts and deletes scenery, and puts a track in a tunnel', async () => {
    await newProject(app.session);
    const { ids } = await threeStraights();
    const tree = { type: 'Tree', variant: 'Poplar', height: 30, color: '#00ff00' };
    const first = await value('create_scenery_object', { kind: tree, position: [10, 20], rotation: 0, altitude: 0 });
    await value('move_scenery_objects', { moves: [{ id: first, position: [50, 60], rotation: 90 }] });
    const [copy] = await value('duplicate_scenery_objects', { ids: [first], offset: [100, 0] });
    await value('set_scenery_altitude', { ids: [first], altitude: 12 });
    await value('set_scenery_on_terrain', { ids: [copy] });
    await value('set_track_structures', { tracks: [ids[1]], choice: { Tunnel: null } });
    let scenery = await value('get_scenery');
    assert.deepEqual(scenery.objects.entities[first].position, { x: 50, y: 60 });
    assert.equal(scenery.objects.entities[first].rotation, 90);
    assert.equal(scenery.objects.entities[first].altitude, 12);
    assert.deepEqual(scenery.objects.entities[copy].position, { x: 150, y: 60 });
    assert.equal(scenery.objects.entities[copy].on_terrain, true);
    assert.deepEqual(scenery.structures, { [ids[1]]: 'Tunnel' });

    const object = { ...scenery.objects.entities[copy], kind: { ...tree, height: 45, seed: 0 } };
    await value('update_scenery_object', { object });
    assert.equal((await value('get_scenery')).objects.entities[copy].kind.height, 45);
    await value('delete_scenery_objects', { ids: [first] });
    scenery = await value('get_scenery');
    assert.deepEqual(Object.keys(scenery.objects.entities), [String(copy)]);
    assert.equal(await value('undo'), true);
    assert.ok((await value('get_scenery')).objects.entities[first], 'the deletion undone');
  });

  it('lists the pieces to buy and saves the list to a file', async () => {
    await newProject(app.session);
    await threeStraights();
    const bill = await value('get_bill_of_materials');
    const straights = bill.tracks.find((row) => row.reference === '002');
    assert.equal(straights.pieces, 3);
    const file = join(app.dir, 'pieces.csv');
    await value('save_bill_of_materials', { path: file, contents: 'reference;pieces\n002;3\n' });
    assert.equal(readFileSync(file, 'utf8'), '\uFEFFreference;pieces\n002;3\n', 'after a byte-order mark for spreadsheets');
    assert.equal(await refusal('save_bill_of_materials', { path: join(app.dir, 'pieces.txt'), contents: '' }), `Not a CSV file: ${join(app.dir, 'pieces.txt')}`);
  });

  it('refuses to interpret a sentence or install a model without a model archive', async () => {
    assert.equal(await refusal('parse_voice_command', { text: 'stop all trains' }), 'voice.error.model_missing');
    assert.equal(await refusal('install_voice_model', { path: join(app.dir, 'missing.zip') }), 'voice.error.wrong_archive');
    assert.equal(await value('check_voice_model_status'), false, 'nothing installed');
  });
});
