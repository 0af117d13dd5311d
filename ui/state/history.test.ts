import { describe, expect, it, vi } from 'vitest';

import { createHistoryStepper } from './history';
import type { Invoke } from './refetch';

function pendingInvoke() {
  const answers: ((value: unknown) => void)[] = [];
  const calls: string[] = [];
  const invoke = ((cmd: string) => {
    calls.push(cmd);
    return new Promise<unknown>((resolve) => answers.push(resolve));
  }) as Invoke;
  return { invoke, calls, answer: (value: unknown) => answers.shift()?.(value) };
}

describe('undo and redo', () => {
  it('ignore a request while one runs, and refetch only after a change', async () => {
    const refetch = vi.fn(async () => {});
    const changed = vi.fn();
    const backEnd = pendingInvoke();
    const stepper = createHistoryStepper(refetch, changed, backEnd.invoke);

    const first = stepper.step('undo');
    expect(await stepper.step('undo')).toBe(false);
    expect(backEnd.calls).toEqual(['undo']);
    backEnd.answer(false);
    expect(await first).toBe(false);
    expect(refetch).not.toHaveBeenCalled();

    const second = stepper.step('redo');
    backEnd.answer(true);
    expect(await second).toBe(true);
    expect(changed).toHaveBeenCalledTimes(1);
    expect(refetch).toHaveBeenCalledTimes(1);
    expect(backEnd.calls).toEqual(['undo', 'redo']);
  });

  it('is free again after a failure', async () => {
    const invoke = vi.fn().mockRejectedValueOnce('Command undo not found').mockResolvedValueOnce(true);
    const stepper = createHistoryStepper(async () => {}, undefined, invoke as unknown as Invoke);
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await stepper.step('undo')).toBe(false);
    expect(await stepper.step('undo')).toBe(true);
    log.mockRestore();
  });
});
