import { describe, expect, it } from 'vitest';

import { powerAlert, stationItems, stationSymbol, trackPowerItems, type StationConfig } from './stations';

const z21: StationConfig = { id: 'z21', kind: 'Z21', host: '10.0.0.2', port: 21105 };
const ecos: StationConfig = { id: 'ecos', kind: 'ECoS', host: 'ecos.local', port: 15471 };
const lenz: StationConfig = { id: 'lenz', kind: 'Lenz', serial_port: '/dev/ttyUSB0' };

describe('the station items of the status bar', () => {
  it.each([
    ['no station: nothing', 'Normal', [], {}, { layout: 'none' }],
    [
      'a station missing from the statuses counts as connecting',
      'Normal',
      [z21],
      {},
      { layout: 'each', stations: [{ id: 'z21', name: 'Z21', kind: 'Z21', where: '10.0.0.2:21105', status: 'connecting' }] },
    ],
    [
      'a Lenz station is reached through its serial port',
      'Normal',
      [lenz, z21],
      { lenz: 'online', z21: 'offline' },
      {
        layout: 'each',
        stations: [
          { id: 'lenz', name: 'LENZ', kind: 'Lenz', where: '/dev/ttyUSB0', status: 'online' },
          { id: 'z21', name: 'Z21', kind: 'Z21', where: '10.0.0.2:21105', status: 'offline' },
        ],
      },
    ],
  ])('%s', (_name, mode, stations, statuses, expected) => {
    expect(stationItems(mode, stations as StationConfig[], statuses)).toEqual(expected);
  });

  it('sums up three stations, one offline, as 2/3 online with a cross for the offline one', () => {
    const items = stationItems('Normal', [z21, ecos, lenz], { z21: 'online', ecos: 'offline', lenz: 'online' });
    expect(items).toMatchObject({ layout: 'summary', online: 2, total: 3, simulated: false });
    if (items.layout !== 'summary') throw new Error('summary expected');
    expect(items.stations.map((s) => stationSymbol(s.status))).toEqual(['check', 'cross', 'check']);
  });

  it('shows every station simulated in Simulation, whatever the mirror holds', () => {
    const items = stationItems('Simulation', [z21, ecos, lenz], { z21: 'online', ecos: 'offline' });
    if (items.layout !== 'summary') throw new Error('summary expected');
    expect(items.simulated).toBe(true);
    expect(items.stations.map((s) => stationSymbol(s.status))).toEqual(['ring', 'ring', 'ring']);
  });
});

describe('the track power items and the alert', () => {
  it.each([
    ['Simulation shows nothing', 'Simulation', [z21], { z21: 'off' }, [], null],
    ['no power entry shows nothing', 'Normal', [z21], {}, [], null],
    ['an unknown power word is left out', 'Normal', [z21], { z21: 'sparks' }, [], null],
    ['an emergency stop is shown but raises no alert', 'Normal', [z21], { z21: 'emergency-stop' }, [{ id: 'z21', name: 'Z21', power: 'emergency-stop' }], null],
    [
      'the alert names the station in short circuit before the one without power',
      'Normal',
      [ecos, z21],
      { ecos: 'off', z21: 'short-circuit' },
      [
        { id: 'ecos', name: 'ECOS', power: 'off' },
        { id: 'z21', name: 'Z21', power: 'short-circuit' },
      ],
      'z21',
    ],
    ['a station without power raises the alert', 'Normal', [z21, ecos], { z21: 'on', ecos: 'off' }, [
      { id: 'z21', name: 'Z21', power: 'on' },
      { id: 'ecos', name: 'ECOS', power: 'off' },
    ], 'ecos'],
    ['a power state of a station no longer configured is ignored', 'Normal', [z21], { old: 'off' }, [], null],
  ])('%s', (_name, mode, stations, powers, items, alert) => {
    expect(trackPowerItems(mode, stations as StationConfig[], powers)).toEqual(items);
    expect(powerAlert(mode, stations as StationConfig[], powers)?.id ?? null).toBe(alert);
  });
});
