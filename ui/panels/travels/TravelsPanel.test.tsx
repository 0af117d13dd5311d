// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { AppServicesContext, type AppServices } from '../../app/AppServices';
import { createI18n } from '../../i18n';
import { DialogProvider } from '../../kit/DialogProvider';
import { createBridge, useBridge } from '../../state/bridge';
import { EditProvider, useEditStore } from '../../state/edit/EditProvider';
import type { EditStore } from '../../state/edit/editStore';
import { applyUpdate, resetMirror } from '../../state/mirror';
import { TravelsPanel } from './TravelsPanel';

let calls: string[] = [];
let edit: EditStore;
const actions = { dropTravel: vi.fn(), cancelTravel: vi.fn(), pauseTravel: vi.fn(), resumeTravel: vi.fn() };

beforeEach(() => {
  localStorage.clear();
  resetMirror();
  calls = [];
  Object.values(actions).forEach((a) => a.mockReset());
  useBridge(
    createBridge({
      async post({ cmd }) {
        if (cmd !== 'plugin:event|listen') calls.push(cmd);
        return { ok: true, value: null };
      },
    }),
  );
});
afterEach(() => cleanup());

function Grab() {
  edit = useEditStore();
  return null;
}

async function show() {
  const i18n = createI18n();
  await i18n.changeLanguage('en');
  const services = { infra: null, actions, revealSidebarSection: () => undefined } as unknown as AppServices;
  render(
    <I18nextProvider i18n={i18n}>
      <AppServicesContext.Provider value={services}>
        <DialogProvider>
          <EditProvider>
            <Grab />
            <TravelsPanel />
          </EditProvider>
        </DialogProvider>
      </AppServicesContext.Provider>
    </I18nextProvider>,
  );
}

const travel = (paused: boolean) => ({
  id: 3,
  from: { block_id: 1, side: 'End' },
  to: { block_id: 2, side: 'Start' },
  routes: [7],
  current_route_index: 0,
  original_request: { id: 9, locomotive_id: 5, target_block_id: 2 },
  paused,
});

describe('the travels panel', () => {
  beforeEach(() => {
    applyUpdate('trains.entities.5', { id: 5, name: 'Express', status: 'Running' });
    applyUpdate('infra.blocks.entities.1', { id: 1, name: 'Yard', reserved_by: 5 });
    applyUpdate('infra.blocks.entities.2', { id: 2, name: 'Station' });
    applyUpdate('infra.routes.entities.7', { id: 7, from: { block_id: 1, side: 'End' }, to: { block_id: 2, side: 'Start' }, path: [] });
  });

  it('pauses a running travel, and resumes a paused one only in Auto', async () => {
    applyUpdate('travels.active.entities.5', travel(false));
    await show();
    await act(async () => edit.getState().actions.syncAppModeFromServer('Auto'));
    fireEvent.click(screen.getByTestId('travel-pause'));
    expect(actions.pauseTravel).toHaveBeenCalledWith(5);
    expect(document.querySelector('.travel-card__routes li.is-current')?.textContent).toBe('Yard (End) → Station (Start)');

    await act(async () => applyUpdate('travels.active.entities.5', travel(true)));
    const resume = screen.getByTestId('travel-resume') as HTMLButtonElement;
    expect(resume.disabled).toBe(false);
    fireEvent.click(resume);
    expect(actions.resumeTravel).toHaveBeenCalledWith(5);

    await act(async () => edit.getState().actions.syncAppModeFromServer('Manual'));
    expect((screen.getByTestId('travel-resume') as HTMLButtonElement).disabled).toBe(true);
  });

  it('cancels an active travel only once the user confirms', async () => {
    applyUpdate('travels.active.entities.5', travel(false));
    await show();
    fireEvent.click(screen.getByTestId('travel-cancel'));
    fireEvent.click(await screen.findByTestId('dialog-cancel'));
    await act(async () => undefined);
    expect(actions.cancelTravel).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId('travel-cancel'));
    fireEvent.click(await screen.findByTestId('dialog-confirm'));
    await act(async () => undefined);
    expect(actions.cancelTravel).toHaveBeenCalledWith(5);
  });

  it('warns about queued requests outside Auto and says why a request waits', async () => {
    applyUpdate('travels.queued', [{ id: 9, locomotive_id: 6, target_block_id: 2, status: { key: 'travel.status.queued' } }]);
    await show();
    await act(async () => edit.getState().actions.syncAppModeFromServer('Manual'));
    expect(screen.getByText('Automated travel is only allowed in Auto mode')).toBeDefined();
    expect(screen.getByText('Locomotive is not in a block')).toBeDefined();
    expect(calls.filter((cmd) => cmd.includes('travel'))).toEqual([]);
  });
});
