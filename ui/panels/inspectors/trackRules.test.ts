import { describe, expect, it, vi } from 'vitest';

import {
  gradeLines,
  levelOfHeights,
  nextActuatorState,
  parseAccessoryAddress,
  repairedActuator,
  runSteps,
  validateSteps,
  drawnLength,
  type ActuatorCopy,
  type RequiringPath,
  type TrackForm,
} from './trackRules';
import { highestAccessoryAddress } from '../../view/scene';

const path = (id: number, settings: Record<string, string>, length = 100, from = 1, to = 2): RequiringPath => ({
  id,
  from_port: from,
  to_port: to,
  length,
  required_settings: settings,
});

const actuator = (change: Partial<ActuatorCopy> = {}): ActuatorCopy => ({
  id: 1,
  role: 'M1',
  kind: 'Binary',
  label: '',
  address: 0,
  is_inverted: false,
  mapping: {},
  state: 'Straight',
  ...change,
});

describe('the actuator kind repair', () => {
  it.each<[string, RequiringPath[], Partial<ActuatorCopy>, string, Record<string, number>]>([
    ['no state required', [path(1, {})], { kind: 'Binary' }, 'Discrete', {}],
    ['Straight and Thrown', [path(1, { M1: 'Straight' }), path(2, { M1: 'Thrown' })], { kind: 'Mapping' }, 'Binary', {}],
    ['Thrown alone', [path(1, { M1: 'Thrown' })], { kind: 'Discrete' }, 'Binary', {}],
    [
      'three positions in path order',
      [path(1, { M1: 'Straight' }), path(2, { M1: 'ThrownLeft' }), path(3, { M1: 'ThrownRight' })],
      { kind: 'Binary' },
      'Mapping',
      { Straight: 0, ThrownLeft: 1, ThrownRight: 2 },
    ],
    [
      'a mapping keeps the values it has',
      [path(1, { M1: 'A' }), path(2, { M1: 'B' })],
      { kind: 'Mapping', mapping: { A: 7 } },
      'Mapping',
      { A: 7, B: 1 },
    ],
    ['another role only', [path(1, { M2: 'Straight' })], { kind: 'Binary' }, 'Discrete', {}],
  ])('%s', (_name, paths, change, kind, mapping) => {
    const repaired = repairedActuator(actuator(change), paths);
    expect(repaired.kind).toBe(kind);
    expect(repaired.mapping).toEqual(kind === 'Mapping' ? mapping : (change.mapping ?? {}));
  });

  it('hands back the same actuator when nothing needs repair, so nothing is sent', () => {
    const good = actuator();
    expect(repairedActuator(good, [path(1, { M1: 'Straight' }), path(2, { M1: 'Thrown' })])).toBe(good);
  });
});

describe('the state a test moves to', () => {
  it.each([
    ['Thrown', ['Straight', 'Thrown'], 'Straight'],
    ['Straight', ['Straight', 'Thrown'], 'Thrown'],
    ['ThrownRight', ['Straight', 'ThrownLeft', 'ThrownRight'], 'Straight'],
    ['Unknown', ['Straight', 'Thrown'], 'Straight'],
    ['Straight', [], null],
  ])('from %s among %j', (current, states, next) => {
    expect(nextActuatorState(current, states)).toBe(next);
  });
});

describe('accessory addresses by station', () => {
  const lenz = highestAccessoryAddress({ command_stations: [{ kind: 'Lenz' }] });
  const z21 = highestAccessoryAddress({ command_stations: [{ kind: 'Z21' }] });
  it.each([
    ['1500', lenz, false, 0],
    ['1500', z21, true, 1500],
    ['1024', lenz, true, 1024],
    ['1025', lenz, false, 0],
    ['2048', z21, true, 2048],
    ['2049', z21, false, 0],
    ['', z21, true, 0],
    ['0', z21, true, 0],
    ['12.5', z21, false, 0],
    ['-3', z21, false, 0],
  ])('%s with a highest address of %i', (text, highest, valid, address) => {
    expect(parseAccessoryAddress(text, highest)).toEqual({ valid, address });
  });
  it('knows no station as a Z21', () => expect(highestAccessoryAddress(undefined)).toBe(2048));
});

describe('lengths, levels and grades', () => {
  const straight = { id: 1, definition: 1, port_offsets: { 1: 10, 2: 10 } };
  it('trims a 100 mm path by 10 mm at each end to 80 mm on screen', () => {
    expect(drawnLength(straight, path(1, {}, 100))).toBe(80);
  });

  it.each([
    ['both ends 0.4 mm off', [40.4, 39.6], 'A'],
    ['one end 0.6 mm off', [40, 40.6], null],
    ['the first of two matching levels', [0.2, 0.2], 'G'],
  ])('%s', (_name, heights, level) => {
    const levels = [
      { id: 1, name: 'G', altitude: 0 },
      { id: 3, name: 'G2', altitude: 0.4 },
      { id: 2, name: 'A', altitude: 40 },
    ];
    expect(levelOfHeights(heights, levels)?.name ?? null).toBe(level);
  });

  it.each([
    ['200 mm rising 8 mm', { 2: 8 }, null, undefined, [{ grade: 0.04, steep: true }]],
    ['the same under a 5 % limit', { 2: 8 }, null, 5, [{ grade: 0.04, steep: false }]],
    ['exactly at the 4 % limit', { 2: 8 }, null, 4, [{ grade: 0.04, steep: false }]],
    ['over a real length of 400 mm', { 2: 8 }, 400, undefined, [{ grade: 0.02, steep: false }]],
    ['falling', { 1: 8 }, null, undefined, [{ grade: -0.04, steep: true }]],
    ['flat', {}, null, undefined, []],
  ])('%s', (_name, altitudes, real, max, expected) => {
    const track = { id: 1, definition: 1, port_altitudes: altitudes as Record<string, number>, real_length: real };
    const lines = gradeLines(track, [path(1, {}, 200)], max);
    expect(lines.map((l) => ({ grade: Number(l.grade.toFixed(6)), steep: l.steep }))).toEqual(expected);
  });
});

describe('Validate', () => {
  const clean: TrackForm = {
    offsets: { 1: 0, 2: 0 },
    altitudes: { 1: 0, 2: 0 },
    realLength: null,
    trackLimit: { dirty: false, speed: null },
    divergingLimit: null,
    actuators: [actuator()],
  };

  it('sends only what changed, in the fixed order', () => {
    const form: TrackForm = {
      ...clean,
      offsets: { 1: 5, 2: 0 },
      altitudes: { 2: 3, 1: 1 },
      realLength: 120,
      trackLimit: { dirty: true, speed: 200 },
      divergingLimit: { dirty: true, speed: null },
      actuators: [actuator({ address: 12 })],
    };
    const steps = validateSteps(4, form, {}, [actuator()]);
    expect(steps.map((s) => s.command)).toEqual([
      'update_track_offsets',
      'set_tracks_real_length',
      'set_track_altitudes',
      'set_track_speed_limit',
      'set_diverging_speed_limit',
      'configure_actuator',
    ]);
    expect(steps[0]?.args).toEqual({ id: 4, offsets: { 1: 5 } });
    expect(Object.keys(steps[2]?.args.altitudes as object)).toEqual(['1', '2']);
    expect(steps[5]?.args).toMatchObject({ id: 1, address: 12, commit: true });
  });

  it('sends nothing for an unchanged form', () => {
    expect(validateSteps(4, clean, { port_offsets: { 1: 0 } }, [actuator()])).toEqual([]);
  });

  it('commits a tested actuator whose settings the mirror already holds', () => {
    // The test sent the new address uncommitted; the form still differs from the copy it opened with.
    const steps = validateSteps(4, { ...clean, actuators: [actuator({ address: 9 })] }, {}, [actuator()]);
    expect(steps).toEqual([{ command: 'configure_actuator', args: expect.objectContaining({ address: 9, commit: true }) }]);
  });

  it.each<[string, Partial<ActuatorCopy>, boolean, unknown[]]>([
    ['a tested address typed back to the opening one is put back, uncommitted', {}, true, [{ address: 0, commit: false }]],
    ['a tested address kept is committed', { address: 9 }, true, [{ address: 9, commit: true }]],
    ['an untested, unchanged actuator sends nothing', {}, false, []],
  ])('with a speed limit changed too, %s', (_name, change, tested, expected) => {
    const form = { ...clean, trackLimit: { dirty: true, speed: 100 }, actuators: [actuator(change)] };
    const steps = validateSteps(4, form, {}, [actuator()], new Set(tested ? [1] : []));
    expect(steps.filter((s) => s.command === 'configure_actuator').map((s) => ({ address: s.args.address, commit: s.args.commit }))).toEqual(expected);
  });

  it('stops at the first step that fails', async () => {
    const invoke = vi.fn(async (command: string) => {
      if (command === 'set_track_altitudes') throw 'refused';
      return null;
    });
    const steps = validateSteps(4, { ...clean, offsets: { 1: 2 }, altitudes: { 1: 3 }, trackLimit: { dirty: true, speed: 100 } }, {}, [actuator()]);
    const outcome = await runSteps(steps, invoke as never);
    expect(invoke.mock.calls.map(([c]) => c)).toEqual(['update_track_offsets', 'set_track_altitudes']);
    expect(outcome).toEqual({ done: 1, failure: { step: steps[1], error: 'refused' } });
  });
});
