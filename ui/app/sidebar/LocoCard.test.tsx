// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { createBridge, useBridge } from '../../state/bridge';
import { renderInEditor } from '../../state/edit/renderInEditor';
import type { EditStore } from '../../state/edit/editStore';
import { applyUpdate, resetMirror, useMirror } from '../../state/mirror';
import { LocoCard, type LocomotiveView } from './LocoCard';

let calls: [string, unknown][] = [];
let refusal: unknown = null;  // what the back end answers a function switch with, when it refuses
let edit: EditStore;

beforeEach(() => {
  localStorage.clear();
  resetMirror();
  calls = [];
  refusal = null;
  useBridge(
    createBridge({
      async post({ cmd, args }) {
        if (cmd === 'plugin:event|listen') return { ok: true, value: 1 };
        calls.push([cmd, args]);
        if (cmd === 'set_locomotive_function' && refusal !== null) return { ok: false, error: refusal };
        return { ok: true, value: null };
      },
    }),
  );
});
afterEach(() => cleanup());

const loco = (over: Partial<LocomotiveView> = {}): LocomotiveView => ({
  id: 4,
  name: 'BR 218',
  max_speed: 200,
  speed: 0,
  target_speed: 0,
  status: 'Stopped',
  position: { track_id: 1, path_id: 1, abscissa: 12.4 },
  functions: [
    { f_num: 0, label: 'Lights', func_type: 'Toggle', icon: 'Lights' },
    { f_num: 2, label: 'Horn', func_type: 'Momentary', icon: 'Horn' },
  ],
  active_functions: [0],
  ...over,
});

async function mount(view: LocomotiveView, mode: 'Edit' | 'Manual' = 'Manual') {
  const setSpeed = vi.fn();
  const setStatus = vi.fn();
  edit = await renderInEditor(<LocoCard loco={view} setSpeed={setSpeed} setStatus={setStatus} initiallyExpanded />);
  await act(async () => edit.getState().actions.syncAppModeFromServer(mode));
  calls = [];
  return { setSpeed, setStatus };
}

const functionCalls = () => calls.filter(([cmd]) => cmd === 'set_locomotive_function').map(([, args]) => args);

describe('locomotive card', () => {
  it('writes its place on the track as every other length: a number, a space and the unit', async () => {
    await mount(loco());
    expect(document.querySelector('.loco-card__network')?.textContent).toContain('12 mm');
  });

  it('sends the slider position as a speed, and 0 on a double click', async () => {
    const { setSpeed } = await mount(loco());
    const slider = screen.getByTestId('loco-speed-4') as HTMLInputElement;
    fireEvent.change(slider, { target: { value: '-525' } });
    expect(setSpeed).toHaveBeenLastCalledWith(4, -100);
    expect(slider.value).toBe('-525');
    fireEvent.doubleClick(slider);
    expect(setSpeed).toHaveBeenLastCalledWith(4, 0);
  });

  // A slider drag is let go over the slider itself (its click goes no further) or over the rest
  // of the card (the click lands on the card): neither selects, and the next click on the card does.
  it.each([
    ['over the slider', (slider: HTMLElement) => fireEvent.click(slider)],
    ['over the card', (_slider: HTMLElement, card: HTMLElement) => fireEvent.click(card)],
  ])('selects on the click after a slider drag let go %s', async (_where, letGo) => {
    await mount(loco());
    const slider = screen.getByTestId('loco-speed-4');
    const card = screen.getByTestId('loco-card-4');
    await act(async () => {
      fireEvent.pointerDown(slider);
      fireEvent.change(slider, { target: { value: '300' } });
      letGo(slider, card);
    });
    expect(edit.getState().selection).toBeNull();
    const name = screen.getByText('BR 218');
    await act(async () => {
      fireEvent.pointerDown(name);
      fireEvent.click(name);
    });
    expect(edit.getState().selection).toEqual({ type: 'locomotive', id: 4 });
  });

  it('switches a momentary function off once when the pointer leaves it pressed, and toggles the others', async () => {
    await mount(loco());
    const horn = screen.getByTestId('loco-function-4-2');
    fireEvent.pointerDown(horn);
    fireEvent.pointerLeave(horn);
    fireEvent.pointerUp(horn);
    fireEvent.click(screen.getByTestId('loco-function-4-0'));
    expect(functionCalls()).toEqual([
      { id: 4, index: 2, active: true },
      { id: 4, index: 2, active: false },
      { id: 4, index: 0, active: false },
    ]);
  });

  it('sends nothing from the function buttons and locks the slider in edit mode', async () => {
    await mount(loco(), 'Edit');
    fireEvent.click(screen.getByTestId('loco-function-4-0'));
    fireEvent.pointerDown(screen.getByTestId('loco-function-4-2'));
    expect(functionCalls()).toEqual([]);
    expect((screen.getByTestId('loco-speed-4') as HTMLInputElement).disabled).toBe(true);
  });

  it('resets a derailed locomotive to stopped, its slider locked', async () => {
    const { setStatus } = await mount(loco({ status: { Derailed: 'Too fast in the curve' } }));
    expect(screen.getByRole('alert').textContent).toBe('Too fast in the curve');
    expect((screen.getByTestId('loco-speed-4') as HTMLInputElement).disabled).toBe(true);
    fireEvent.click(screen.getByTestId('loco-status-button'));
    expect(setStatus).toHaveBeenCalledWith(4, 'Stopped');
  });

  it('stops a running locomotive from its status button', async () => {
    const { setSpeed } = await mount(loco({ speed: 80, target_speed: 80, status: 'Running' }));
    fireEvent.click(screen.getByTestId('loco-status-button'));
    expect(setSpeed).toHaveBeenCalledWith(4, 0);
  });

  // The program stops a train on its own (a travel ending, an off-route or emergency stop, the
  // station's report) and reports it as the locomotive's target speed: the slider follows it,
  // also when that report is the same zero the card last had from the mirror.
  it.each([
    ['the mirror had the dragged speed', 112],
    ['the mirror never had the dragged speed', 0],
  ])('brings the slider back to zero at a stop the program makes (%s)', async (_case, reported) => {
    function MirroredCard() {
      const view = useMirror((m) => m.locomotives.entities['4']) as unknown as LocomotiveView;
      return <LocoCard loco={view} setSpeed={() => undefined} setStatus={() => undefined} />;
    }
    act(() => applyUpdate('locomotives.entities.4', loco()));
    edit = await renderInEditor(<MirroredCard />);
    await act(async () => edit.getState().actions.syncAppModeFromServer('Auto'));
    const slider = screen.getByTestId('loco-speed-4') as HTMLInputElement;
    await act(async () => {
      fireEvent.pointerDown(slider);
      fireEvent.change(slider, { target: { value: '582' } });
    });
    act(() => applyUpdate('locomotives.entities.4', loco({ target_speed: reported, speed: reported })));
    expect(slider.value).toBe('582');
    act(() => {
      window.dispatchEvent(new Event('pointerup'));
    });
    act(() => applyUpdate('locomotives.entities.4', loco({ target_speed: 0, speed: 0 })));
    expect(slider.value).toBe('0');
  });

  it('keeps a refused function key as it was and says why under the keys, until a switch goes through', async () => {
    await mount(loco({ functions: [{ f_num: 64, label: 'Smoke', func_type: 'Toggle', icon: null }], active_functions: [] }));
    refusal = { key: 'locomotive.error.function_unsupported', params: { index: '64', station: 'Z21', max: '63' } };
    await act(async () => fireEvent.click(screen.getByTestId('loco-function-4-64')));
    expect(screen.getByTestId('loco-function-4-64').classList.contains('active')).toBe(false);
    expect(screen.getByTestId('loco-function-refusal-4').textContent).toBe(
      'Function F64 cannot be switched by the Z21 command station: its functions go up to F63.',
    );
    refusal = null;
    await act(async () => fireEvent.click(screen.getByTestId('loco-function-4-64')));
    expect(screen.queryByTestId('loco-function-refusal-4')).toBeNull();
  });

  it('says when another throttle holds the locomotive, and no more once the program has it back', async () => {
    await mount(loco());
    expect(screen.queryByTestId('loco-not-controlled-4')).toBeNull();
    act(() => applyUpdate('uncontrolledLocomotives', [{ id: 4, name: 'BR 218', address: 3 }]));
    expect(screen.getByTestId('loco-not-controlled-4').textContent).toBe(
      'Driven by another throttle: the program takes control back at its next order.',
    );
    act(() => applyUpdate('uncontrolledLocomotives', [{ id: 5, name: 'V 100', address: 5 }]));
    expect(screen.queryByTestId('loco-not-controlled-4')).toBeNull();
  });

  it('shows a placeholder while the locomotive floats, and the card again once reattached', async () => {
    await mount(loco());
    act(() => applyUpdate('floating_locomotives', [{ id: 4, position: { x: 10, y: 10 } }]));
    expect(document.querySelector('.detached-placeholder')).not.toBeNull();
    fireEvent.click(screen.getByText('Reattach'));
    expect(calls.some(([cmd, args]) => cmd === 'set_floating_locomotives' && JSON.stringify(args) === JSON.stringify({ floatingLocomotives: [] }))).toBe(true);
  });
});
