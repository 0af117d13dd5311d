// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { createI18n } from '../../i18n';
import { DialogProvider } from '../../kit/DialogProvider';
import { createBridge, useBridge } from '../bridge';
import { applyUpdate, resetMirror } from '../mirror';
import { EditProvider, useEdit } from './EditProvider';

beforeEach(() => {
  localStorage.clear();
  resetMirror();
});
afterEach(() => cleanup());

function backEnd() {
  const calls: [string, unknown][] = [];
  const bridge = createBridge({
    async post({ cmd, args }) {
      if (cmd === 'plugin:event|listen') return { ok: true, value: 1 };
      calls.push([cmd, args]);
      return { ok: true, value: null };
    },
  });
  useBridge(bridge);
  const send = (event: string, payload: unknown) => act(() => bridge.deliver(JSON.stringify([[event, payload]])));
  return { calls, send };
}

let edit: ReturnType<typeof useEdit>;
function Grab() {
  edit = useEdit();
  return null;
}

async function mount() {
  const i18n = createI18n();
  await act(async () => {
    render(
      <I18nextProvider i18n={i18n}>
        <DialogProvider>
          <EditProvider>
            <Grab />
          </EditProvider>
        </DialogProvider>
      </I18nextProvider>,
    );
  });
}

describe('EditProvider', () => {
  it('reports what it shows at start and after every change, and follows the menu toggles', async () => {
    const { calls, send } = backEnd();
    await mount();
    expect(calls).toEqual([
      ['sync_level_picker_visibility', { visible: false }],
      ['sync_scenery_visibility', { visible: true }],
    ]);
    await act(async () => applyUpdate('infra.levels', { next_id: 3, entities: { 1: { id: 1 }, 2: { id: 2 } } }));
    expect(calls.at(-1)).toEqual(['sync_level_picker_visibility', { visible: true }]);
    expect(edit.isLevelPickerShown).toBe(true);
    send('toggle-scenery', false);
    expect(calls.at(-1)).toEqual(['sync_scenery_visibility', { visible: false }]);
    expect(edit.isSceneryShown).toBe(false);
    send('toggle-level-picker', false);
    expect(calls.at(-1)).toEqual(['sync_level_picker_visibility', { visible: false }]);
  });

  it('hands out the mirrored lists and refuses to work outside its provider', async () => {
    backEnd();
    await mount();
    await act(async () => applyUpdate('floating_locomotives', [{ id: 3, position: { x: 1, y: 2 } }]));
    expect(edit.floatingLocomotives).toEqual([{ id: 3, position: { x: 1, y: 2 } }]);
    expect(edit.isEditMode).toBe(true);
    const silence = console.error;
    console.error = () => {};
    try {
      expect(() => render(<Grab />)).toThrow('useEdit must be used within an EditProvider');
    } finally {
      console.error = silence;
    }
  });
});
