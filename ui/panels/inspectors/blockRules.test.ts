import { describe, expect, it, vi } from 'vitest';

import {
  addressesDiffer,
  createBlockWithSensors,
  freshProgress,
  generatedSensors,
  portPosition,
  sensorAddressText,
  sensorGeneration,
  type BlockEnds,
} from './blockRules';

const wio = (pin: number) => ({ type: 'Wio', node: 1, pin });

describe('block ends on the network', () => {
  const path = { pathId: 3, fromPort: 10, toPort: 11, length: 230 };
  it.each([
    [10, 0],
    [11, 230],
  ])('port %i lies at %i mm', (port, abscissa) => {
    expect(portPosition({ track: 5, port }, path)).toEqual({ track_id: 5, path_id: 3, abscissa });
  });
});

describe('the sensors made with a new block', () => {
  const ends = (fromLength: number, toLength: number, oneTrack: boolean): BlockEnds => ({
    from: { track: 1, port: 10 },
    to: { track: oneTrack ? 1 : 2, port: oneTrack ? 11 : 21 },
    fromPath: { pathId: 1, fromPort: 10, toPort: 11, length: fromLength },
    toPath: oneTrack ? { pathId: 1, fromPort: 10, toPort: 11, length: fromLength } : { pathId: 2, fromPort: 20, toPort: 21, length: toLength },
  });
  const spans = (list: ReturnType<typeof generatedSensors>) => list.map((s) => [s.key, s.from.track_id, s.from.abscissa, s.to.abscissa]);

  it.each<[string, BlockEnds, unknown[]]>([
    ['one 15 mm track: two 7.5 mm sensors, one at each end', ends(15, 15, true), [['start', 1, 0, 7.5], ['end', 1, 15, 7.5]]],
    ['two long tracks: 10 mm inside each end', ends(200, 300, false), [['start', 1, 0, 10], ['end', 2, 300, 290]]],
    ['a short end track on its own: at most its length', ends(200, 6, false), [['start', 1, 0, 10], ['end', 2, 6, 0]]],
  ])('points over %s', (_name, blockEnds, expected) => {
    expect(spans(generatedSensors('points', blockEnds, { start: wio(1), end: wio(2) }))).toEqual(expected);
  });

  it.each<[string, Parameters<typeof generatedSensors>[0], Record<string, unknown>, number]>([
    ['a zone over the whole block', 'continuous', { zone: wio(1) }, 1],
    ['no zone without its address', 'continuous', {}, 0],
    ['no points without the end address', 'points', { start: wio(1) }, 0],
    ['none asked', 'none', { zone: wio(1), start: wio(1), end: wio(2) }, 0],
  ])('%s', (_name, generation, addresses, count) => {
    expect(generatedSensors(generation, ends(200, 300, false), addresses)).toHaveLength(count);
  });

  it('runs a zone from the start end to the end end', () => {
    const [zone] = generatedSensors('continuous', ends(200, 300, false), { zone: wio(1) });
    expect([zone?.from, zone?.to]).toEqual([
      { track_id: 1, path_id: 1, abscissa: 0 },
      { track_id: 2, path_id: 2, abscissa: 300 },
    ]);
  });

  it.each([
    ['continuous', 'continuous'],
    ['points', 'points'],
    ['none', 'none'],
    ['zones', 'none'],
    [null, 'none'],
  ])('a stored generation %s reads as %s', (stored, read) => {
    expect(sensorGeneration(stored)).toBe(read);
  });
});

describe('a block created in several steps', () => {
  const request = (name = 'Block 1234') => ({
    name,
    from: { track: 1, port: 10 },
    to: { track: 2, port: 21 },
    sensors: generatedSensors(
      'points',
      {
        from: { track: 1, port: 10 },
        to: { track: 2, port: 21 },
        fromPath: { pathId: 1, fromPort: 10, toPort: 11, length: 200 },
        toPath: { pathId: 2, fromPort: 20, toPort: 21, length: 200 },
      },
      { start: wio(1), end: wio(2) },
    ),
  });

  it('keeps the new block when a sensor is refused, and a second save retries only the rest', async () => {
    let refuseEnd = true;
    const invoke = vi.fn(async (command: string, args?: Record<string, unknown>) => {
      if (command === 'create_block') return 42;
      if (command === 'create_sensor' && refuseEnd && (args?.address as { pin: number }).pin === 2) throw 'sensor.error.address_in_use';
      return 7;
    });
    const progress = freshProgress();
    await expect(createBlockWithSensors(invoke as never, request(), progress)).rejects.toBe('sensor.error.address_in_use');
    expect(progress).toEqual({ blockId: 42, name: 'Block 1234', sensorsDone: ['start'] });

    refuseEnd = false;
    invoke.mockClear();
    await expect(createBlockWithSensors(invoke as never, request(), progress)).resolves.toBe(42);
    expect(invoke.mock.calls.map(([command, args]) => [command, (args?.address as { pin?: number } | undefined)?.pin, args?.blockId])).toEqual([
      ['create_sensor', 2, 42],
    ]);
  });

  it('renames the block it already made when the name changed before the retry', async () => {
    const invoke = vi.fn(async () => null);
    const progress = { blockId: 42, name: 'Block 1234', sensorsDone: ['start', 'end'] as ('start' | 'end')[] };
    await createBlockWithSensors(invoke as never, request('Station'), progress);
    expect(invoke.mock.calls).toEqual([['update_block_name', { id: 42, name: 'Station' }]]);
  });
});

describe('sensor addresses', () => {
  it.each([
    [{ type: 'RBus', address: 3, input: 5 }, 'R-Bus 3.5'],
    [{ type: 'S88', module: 2, port: 16 }, 'S88 2.16'],
    [{ type: 'RS', module: 9, input: 1 }, 'RS 9.1'],
    [{ type: 'Wio', node: 4, pin: 7 }, 'WIO 4.7'],
    [null, null],
  ])('%j is written %s', (address, text) => {
    expect(sensorAddressText(address)).toBe(text);
  });

  it.each([
    [null, { type: 'Wio', node: 0, pin: 0 }, false],
    [null, { type: 'Wio', node: 0, pin: 1 }, true],
    [{ type: 'S88', module: 1, port: 1 }, { type: 'S88', module: 1, port: 1 }, false],
  ])('%j against %j differs: %s', (a, b, differs) => {
    expect(addressesDiffer(a, b)).toBe(differs);
  });
});
