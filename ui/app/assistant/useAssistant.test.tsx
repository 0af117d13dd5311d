// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { createI18n } from '../../i18n';
import { DialogProvider } from '../../kit/DialogProvider';
import { EditProvider, useEditStore } from '../../state/edit/EditProvider';
import type { EditStore } from '../../state/edit/editStore';
import { createBridge, useBridge } from '../../state/bridge';
import { resetMirror, useMirror } from '../../state/mirror';
import { closedRing, DEFINITIONS, link, tracks } from './assistantFixture';
import { createAssistantStore, type AssistantStore } from './assistantStore';
import { useAssistant, type AssistantApi } from './useAssistant';

let edit: EditStore;
let assistant: AssistantApi;
function Probe({ store, invoke }: { store: AssistantStore; invoke: (cmd: string, args?: unknown) => Promise<unknown> }) {
  edit = useEditStore();
  assistant = useAssistant({ revealSection: () => undefined, store, invoke: invoke as never });
  return null;
}

const invoke = vi.fn(async () => null);

async function mount(store: AssistantStore) {
  const i18n = createI18n();
  await i18n.changeLanguage('en');
  render(
    <I18nextProvider i18n={i18n}>
      <DialogProvider>
        <EditProvider invoke={invoke as never}>
          <Probe store={store} invoke={invoke} />
        </EditProvider>
      </DialogProvider>
    </I18nextProvider>,
  );
}

const settle = () => act(() => void vi.advanceTimersByTime(450));
const layout = (change: { tracks: Record<string, unknown>; connections: unknown[] }) =>
  act(() =>
    useMirror.setState((m) => ({ ...m, infra: { ...m.infra, definitions: DEFINITIONS, tracks: { entities: change.tracks as never }, connections: change.connections as never } })),
  );
const openRing = { tracks: tracks([1, 1], [2, 1], [3, 1]), connections: [link([1, 12], [2, 11]), link([2, 12], [3, 11])] };
const project = (session: number, path: string | null) =>
  act(() => {
    edit.getState().actions.setProjectMetadata({ id: 'default-id', scale: 'HO' });
    edit.getState().actions.setProjectIdentity({ session, path });
  });

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  resetMirror();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('the assistant in the window', () => {
  it('makes an offer once per project; another new project, with the same id, gets it again', async () => {
    const store = createAssistantStore({ introduced: true, muted: false });
    await mount(store);
    project(1, null);
    layout(openRing);
    await settle();
    layout(closedRing);
    await settle();
    expect(assistant.offer).toMatchObject({ id: 'circuit_closed', folded: false });
    act(() => assistant.dismiss());
    layout(openRing);
    await settle();
    layout(closedRing);
    await settle();
    expect(assistant.offer).toBeNull();

    project(2, null);
    await settle();
    layout(openRing);
    await settle();
    layout(closedRing);
    await settle();
    expect(assistant.offer?.id).toBe('circuit_closed');
  });

  it("keeps a saved project's ticks for its file only", async () => {
    const store = createAssistantStore({ introduced: true, muted: false });
    await mount(store);
    project(1, '/layouts/a.vlm');
    act(() => assistant.toggleCheck('scenery', 'structures'));
    expect(assistant.checked).toEqual(['scenery.structures']);
    project(2, null);
    expect(assistant.checked).toEqual([]);
    project(3, '/layouts/a.vlm');
    expect(assistant.checked).toEqual(['scenery.structures']);
  });

  it('introduces itself once, on the first project', async () => {
    const store = createAssistantStore({ introduced: false, muted: false });
    await mount(store);
    expect(assistant.open).toBe(false);
    project(1, null);
    expect(assistant.open).toBe(true);
    expect(store.getState().settings.introduced).toBe(true);
  });

  it('fits the baseboard around the tracks, and says so; without a scale it says it failed', async () => {
    const store = createAssistantStore({ introduced: true, muted: false });
    await mount(store);
    project(1, null);
    layout(closedRing);
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await act(() => assistant.doTask('fit_frame'));
    expect(invoke).toHaveBeenCalledWith('set_baseboard', expect.objectContaining({ baseboard: expect.objectContaining({ template: expect.objectContaining({ type: 'Rectangle' }) }) }));
    expect(assistant.cheer).toBe('frame_fitted');
    act(() => edit.getState().actions.setProjectMetadata({ id: 'default-id' }));
    await act(() => assistant.doTask('fit_frame'));
    expect(assistant.cheer).toBe('task_failed');
    expect(quiet).toHaveBeenCalledWith('Failed to fit the frame:', expect.any(Error));
    quiet.mockRestore();
  });

  it("opens a tutorial in the desktop's browser, and says so when it cannot", async () => {
    const opened: unknown[] = [];
    let refuse = false;
    useBridge(
      createBridge({
        async post({ cmd, args }) {
          if (cmd === 'plugin:opener|open_url') {
            opened.push(args);
            return refuse ? { ok: false, error: 'no browser' } : { ok: true, value: null };
          }
          return { ok: true, value: null };
        },
      }),
    );
    const store = createAssistantStore({ introduced: true, muted: false });
    await mount(store);
    const frame = { id: 'tutorial_frame', kind: 'tutorial' as const, fr: 'cadre-du-reseau', en: 'baseboard' };
    await act(() => assistant.openLink(frame));
    expect(opened).toEqual([{ url: 'https://velmora.app/en/tutorials/baseboard' }]);
    expect(assistant.cheer).toBeNull();
    refuse = true;
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await act(() => assistant.openLink(frame));
    expect(assistant.cheer).toBe('link_failed');
    expect(quiet).toHaveBeenCalledWith('Failed to open the page:', expect.anything());
    quiet.mockRestore();
  });
});
