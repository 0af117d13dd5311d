// @vitest-environment jsdom
import { act, cleanup, fireEvent } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { DialogProvider } from '../../kit/DialogProvider';
import { renderWithTexts } from '../../kit/testing';
import { createBridge, useBridge } from '../../state/bridge';
import { EditProvider, useEditStore } from '../../state/edit/EditProvider';
import type { EditStore } from '../../state/edit/editStore';
import { applyUpdate, resetMirror } from '../../state/mirror';
import { ProjectSettingsForm } from './ProjectSettingsForm';

let calls: string[];
let edit: EditStore;
function Grab() {
  edit = useEditStore();
  return null;
}

beforeEach(() => {
  calls = [];
  resetMirror();
  localStorage.clear();
});
afterEach(() => cleanup());

function backEnd(failing: string, failure: unknown, applied: (cmd: string) => void = () => {}) {
  useBridge(
    createBridge({
      async post({ cmd }) {
        if (cmd === 'plugin:event|listen') return { ok: true, value: 1 };
        calls.push(cmd);
        if (cmd === failing) return { ok: false, error: failure };
        applied(cmd);
        return { ok: true, value: null };
      },
    }),
  );
}

async function mount(onClose: () => void) {
  const view = await renderWithTexts(
    <DialogProvider>
      <EditProvider>
        <Grab />
        <ProjectSettingsForm onClose={onClose} />
      </EditProvider>
    </DialogProvider>,
  );
  await act(async () => {
    applyUpdate('hardware', { command_stations: [{ id: 'z21', kind: 'Z21', host: '10.0.0.2', port: 21105 }] });
    edit.getState().actions.setProjectMetadata({ name: 'Attic', scale: 'HO', unit: 'Mm', speed_unit: 'Percent' });
  });
  return view;
}

const input = (selector: string) => document.querySelector(selector) as HTMLInputElement;

describe('the project settings form', () => {
  it('stops at the first refusal, says why in a warning and stays open with its values', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    backEnd('update_project_metadata', { key: 'hardware.error.invalid_host', params: { host: 'x' } });
    const onClose = vi.fn();
    await mount(onClose);
    await act(async () => fireEvent.change(input('[data-testid="project-name"]'), { target: { value: 'Loft' } }));
    await act(async () => fireEvent.change(input('[data-testid="project-station-port"]'), { target: { value: '21106' } }));
    expect(edit.getState().isSelectionDirty).toBe(true);
    await act(async () => input('[data-testid="project-settings-validate"]').click());
    expect(calls.filter((c) => !c.startsWith('sync_'))).toEqual(['update_project_metadata']);
    expect(document.querySelector('[data-testid="dialog"]')?.textContent).toContain('The project settings were not saved');
    expect(document.querySelector('[data-testid="dialog"]')?.textContent).toContain('Invalid command station address: "x".');
    expect(onClose).not.toHaveBeenCalled();
    expect(input('[data-testid="project-name"]').value).toBe('Loft');
    vi.restoreAllMocks();
  });

  it('disables Validate for a port out of range and clears the dirty flag on Cancel', async () => {
    backEnd('', null);
    const onClose = vi.fn();
    await mount(onClose);
    await act(async () => fireEvent.change(input('[data-testid="project-station-port"]'), { target: { value: '70000' } }));
    expect(input('[data-testid="project-settings-validate"]').disabled).toBe(true);
    await act(async () => input('[data-testid="project-settings-cancel"]').click());
    expect(onClose).toHaveBeenCalled();
    expect(edit.getState().isSelectionDirty).toBe(false);
  });

  it('keeps the refused station as typed while the applied name comes back from the mirror', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    backEnd('update_hardware_config', 'the station is busy', (cmd) => {
      if (cmd === 'update_project_metadata') edit.getState().actions.setProjectMetadata({ name: 'Loft', scale: 'HO', unit: 'Mm', speed_unit: 'Percent' });
    });
    await mount(() => {});
    await act(async () => fireEvent.change(input('[data-testid="project-name"]'), { target: { value: 'Loft' } }));
    await act(async () => fireEvent.change(input('[data-testid="project-station-port"]'), { target: { value: '21106' } }));
    await act(async () => input('[data-testid="project-settings-validate"]').click());
    expect(calls.filter((c) => !c.startsWith('sync_'))).toEqual(['update_project_metadata', 'update_hardware_config']);
    expect(document.querySelector('[data-testid="dialog"]')?.textContent).toContain('the station is busy');
    await act(async () => input('[data-testid="dialog-confirm"]').click());
    expect(input('[data-testid="project-station-port"]').value).toBe('21106');
    expect(input('[data-testid="project-settings-validate"]').disabled).toBe(false);
    vi.restoreAllMocks();
  });

  it.each([
    ['a port out of range', 'project-station-port', '70000', 'A port goes from 1 to 65535.'],
    ['a grade of 0', 'project-max-grade', '0', 'From 0.1 to 100 %.'],
    ['a grade of 1,000 %', 'project-max-grade', '1000', 'From 0.1 to 100 %.'],
    ['a radius of -2 m', 'project-min-radius', '-2', 'At least 0.1 m.'],
    ['an empty name', 'project-name', '', 'The project needs a name.'],
  ])('refuses %s beside its field, keeps what was typed and sends nothing', async (_, testId, typed, reason) => {
    backEnd('', null);
    await mount(() => {});
    const field = input(`[data-testid="${testId}"]`);
    await act(async () => {
      fireEvent.focus(field);
      fireEvent.change(field, { target: { value: typed } });
      fireEvent.blur(field);
    });
    expect(field.value).toBe(typed);
    expect(field.closest('.vli-field')?.querySelector('.vli-error')?.textContent).toBe(reason);
    expect(input('[data-testid="project-settings-validate"]').disabled).toBe(true);
  });
});
