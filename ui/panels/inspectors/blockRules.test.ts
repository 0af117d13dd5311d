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
  const track = (id: number, length = 200) => ({ pathId: id, fromPort: id * 10, toPort: id * 10 + 1, length });
  const request = (
    options: { name?: string; toTrack?: number; generation?: Parameters<typeof generatedSensors>[0]; startPin?: number } = {},
  ) => {
    const toTrack = options.toTrack ?? 2;
    const from = { track: 1, port: 10 };
    const to = { track: toTrack, port: toTrack * 10 + 1 };
    const pin = options.startPin ?? 1;
    return {
      name: options.name ?? 'Block 1234',
      from,
      to,
      sensors: generatedSensors(options.generation ?? 'points', { from, to, fromPath: track(1), toPath: track(toTrack, toTrack * 100) }, {
        zone: wio(pin),
        start: wio(pin),
        end: wio(2),
      }),
    };
  };
  // The end sensor (pin 2) is refused once: the block and the start sensor (id 7) are made.
  const failedOnce = async () => {
    let refuseEnd = true;
    let nextSensor = 7;
    const invoke = vi.fn(async (command: string, args?: Record<string, unknown>) => {
      if (command === 'create_block') return 42;
      if (command === 'create_sensor') {
        if (refuseEnd && (args?.address as { pin: number }).pin === 2) throw 'sensor.error.address_in_use';
        return nextSensor++;
      }
      return null;
    });
    const progress = freshProgress();
    await expect(createBlockWithSensors(invoke as never, request(), progress)).rejects.toBe('sensor.error.address_in_use');
    refuseEnd = false;
    invoke.mockClear();
    return { invoke, progress };
  };
  const brief = (calls: unknown[][]) =>
    calls.map(([command, raw]) => {
      const args = raw as Record<string, unknown>;
      if (command === 'update_block_boundaries') return [command, args.id, (args.to as { track: number }).track];
      if (command === 'update_block_name') return [command, args.id, args.name];
      if (command === 'delete_sensor') return [command, args.id];
      const span = [(args.from as { track_id: number }).track_id, (args.to as { abscissa: number }).abscissa];
      return command === 'update_sensor' ? [command, args.id, ...span, args.blockId] : [command, ...span, args.blockId];
    });

  it('keeps the new block and the sensor it made when the next sensor is refused', async () => {
    const { progress } = await failedOnce();
    expect(progress.blockId).toBe(42);
    expect(progress.ends).toEqual({ from: { track: 1, port: 10 }, to: { track: 2, port: 21 } });
    expect(progress.sensors.map((s) => [s.key, s.id])).toEqual([['start', 7]]);
  });

  it.each<[string, ReturnType<typeof request>, unknown[]]>([
    ['the same choice retries only the refused sensor', request(), [['create_sensor', 2, 190, 42]]],
    ['a new name renames the kept block', request({ name: 'Station' }), [['update_block_name', 42, 'Station'], ['create_sensor', 2, 190, 42]]],
    [
      'new ends move the kept block, and the start sensor made on the old ends stays as it is',
      request({ toTrack: 3 }),
      [['update_block_boundaries', 42, 3], ['create_sensor', 3, 290, 42]],
    ],
    ['a new start address updates the start sensor made before', request({ startPin: 5 }), [['update_sensor', 7, 1, 10, 42], ['create_sensor', 2, 190, 42]]],
    ['Zone instead of Points deletes the start sensor made for Points', request({ generation: 'continuous' }), [['delete_sensor', 7], ['create_sensor', 1, 200, 42]]],
    ['no sensors any more deletes the one made', request({ generation: 'none' }), [['delete_sensor', 7]]],
  ])('on the second save, %s', async (_name, second, expected) => {
    const { invoke, progress } = await failedOnce();
    await expect(createBlockWithSensors(invoke as never, second, progress)).resolves.toBe(42);
    expect(brief(invoke.mock.calls)).toEqual(expected);
    // A third save with the same choice has nothing left to do.
    invoke.mockClear();
    await createBlockWithSensors(invoke as never, second, progress);
    expect(invoke).not.toHaveBeenCalled();
  });

  it('moves the kept block to new ends on one track and updates both point sensors made for the old ones', async () => {
    const invoke = vi.fn(async (command: string) => (command === 'create_block' ? 42 : command === 'create_sensor' ? 7 : null));
    const progress = freshProgress();
    const first = request();
    // Both sensors were made, then the name was refused: the form stays with its progress.
    await createBlockWithSensors(invoke as never, first, progress);
    progress.sensors[1]!.id = 8;
    invoke.mockClear();
    const from = { track: 1, port: 10 };
    const to = { track: 1, port: 11 };
    const sensors = generatedSensors('points', { from, to, fromPath: track(1, 15), toPath: track(1, 15) }, { start: wio(1), end: wio(2) });
    await createBlockWithSensors(invoke as never, { name: 'Block 1234', from, to, sensors }, progress);
    expect(brief(invoke.mock.calls)).toEqual([
      ['update_block_boundaries', 42, 1],
      ['update_sensor', 7, 1, 7.5, 42],
      ['update_sensor', 8, 1, 7.5, 42],
    ]);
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
