import { describe, expect, it } from 'vitest';

import {
  canValidate,
  changesOf,
  commandsFor,
  formOf,
  hostValid,
  portValid,
  radiusAtScale,
  realRadius,
  scalesInUse,
  settingsRefusals,
  withModel,
  withUnits,
  xpressnetHint,
  xpressnetValid,
  type SettingsForm,
  type StationForm,
} from './projectSettings';

const metadata = { name: 'Attic', scale: 'HO', unit: 'Mm', speed_unit: 'Percent', auto_speed: 191.57, diverging_speed: 127.71 };
const z21 = { id: 'z21', kind: 'Z21', host: '192.168.0.111', port: 21105 };
const hardware = { command_stations: [z21, { id: 'second', kind: 'ECoS', host: 'ecos', port: 15471 }] };
const form = (changes: Partial<SettingsForm> = {}) => ({ ...formOf(metadata, hardware), ...changes });
const station = (changes: Partial<StationForm> = {}): StationForm => ({ ...(formOf(metadata, hardware).station as StationForm), ...changes });
const cmds = (f: SettingsForm, m: Record<string, unknown> | null = metadata, h: unknown = hardware) => commandsFor(f, m, h).map((c) => c.cmd);

describe('the form as the mirror fills it', () => {
  it('takes the defaults for a project that has none', () => {
    expect(formOf(null, undefined)).toEqual({
      name: '',
      scale: 'HO',
      unit: 'Mm',
      speedUnit: 'Percent',
      autoSpeedText: null,
      divergingText: '',
      maxGrade: 3,
      maxGradeChange: 1.5,
      minFlexRadius: 30,
      station: null,
    });
  });

  it('shows the diverging speed in km/h at scale and a Lenz station with the default host', () => {
    const lenz = { command_stations: [{ id: 'lenz', kind: 'Lenz', serial_port: '/dev/ttyUSB0', xpressnet_address: 30 }] };
    const filled = formOf(metadata, lenz);
    expect(filled.divergingText).toBe('40');
    expect(filled.station).toEqual({ model: 'Lenz', id: 'lenz', host: '192.168.0.111', portText: '', serialPort: '/dev/ttyUSB0', xpressnetText: '30' });
  });
});

describe('the checks of the command station', () => {
  it.each([
    ['192.168.0.111', true],
    ['  z21.local ', true],
    ['', false],
    ['   ', false],
    ['my station', false],
  ])('host %j valid: %s', (host, valid) => expect(hostValid(host)).toBe(valid));

  it.each([
    ['21105', true],
    [' 1 ', true],
    ['65535', true],
    ['0', false],
    ['65536', false],
    ['-5', false],
    ['21105a', false],
    ['', false],
  ])('port %j valid: %s', (port, valid) => expect(portValid(port)).toBe(valid));

  it.each([
    ['', true],
    ['1', true],
    ['31', true],
    ['0', false],
    ['32', false],
    ['3.5', false],
  ])('XpressNet address %j valid: %s', (text, valid) => expect(xpressnetValid(text)).toBe(valid));

  it.each([
    ['Z21 with its default id to ECoS', station(), 'ECoS', { id: 'ecos', portText: '15471', host: '192.168.0.111' }],
    ['a station with its own id keeps it', station({ id: 'attic' }), 'ECoS', { id: 'attic', portText: '15471' }],
    ['to Lenz keeps the port text, which Lenz does not use', station(), 'Lenz', { id: 'lenz', portText: '21105' }],
    ['from Lenz takes the default port', station({ model: 'Lenz', id: 'lenz', portText: '' }), 'Z21', { id: 'z21', portText: '21105' }],
  ] as const)('changing the model: %s', (_name, before, model, expected) => {
    expect(withModel(before, model)).toMatchObject(expected);
  });
});

describe('the XpressNet hint', () => {
  const lenzForm = station({ model: 'Lenz', id: 'lenz', xpressnetText: '' });
  const mirrored = { id: 'lenz', kind: 'Lenz', serial_port: '/dev/ttyUSB0' };
  it.each([
    ['an address out of range', { ...lenzForm, xpressnetText: '32' }, mirrored, {}, { key: 'range' }],
    ['a station not yet read', lenzForm, mirrored, { lenz: { kind: 'Lenz' } }, { key: 'unknown' }],
    ['the address read', lenzForm, mirrored, { lenz: { kind: 'Lenz', interface_address: 30 } }, { key: 'read', address: 30 }],
    ['an address the interface did not take', lenzForm, { ...mirrored, xpressnet_address: 5 }, { lenz: { interface_address: 30 } }, { key: 'kept', address: 30 }],
    ['a mirrored station that is no Lenz one', lenzForm, z21, {}, null],
  ])('%s', (_name, f, m, details, expected) => {
    expect(xpressnetHint(f, m, details)).toEqual(expected);
  });
});

describe('what Validate sends', () => {
  it('sends nothing and cannot validate when nothing changed', () => {
    const unchanged = form();
    expect(cmds(unchanged)).toEqual([]);
    expect(canValidate(unchanged, changesOf(unchanged, metadata, hardware))).toBe(false);
  });

  it('sends every changed part in its order, the station replacing only the first one', () => {
    const f = form({ name: 'Loft', maxGrade: 2.5, minFlexRadius: 25, station: station({ host: ' 10.0.0.9 ', portText: '21106' }) });
    const commands = commandsFor(f, metadata, hardware);
    expect(commands).toEqual([
      {
        cmd: 'update_project_metadata',
        args: { name: 'Loft', scale: 'HO', unit: 'Mm', speedUnit: 'Percent', autoSpeed: 191.57, divergingSpeed: 127.71 },
      },
      { cmd: 'set_grade_limits', args: { maxGrade: 2.5, maxGradeChange: null } },
      { cmd: 'set_min_flex_radius', args: { minFlexRadius: 25 } },
      {
        cmd: 'update_hardware_config',
        args: { config: { command_stations: [{ id: 'z21', kind: 'Z21', host: '10.0.0.9', port: 21106 }, hardware.command_stations[1]] } },
      },
    ]);
  });

  it.each([
    ['a grade set back to 3 % is sent as null', { max_grade: 2 }, { maxGrade: 3 }, { maxGrade: null, maxGradeChange: null }],
    ['a change of grade set back to 1.5 % is sent as null', { max_grade_change: 1 }, { maxGradeChange: 1.5 }, { maxGrade: null, maxGradeChange: null }],
  ])('%s', (_name, stored, changes, args) => {
    const m = { ...metadata, ...stored };
    expect(commandsFor({ ...formOf(m, hardware), ...changes }, m, hardware)).toEqual([{ cmd: 'set_grade_limits', args }]);
  });

  it.each([
    ['30 m is the default, sent as null', { min_flex_radius: 25 }, 30.0000001, null],
    ['rounded to the millimetre', {}, 12.34567, 12.346],
  ])('the radius: %s', (_name, stored, radius, sent) => {
    const m = { ...metadata, ...stored };
    expect(commandsFor({ ...formOf(m, hardware), minFlexRadius: radius }, m, hardware)).toEqual([
      { cmd: 'set_min_flex_radius', args: { minFlexRadius: sent } },
    ]);
  });

  it('leaves a radius within a millionth of a metre alone', () => {
    expect(cmds(form({ minFlexRadius: 30.0000005 }))).toEqual([]);
  });

  it('sends a typed Auto-mode speed in mm/s, a comma read as a decimal point', () => {
    const [command] = commandsFor(form({ autoSpeedText: '43,5' }), metadata, hardware);
    expect(command?.cmd).toBe('update_project_metadata');
    expect(command?.args.autoSpeed).toBeCloseTo(43.5 / (87 * 0.0036), 6);
  });

  it('sends an emptied diverging speed as no limit', () => {
    expect(commandsFor(form({ divergingText: '' }), metadata, hardware)[0]?.args.divergingSpeed).toBeNull();
  });

  it.each([
    ['a blank name', { name: '  ' }],
    ['a speed of 0', { autoSpeedText: '0' }],
    ['a speed that is no number', { autoSpeedText: 'fast' }],
    ['a negative diverging speed', { divergingText: '-3' }],
    ['a bad port', { station: station({ portText: '70000' }) }],
    ['an XpressNet address of 0', { station: station({ model: 'Lenz', serialPort: '/dev/ttyUSB0', xpressnetText: '0' }) }],
    ['a Lenz station without a port', { station: station({ model: 'Lenz', serialPort: ' ' }) }],
  ])('cannot validate with %s', (_name, changes) => {
    const f = form({ name: 'Changed', ...changes });
    expect(canValidate(f, changesOf(f, metadata, hardware))).toBe(false);
  });

  it.each([
    ['nothing wrong', {}, {}],
    ['a grade of 0', { maxGrade: 0 }, { maxGrade: { key: 'grade_range', min: 0.1, max: 100 } }],
    ['a grade of 1,000 %', { maxGrade: 1000 }, { maxGrade: { key: 'grade_range', min: 0.1, max: 100 } }],
    ['the bounds themselves', { maxGrade: 0.1, maxGradeChange: 100, minFlexRadius: 0.1 }, {}],
    ['a change of grade below the least', { maxGradeChange: 0.05 }, { maxGradeChange: { key: 'grade_range', min: 0.1, max: 100 } }],
    ['a radius of -2 m', { minFlexRadius: -2 }, { minFlexRadius: { key: 'radius_min', min: 0.1 } }],
    ['a blank name', { name: ' ' }, { name: { key: 'name_required' } }],
    ['a host with a blank and a port of 0', { station: station({ host: '10.0 .0.1', portText: '0' }) }, { host: { key: 'host_invalid' }, port: { key: 'port_invalid' } }],
    ['a Lenz station without its USB port', { station: station({ model: 'Lenz', serialPort: '' }) }, { serialPort: { key: 'serial_port_required' } }],
  ])('names the refused fields with %s', (_name, changes, refusals) => {
    const f = form({ name: 'Changed', ...changes });
    expect(settingsRefusals(f)).toEqual(refusals);
    if (Object.keys(refusals).length > 0) expect(canValidate(f, changesOf(f, metadata, hardware))).toBe(false);
  });

  it('sends a Lenz station without an XpressNet address when the field is empty', () => {
    const f = form({ station: station({ model: 'Lenz', id: 'lenz', serialPort: ' /dev/ttyUSB1 ', xpressnetText: '' }) });
    const [command] = commandsFor(f, metadata, hardware);
    expect((command?.args.config as { command_stations: unknown[] }).command_stations[0]).toEqual({ id: 'lenz', kind: 'Lenz', serial_port: '/dev/ttyUSB1' });
  });

  it('never touches the hardware of a project without a station', () => {
    const none = { command_stations: [] };
    const f = { ...formOf(metadata, none), name: 'Other' };
    expect(f.station).toBeNull();
    expect(commandsFor(f, metadata, none).map((c) => c.cmd)).toEqual(['update_project_metadata']);
  });

  it('rewrites a typed speed when the units change', () => {
    const f = withUnits(form({ autoSpeedText: '96.5', divergingText: '40' }), { speedUnit: 'MpH' });
    expect(f.autoSpeedText).toBe('60');
    expect(f.divergingText).toBe('25');
    const bad = withUnits(form({ autoSpeedText: 'abc' }), { unit: 'Inch' });
    expect(bad.autoSpeedText).toBe('abc');
  });
});

describe('the radius at each scale', () => {
  it.each([
    ['HO', 'Mm', 345],
    ['N', 'Mm', 188],
    ['Z', 'Mm', 136],
    ['HO', 'Inch', 13.6],
  ])('30 m at %s in %s is %d', (scale, unit, expected) => {
    expect(radiusAtScale(30, scale, unit)).toBe(expected);
  });

  it('turns a radius typed at a scale back into real metres', () => {
    expect(realRadius(345, 'HO', 'Mm')).toBeCloseTo(30.015, 6);
    expect(realRadius(10, 'N', 'Inch')).toBeCloseTo(40.64, 6);
  });

  it.each([
    ['nothing placed: the project scale', [], {}, 'N', ['N']],
    ['pieces without a scale count as the project scale', [{ definition: 1 }, { definition: 2 }], { 1: { scale: 'Z' }, 2: {} }, 'HO', ['HO', 'Z']],
    ['listed in the order HO, N, Z', [{ definition: 1 }, { definition: 2 }], { 1: { scale: 'Z' }, 2: { scale: 'N' } }, 'HO', ['N', 'Z']],
  ])('%s', (_name, tracks, definitions, scale, expected) => {
    expect(scalesInUse(tracks, definitions, scale)).toEqual(expected);
  });
});
