import { describe, expect, it } from 'vitest';

import { createBridge, type ReplyEnvelope, type Transport } from './bridge';

interface Call {
  cmd: string;
  args: Record<string, unknown>;
  resolve(reply: ReplyEnvelope): void;
}

// A transport whose calls are answered by the test, one by one.
function scriptedTransport() {
  const calls: Call[] = [];
  const transport: Transport = {
    post(message) {
      return new Promise<ReplyEnvelope>((resolve) => {
        calls.push({ cmd: message.cmd, args: message.args as Record<string, unknown>, resolve });
      });
    },
  };
  return { transport, calls };
}

const tick = () => new Promise((r) => setTimeout(r, 0));

describe('invoke', () => {
  it('sends the command and its arguments and resolves with the value', async () => {
    const { transport, calls } = scriptedTransport();
    const b = createBridge(transport);
    const result = b.invoke<string>('plugin:app|version');
    expect(calls[0]).toMatchObject({ cmd: 'plugin:app|version', args: {} });
    calls[0]!.resolve({ ok: true, value: '2.6.1' });
    await expect(result).resolves.toBe('2.6.1');
  });

  it('rejects with the error value as the back end sent it', async () => {
    const { transport, calls } = scriptedTransport();
    const b = createBridge(transport);
    const text = b.invoke('nope');
    const keyed = b.invoke('get_track', { id: 7.5 });
    calls[0]!.resolve({ ok: false, error: 'Command nope not found' });
    calls[1]!.resolve({ ok: false, error: { key: 'track.error.x', params: { id: '7' } } });
    await expect(text).rejects.toBe('Command nope not found');
    await expect(keyed).rejects.toEqual({ key: 'track.error.x', params: { id: '7' } });
  });
});

describe('events', () => {
  it('delivers events in order to the listeners of their name only', async () => {
    const { transport, calls } = scriptedTransport();
    const b = createBridge(transport);
    const seen: string[] = [];
    const listening = b.listen<number>('tick', (e) => seen.push(`a${e.payload}`));
    // An event that arrives before the back end answered the subscription is not lost.
    b.deliver('[["tick",1]]');
    calls[0]!.resolve({ ok: true, value: 4 });
    await listening;
    void b.listen<number>('tick', (e) => seen.push(`b${e.payload}`));
    b.deliver('[["tick",2],["other",9],["tick",3]]');
    expect(seen).toEqual(['a1', 'a2', 'b2', 'a3', 'b3']);
    expect(calls[0]!.args).toEqual({ event: 'tick' });
  });

  it('stops delivering once unlistened and tells the back end which subscription ends', async () => {
    const { transport, calls } = scriptedTransport();
    const b = createBridge(transport);
    const seen: unknown[] = [];
    const listening = b.listen('log-message', (e) => seen.push(e.payload));
    calls[0]!.resolve({ ok: true, value: 12 });
    const unlisten = await listening;
    const done = unlisten();
    b.deliver('[["log-message",{"id":1}]]');
    expect(seen).toEqual([]);
    expect(calls[1]).toMatchObject({ cmd: 'plugin:event|unlisten', args: { event: 'log-message', eventId: 12 } });
    calls[1]!.resolve({ ok: true, value: null });
    await done;
    await unlisten();
    expect(calls).toHaveLength(2);
  });

  it('drops the local listener when the back end refuses the subscription', async () => {
    const { transport, calls } = scriptedTransport();
    const b = createBridge(transport);
    const seen: unknown[] = [];
    const listening = b.listen('x', (e) => seen.push(e.payload));
    calls[0]!.resolve({ ok: false, error: 'refused' });
    await expect(listening).rejects.toBe('refused');
    b.deliver('[["x",1]]');
    expect(seen).toEqual([]);
  });

  it('refuses event names outside the allowed characters without calling the back end', async () => {
    const { transport, calls } = scriptedTransport();
    const b = createBridge(transport);
    await expect(b.listen('bad name', () => {})).rejects.toThrow('invalid event name');
    await expect(b.emit('', 1)).rejects.toThrow('invalid event name');
    expect(calls).toHaveLength(0);
  });

  it('emits through the back end with a null payload when none is given', async () => {
    const { transport, calls } = scriptedTransport();
    const b = createBridge(transport);
    const sent = b.emit('voice-log');
    expect(calls[0]).toMatchObject({ cmd: 'plugin:event|emit', args: { event: 'voice-log', payload: null } });
    calls[0]!.resolve({ ok: true, value: null });
    await sent;
  });

  it('keeps delivering to the other listeners when one throws', async () => {
    const { transport, calls } = scriptedTransport();
    const b = createBridge(transport);
    const seen: unknown[] = [];
    const original = console.error;
    console.error = () => {};
    try {
      void b.listen('e', () => {
        throw new Error('boom');
      });
      void b.listen('e', (e) => seen.push(e.payload));
      b.deliver('[["e",5]]');
    } finally {
      console.error = original;
    }
    expect(seen).toEqual([5]);
    await tick();
    expect(calls).toHaveLength(2);
  });
});
