// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { createI18n } from '../../i18n';
import { DialogProvider } from '../../kit/DialogProvider';
import { createBridge, useBridge } from '../../state/bridge';
import { EditProvider } from '../../state/edit/EditProvider';
import { useFlexShapeStore, type FlexShapeContext } from '../../state/flexShape';
import { resetMirror } from '../../state/mirror';
import type { FlexNode } from '../geometry';
import { FlexRadiusField } from './FlexRadiusField';

const INITIAL = useFlexShapeStore.getState();
const straight: FlexNode[] = [{ position: { x: 0, y: 0 } }, { position: { x: 600, y: 0 } }];
const context: FlexShapeContext = { bothEndsFixed: false, currentRadius: null, maxLength: 600, limit: 360, scale: 'HO', suggestions: [] };

/** The view's editor as the field sees it: each shape asked for, and the path put back. */
let shapes: { radius: number | null; extent: number | null; commit: boolean }[];
let restored: FlexNode[][];
let refuse: boolean;

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  resetMirror();
  useBridge(createBridge({ post: async ({ cmd }) => ({ ok: true, value: cmd === 'plugin:event|listen' ? 1 : null }) }));
  useFlexShapeStore.setState(INITIAL, true);
  shapes = [];
  restored = [];
  refuse = false;
  const s = useFlexShapeStore.getState();
  s.reset(4);
  s.setContext(context);
  s.setEditor({
    shape(commit) {
      const { radius, extent } = useFlexShapeStore.getState();
      shapes.push({ radius, extent, commit });
      return !refuse;
    },
    path: () => straight,
    restore: (nodes) => restored.push(nodes),
  });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

async function mount(props: Parameters<typeof FlexRadiusField>[0]) {
  const i18n = createI18n();
  await i18n.changeLanguage('en');
  await act(async () => {
    render(
      <I18nextProvider i18n={i18n}>
        <DialogProvider>
          <EditProvider>
            <FlexRadiusField {...props} />
          </EditProvider>
        </DialogProvider>
      </I18nextProvider>,
    );
  });
  return screen.getByLabelText('Radius') as HTMLInputElement;
}

const type = (input: HTMLInputElement, text: string) => fireEvent.change(input, { target: { value: text } });
const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe('the radius field', () => {
  it('bends 150 ms after the last key, and one edit makes one undo step', async () => {
    const input = await mount({ variant: 'panel' });
    input.focus();
    type(input, '45');
    await wait(100);
    type(input, '450');
    await wait(149);
    expect(shapes).toEqual([]);
    await wait(1);
    type(input, '4500');
    await wait(150);
    expect(shapes).toEqual([
      { radius: 450, extent: null, commit: true },
      { radius: 4500, extent: null, commit: false },
    ]);
  });

  it('Escape in the panel puts back the path from before the edit', async () => {
    const input = await mount({ variant: 'panel' });
    input.focus();
    type(input, '450');
    await wait(150);
    fireEvent.keyDown(input, { key: 'Escape' });
    expect(restored).toEqual([straight]);
    expect(useFlexShapeStore.getState()).toMatchObject({ radius: null, extent: null });
    expect(input.value).toBe('');
  });

  it('Enter with an empty radius leaves the track free and, in the bar, lays the next piece', async () => {
    const onLayNext = vi.fn();
    useFlexShapeStore.getState().restoreValues({ radius: 500, extent: null });
    const input = await mount({ variant: 'bar', onLayNext, onFinish: () => {} });
    input.focus();
    type(input, '');
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(useFlexShapeStore.getState().radius).toBeNull();
    expect(onLayNext).toHaveBeenCalledWith(4, straight);
    expect(shapes).toEqual([]);
  });

  it('Arrow Up on an empty radius starts from the project minimum and one step', async () => {
    const input = await mount({ variant: 'panel' });
    input.focus();
    fireEvent.keyDown(input, { key: 'ArrowUp' });
    expect(shapes).toEqual([{ radius: 370, extent: null, commit: true }]);
    expect(input.value).toBe('370');
  });

  it('marks a radius below the minimum as too tight but applies it', async () => {
    const input = await mount({ variant: 'panel' });
    type(input, '300');
    await wait(150);
    expect(input.hasAttribute('data-too-tight')).toBe(true);
    expect(input.title).toBe('tighter than the 360 mm allowed in HO');
    expect(shapes).toHaveLength(1);
  });

  it('a refused shape puts the track back and the problem shows on the input', async () => {
    const input = await mount({ variant: 'panel' });
    type(input, '450');
    await wait(150);
    refuse = true;
    act(() => useFlexShapeStore.getState().setProblem('too_small'));
    type(input, '40');
    await wait(150);
    expect(restored).toEqual([straight]);
    expect(input.hasAttribute('data-too-small')).toBe(true);
  });

  it('with both ends joined, the inputs and side buttons are disabled and say why', async () => {
    useFlexShapeStore.getState().setContext({ ...context, bothEndsFixed: true });
    const input = await mount({ variant: 'panel' });
    expect(input.disabled).toBe(true);
    expect(input.title).toBe('Both ends of the track are connected: disconnect one to set a radius');
    expect((screen.getByLabelText('Curve to the left') as HTMLButtonElement).disabled).toBe(true);
  });

  it('idle, it shows no values, and focusing it starts the shaping', async () => {
    const onActivate = vi.fn();
    useFlexShapeStore.getState().restoreValues({ radius: 500, extent: 30 });
    const input = await mount({ variant: 'panel', idle: { context, side: 'right', onActivate } });
    expect(input.value).toBe('');
    expect(screen.getByLabelText('Curve to the right').getAttribute('aria-pressed')).toBe('true');
    fireEvent.focus(input);
    expect(onActivate).toHaveBeenCalled();
  });

  it('turns a typed extent into the other unit with the typed radius', async () => {
    const input = await mount({ variant: 'panel' });
    type(input, '400');
    const extent = screen.getByLabelText('Extent') as HTMLInputElement;
    type(extent, '90');
    fireEvent.click(screen.getByLabelText('mm', { selector: 'input' }));
    expect(extent.value).toBe(String(Math.round(200 * Math.PI)));
    expect(useFlexShapeStore.getState().extentUnit).toBe('length');
  });
});
