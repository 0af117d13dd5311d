import { beforeEach, describe, expect, it } from 'vitest';

import { applySnapshot, applyUpdate, applyUpdates, batchUpdates, beginSnapshot, endSnapshot, mirrorAt, resetMirror, useMirror } from './mirror';

const state = () => useMirror.getState();

beforeEach(() => resetMirror());

describe('a live update', () => {
  it.each([
    { case: 'a new entity under an existing table', path: 'trains.entities.12', value: { id: 12 } },
    { case: 'numeric segments of a missing container', path: 'infra.ports.5.position', value: { x: 1, y: 2 } },
    { case: 'a whole table', path: 'infra.trackToBlock', value: { 3: 7 } },
    { case: 'a value at the root', path: 'baseboard', value: { template: 'Rectangle' } },
  ])('stores $case', ({ path, value }) => {
    applyUpdate(path, value);
    expect(mirrorAt(state(), path)).toEqual(value);
  });

  it('makes objects, never arrays, of missing containers', () => {
    applyUpdate('infra.ports.5.position', { x: 1 });
    expect(Array.isArray(state().infra.ports)).toBe(false);
    expect(Object.keys(state().infra.ports ?? {})).toEqual(['5']);
  });

  it.each([
    ['an id the mirror does not hold', 'infra.tracks.entities.99'],
    ['a path whose parent is missing', 'infra.levels.entities.3'],
    ['a path through a value that is not a container', 'floating_locomotives.0.x'],
  ])('with null changes nothing for %s', (_case, path) => {
    const before = state();
    applyUpdate(path, null);
    expect(state()).toBe(before);
  });

  it('with null removes the key', () => {
    applyUpdate('baseboard', { template: 'L' });
    applyUpdate('baseboard', null);
    expect('baseboard' in state()).toBe(false);
    expect(mirrorAt(state(), 'baseboard') ?? null).toBeNull();
  });

  it('leaves the untouched branches as they were', () => {
    const before = state();
    applyUpdate('trains.entities.1', { id: 1, speed: 5 });
    expect(state()).not.toBe(before);
    expect(state().trains).not.toBe(before.trains);
    expect(state().infra).toBe(before.infra);
    expect(state().locomotives).toBe(before.locomotives);
  });

  it('applies a list in order, as one change', () => {
    let changes = 0;
    const stop = useMirror.subscribe(() => changes++);
    applyUpdates([
      { path: 'infra.blocks.entities.1', value: { id: 1, occupied: false } },
      { path: 'infra.blocks.entities.1', value: { id: 1, occupied: true } },
      { path: 'infra.blocks.entities.2', value: { id: 2 } },
      { path: 'infra.blocks.entities.2', value: null },
    ]);
    stop();
    expect(changes).toBe(1);
    expect(state().infra.blocks.entities).toEqual({ 1: { id: 1, occupied: true } });
  });
});

describe('a refetch', () => {
  it('keeps a live update that arrived while it waited', () => {
    beginSnapshot();
    applyUpdate('locomotives.entities.1', { id: 1, speed: 80 });
    const replayed = applySnapshot([{ path: 'locomotives.entities', value: { 1: { id: 1, speed: 0 }, 2: { id: 2 } } }]);
    endSnapshot();
    expect(state().locomotives.entities).toEqual({ 1: { id: 1, speed: 80 }, 2: { id: 2 } });
    expect(replayed.map((u) => u.path)).toEqual(['locomotives.entities.1']);
    expect(state().snapshotVersion).toBe(1);
  });

  it('puts back the object the live update stored, not a new copy of it', () => {
    beginSnapshot();
    applyUpdate('infra.blocks.entities.3', { id: 3, name: 'A' });
    const live = state().infra.blocks.entities['3'];
    applySnapshot([{ path: 'infra.blocks.entities', value: {} }]);
    endSnapshot();
    expect(state().infra.blocks.entities['3']).toBe(live);
  });

  it('keeps the buffer until the last of overlapping refetches ends', () => {
    beginSnapshot();
    beginSnapshot();
    applyUpdate('mode', 'Simulation');
    endSnapshot();
    expect(applySnapshot([]).map((u) => u.value)).toEqual(['Simulation']);
    endSnapshot();
    beginSnapshot();
    expect(applySnapshot([])).toEqual([]);
    endSnapshot();
    expect(state().snapshotVersion).toBe(2);
  });

  it('does not buffer updates when none is running', () => {
    applyUpdate('mode', 'Normal');
    beginSnapshot();
    expect(applySnapshot([])).toEqual([]);
    endSnapshot();
    endSnapshot();
    beginSnapshot();
    applyUpdate('mode', 'Simulation');
    expect(applySnapshot([])).toHaveLength(1);
    endSnapshot();
  });
});

describe('a refetch of values the mirror already holds', () => {
  const tracks = { 1: { id: 1, position: { x: 0, y: 0 } }, 2: { id: 2, position: { x: 5, y: 0 } } };

  it('keeps every unchanged entity as the same object and renews the changed one', () => {
    applySnapshot([{ path: 'infra.tracks.entities', value: structuredClone(tracks) }]);
    const first = state();
    const next = structuredClone(tracks);
    next[2].position.x = 7;
    applySnapshot([
      { path: 'infra.tracks.entities', value: next },
      { path: 'locomotives.entities', value: {} },
    ]);
    const second = state();
    expect(second.infra.tracks.entities['1']).toBe(first.infra.tracks.entities['1']);
    expect(second.infra.tracks.entities['2']).toEqual(next[2]);
    expect(second.infra.tracks.entities['2']).not.toBe(first.infra.tracks.entities['2']);
    expect(second.locomotives).toBe(first.locomotives);
    expect(second.snapshotVersion).toBe((first.snapshotVersion ?? 0) + 1);
  });

  it('keeps the held object for a live update replayed over it', () => {
    applySnapshot([{ path: 'infra.connectivityIssues', value: [{ track_id: 1 }] }]);
    const first = state();
    beginSnapshot();
    applyUpdate('infra.connectivityIssues', [{ track_id: 1 }]);
    const live = state().infra.connectivityIssues;
    applySnapshot([{ path: 'infra.connectivityIssues', value: [{ track_id: 1 }] }]);
    endSnapshot();
    expect(state().infra.connectivityIssues).toBe(live);
    expect(state().infra.tracks).toBe(first.infra.tracks);
  });

  it('changes only the version when nothing changed', () => {
    applySnapshot([{ path: 'infra.tracks.entities', value: structuredClone(tracks) }]);
    const first = state();
    applySnapshot([{ path: 'infra.tracks.entities', value: structuredClone(tracks) }]);
    expect(state().infra).toBe(first.infra);
  });
});

describe('a batch of delivered events', () => {
  it('applies its updates in order as one change once it ends', () => {
    let changes = 0;
    const stop = useMirror.subscribe(() => changes++);
    batchUpdates(() => {
      applyUpdate('trains.entities.1', { id: 1, speed: 1 });
      applyUpdate('trains.entities.2', { id: 2 });
      applyUpdate('trains.entities.1', { id: 1, speed: 2 });
      applyUpdate('trains.entities.2', null);
      expect(state().trains.entities).toEqual({});
    });
    stop();
    expect(changes).toBe(1);
    expect(state().trains.entities).toEqual({ 1: { id: 1, speed: 2 } });
  });

  it('still applies what came before a failing listener', () => {
    expect(() =>
      batchUpdates(() => {
        applyUpdate('baseboard', { template: 'L' });
        throw new Error('listener');
      }),
    ).toThrow('listener');
    expect(mirrorAt(state(), 'baseboard')).toEqual({ template: 'L' });
  });

  it('is kept for the replay over a running refetch', () => {
    beginSnapshot();
    batchUpdates(() => applyUpdate('infra.blocks.entities.3', { id: 3, occupied: true }));
    const replay = applySnapshot([{ path: 'infra.blocks.entities', value: { 3: { id: 3, occupied: false } } }]);
    endSnapshot();
    expect(replay).toEqual([{ path: 'infra.blocks.entities.3', value: { id: 3, occupied: true } }]);
    expect(state().infra.blocks.entities['3']).toEqual({ id: 3, occupied: true });
  });
});
