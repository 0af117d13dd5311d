import { beforeEach, describe, expect, it, vi } from 'vitest';

import { applyUpdate, resetMirror, useMirror } from './mirror';
import { GETTERS, fetchState, type Invoke } from './refetch';

/** An answer per getter, with the lists the mirror keys by id. */
function answers(overrides: Record<string, unknown> = {}): Record<string, unknown> {
  const base: Record<string, unknown> = Object.fromEntries(GETTERS.map((name) => [name, null]));
  return {
    ...base,
    get_all_tracks: [{ id: 4, definition: 7 }],
    get_all_locomotives: [{ id: 1, name: 'BB 67000', speed: 0 }],
    get_all_trains: null,
    get_all_connections: [[{ track: 4, port: 1 }, { track: 5, port: 2 }]],
    get_project_metadata: { id: 'default-id', name: 'Untitled' },
    get_interaction_mode: 'Edit',
    get_execution_mode: 'Simulation',
    get_scenery: { objects: { next_id: 2, entities: { 1: { id: 1 } } }, terrain: null },
    get_levels: null,
    ...overrides,
  };
}

function sinks() {
  return {
    setMetadata: vi.fn(),
    setInteractionMode: vi.fn(),
    setExecMode: vi.fn(),
    setConnections: vi.fn(),
    setError: vi.fn(),
  };
}

/** Answers each getter when told to, so that events can arrive in between. */
function deferredInvoke(table: Record<string, unknown>, reject?: { name: string; failure: unknown }) {
  let release!: () => void;
  const gate = new Promise<void>((resolve) => (release = resolve));
  const calls: string[] = [];
  const invoke = (async (cmd: string) => {
    calls.push(cmd);
    await gate;
    if (reject?.name === cmd) throw reject.failure;
    return table[cmd];
  }) as Invoke;
  return { invoke, release, calls };
}

beforeEach(() => resetMirror());

describe('fetchState', () => {
  it('fills the mirror from every getter and hands on the rest', async () => {
    const out = sinks();
    const { invoke, release, calls } = deferredInvoke(answers());
    const done = fetchState(out, invoke);
    release();
    await done;
    expect([...calls].sort()).toEqual([...GETTERS].sort());
    const mirror = useMirror.getState();
    expect(mirror.infra.tracks.entities).toEqual({ 4: { id: 4, definition: 7 } });
    expect(mirror.locomotives.entities['1']).toEqual({ id: 1, name: 'BB 67000', speed: 0 });
    expect(mirror.trains.entities).toEqual({});
    expect(mirror.infra.levels).toEqual({ next_id: 0, entities: {} });
    expect(mirror.scenery.objects.next_id).toBe(2);
    expect(mirror.baseboard).toBeNull();
    expect(mirror.hardware).toBeNull();
    expect(mirror.stationStatus).toEqual({});
    expect(mirror.snapshotVersion).toBe(1);
    expect(out.setMetadata).toHaveBeenCalledWith({ id: 'default-id', name: 'Untitled' });
    expect(out.setInteractionMode).toHaveBeenCalledWith('Edit');
    expect(out.setExecMode).toHaveBeenCalledWith('Simulation');
    expect(out.setConnections).toHaveBeenCalledWith([[{ track: 4, port: 1 }, { track: 5, port: 2 }]]);
    expect(out.setError).toHaveBeenCalledWith(null);
  });

  it('lets events that arrive meanwhile win over older answers, modes included', async () => {
    const out = sinks();
    const { invoke, release } = deferredInvoke(answers());
    const done = fetchState(out, invoke);
    applyUpdate('locomotives.entities.1', { id: 1, name: 'BB 67000', speed: 120 });
    applyUpdate('interaction_mode', 'Manual');
    release();
    await done;
    expect(useMirror.getState().locomotives.entities['1']).toEqual({ id: 1, name: 'BB 67000', speed: 120 });
    expect(out.setInteractionMode).toHaveBeenCalledWith('Manual');
    expect(out.setExecMode).toHaveBeenCalledWith('Simulation');
  });

  it('keeps the old content and reports the text when a getter fails', async () => {
    applyUpdate('infra.tracks.entities.9', { id: 9 });
    const before = useMirror.getState();
    const out = sinks();
    const { invoke, release } = deferredInvoke(answers(), { name: 'get_levels', failure: 'Command get_levels not found' });
    const done = fetchState(out, invoke);
    applyUpdate('infra.blocks.entities.2', { id: 2 });
    release();
    await done;
    const after = useMirror.getState();
    expect(after.infra.tracks).toBe(before.infra.tracks);
    expect(after.infra.blocks.entities).toEqual({ 2: { id: 2 } });
    expect(after.snapshotVersion).toBeUndefined();
    expect(out.setError).toHaveBeenCalledWith('Command get_levels not found');
    expect(out.setMetadata).not.toHaveBeenCalled();
  });
});
