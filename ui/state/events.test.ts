import { describe, expect, it, vi } from 'vitest';

import type { EventCallback, UnlistenFn } from './bridge';
import { subscribe, type Listen } from './events';

function slowListen() {
  let finish!: () => void;
  let callback: EventCallback<unknown> | undefined;
  const unlisten = vi.fn<UnlistenFn>(async () => {});
  const listen = ((_event: string, cb: EventCallback<unknown>) => {
    callback = cb;
    return new Promise<UnlistenFn>((resolve) => (finish = () => resolve(unlisten)));
  }) as Listen;
  return { listen, unlisten, finish: () => finish(), fire: (payload: unknown) => callback?.({ event: 'e', payload }) };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

describe('subscribe', () => {
  it('drops a registration that finishes after the subscriber left', async () => {
    const s = slowListen();
    const seen = vi.fn();
    const stop = subscribe('e', seen, s.listen);
    stop();
    s.fire(1);
    s.finish();
    await settle();
    expect(s.unlisten).toHaveBeenCalledTimes(1);
    expect(seen).not.toHaveBeenCalled();
  });

  it('delivers payloads until stopped', async () => {
    const s = slowListen();
    const seen = vi.fn();
    const stop = subscribe('e', seen, s.listen);
    s.finish();
    await settle();
    s.fire('a');
    stop();
    s.fire('b');
    expect(seen.mock.calls).toEqual([['a']]);
    expect(s.unlisten).toHaveBeenCalledTimes(1);
  });
});
