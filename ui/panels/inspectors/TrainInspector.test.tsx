// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { createBridge, useBridge } from '../../state/bridge';
import { renderInEditor } from '../../state/edit/renderInEditor';
import type { EditStore } from '../../state/edit/editStore';
import { applyUpdate, resetMirror } from '../../state/mirror';
import { TrainInspector } from './TrainInspector';

let calls: [string, Record<string, unknown>][] = [];
let closed = 0;
let edit: EditStore;

beforeEach(() => {
  resetMirror();
  calls = [];
  closed = 0;
  useBridge(
    createBridge({
      async post({ cmd, args }) {
        if (cmd !== 'plugin:event|listen') calls.push([cmd, args as Record<string, unknown>]);
        return { ok: true, value: null };
      },
    }),
  );
  applyUpdate('locomotives.entities.1', { id: 1, name: 'Ceres', address: 3, length_mm: 200 });
  applyUpdate('locomotives.entities.2', { id: 2, name: 'Vesta', address: 4, length_mm: 180 });
  applyUpdate('trains.entities.10', { id: 10, name: 'Ceres', status: 'Stopped', composition: [{ type: 'Locomotive', id: 1, reversed: false }], cruise_speed: null });
});
afterEach(() => cleanup());

async function show(mode: 'Edit' | 'Manual') {
  edit = await renderInEditor(<TrainInspector id={10} onClose={() => (closed += 1)} />);
  await act(async () => edit.getState().actions.syncAppModeFromServer(mode));
}

const removable = () => [0, 1].map((i) => screen.queryByTestId(`composition-remove-${i}`) !== null);

describe('the train inspector', () => {
  it('never offers to remove the only locomotive, and offers both once a second one is added', async () => {
    await show('Edit');
    expect(removable()).toEqual([false, false]);
    fireEvent.change(screen.getByTestId('composition-add-locomotive'), { target: { value: '2' } });
    expect(removable()).toEqual([true, true]);
    await act(async () => fireEvent.click(screen.getByTestId('composition-remove-0')));
    expect(removable()).toEqual([false, false]);
    expect(screen.getByTestId('composition-vehicle-0').textContent).toContain('Vesta');
  });

  it('in Manual mode keeps the name and composition read-only, and saves a changed Auto speed alone', async () => {
    await show('Manual');
    expect((screen.getByTestId('train-name') as HTMLInputElement).disabled).toBe(true);
    expect(screen.queryByTestId('composition-add-wagon')).toBeNull();
    expect(screen.queryByTestId('train-save')).toBeNull();
    fireEvent.change(screen.getByTestId('train-auto-speed'), { target: { value: '40' } });
    await act(async () => fireEvent.click(screen.getByTestId('train-save')));
    expect(calls.map(([cmd]) => cmd).filter((cmd) => cmd.startsWith('set_train_'))).toEqual(['set_train_cruise_speed']);
    expect(typeof calls.find(([cmd]) => cmd === 'set_train_cruise_speed')?.[1].speed).toBe('number');
    expect(closed).toBe(1);
  });

  it('sends no speed of its own once the Auto speed is cleared', async () => {
    applyUpdate('trains.entities.10.cruise_speed', 150);
    await show('Manual');
    expect((screen.getByTestId('train-auto-speed') as HTMLInputElement).value).not.toBe('');
    fireEvent.change(screen.getByTestId('train-auto-speed'), { target: { value: '  ' } });
    await act(async () => fireEvent.click(screen.getByTestId('train-save')));
    expect(calls.find(([cmd]) => cmd === 'set_train_cruise_speed')?.[1]).toEqual({ trainId: 10, speed: null });
  });

  it('refuses a wagon shorter than a millimetre beside its length and saves the composition once the length is valid', async () => {
    await show('Edit');
    fireEvent.click(screen.getByTestId('composition-add-wagon'));
    const length = screen.getByTestId('composition-wagon-length-1') as HTMLInputElement;
    const save = screen.getByTestId('train-save') as HTMLButtonElement;
    fireEvent.focus(length);
    fireEvent.change(length, { target: { value: '0.5' } });
    fireEvent.blur(length);
    expect(length.value).toBe('0.5');
    expect(length.closest('.vli-field')?.querySelector('.vli-error')?.textContent).toBe('At least 1\u00a0mm.');
    expect(save.disabled).toBe(true);
    fireEvent.focus(length);
    fireEvent.change(length, { target: { value: '150' } });
    expect(save.disabled).toBe(false);
    await act(async () => fireEvent.click(save));
    const composition = calls.find(([cmd]) => cmd === 'set_train_composition')?.[1].composition as { type: string; length_mm?: number }[];
    expect(composition.map((v) => v.length_mm ?? null)).toEqual([null, 150]);
  });
});
