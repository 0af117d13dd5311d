// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { createI18n } from '../i18n';
import { DialogProvider } from '../kit/DialogProvider';
import { EditProvider, useEditStore } from '../state/edit/EditProvider';
import type { EditStore } from '../state/edit/editStore';
import { resetLanguageSync } from '../i18n/languageSync';
import { createBridge, useBridge, type Bridge, type ReplyEnvelope } from '../state/bridge';
import { forgetCatalogue } from '../state/catalogue';
import { resetMirror, useMirror } from '../state/mirror';
import { PROJECT_SHOWN_ATTRIBUTE, pageIsReady, resetPageReady } from '../state/pageReady';
import { GETTERS } from '../state/refetch';
import { App } from './App';

type Handler = (args: Record<string, unknown>) => unknown;

/** A back end that answers from a table; a missing command fails as the shell's does. */
function fakeBackEnd(handlers: Record<string, Handler>) {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  let nextListener = 1;
  const bridge: Bridge = createBridge({
    async post({ cmd, args }): Promise<ReplyEnvelope> {
      const a = args as Record<string, unknown>;
      calls.push({ cmd, args: a });
      if (cmd === 'plugin:event|listen') return { ok: true, value: nextListener++ };
      if (cmd === 'plugin:event|unlisten') return { ok: true, value: null };
      const handler = handlers[cmd];
      if (!handler) return { ok: false, error: `Command ${cmd} not found` };
      try {
        return { ok: true, value: handler(a) ?? null };
      } catch (error) {
        return { ok: false, error };
      }
    },
  });
  useBridge(bridge);
  const count = (cmd: string) => calls.filter((c) => c.cmd === cmd).length;
  const send = (event: string, payload: unknown = null) =>
    act(() => bridge.deliver(JSON.stringify([[event, payload]])));
  return { calls, count, send };
}

function defaultProject(): Record<string, Handler> {
  const table: Record<string, Handler> = Object.fromEntries(GETTERS.map((name) => [name, () => null]));
  return {
    ...table,
    get_all_tracks: () => [{ id: 1, definition: 10 }],
    get_project_metadata: () => ({ id: 'default-id', name: '' }),
    get_interaction_mode: () => 'Edit',
    get_execution_mode: () => 'Simulation',
    get_track_catalogue: () => ({
      definitions: [{ id: 10, ports: [100, 101], paths: [1000] }],
      paths: [{ id: 1000, from_port: 100, to_port: 101 }],
      ports: [{ id: 100, label: 'A' }, { id: 101, label: 'A' }],
    }),
    set_locale: () => null,
  };
}

let edit: EditStore;
function GrabEdit() {
  edit = useEditStore();
  return null;
}

async function mount(lng = 'en') {
  const i18n = createI18n();
  await i18n.changeLanguage(lng);
  await act(async () => {
    render(
      <I18nextProvider i18n={i18n}>
        <DialogProvider>
          <EditProvider>
            <GrabEdit />
            <App />
          </EditProvider>
        </DialogProvider>
      </I18nextProvider>,
    );
  });
  return i18n;
}

beforeEach(() => {
  resetMirror();
  forgetCatalogue();
  resetLanguageSync();
  resetPageReady();
});
afterEach(() => cleanup());

describe('App', () => {
  it('lays out the frame with the product name', async () => {
    fakeBackEnd(defaultProject());
    await mount();
    expect(document.querySelector('.app-container > aside.sidebar.unified-sidebar')).not.toBeNull();
    expect(document.querySelector('.app-container > .main-content')).not.toBeNull();
    expect(document.querySelector('.app-name')?.textContent).toBe('Velmora');
  });

  it('fills the mirror at start and keeps it live', async () => {
    const backEnd = fakeBackEnd(defaultProject());
    await mount();
    const mirror = useMirror.getState();
    expect(Object.keys(mirror.infra.tracks.entities)).toEqual(['1']);
    expect(mirror.infra.ports).toEqual({ 100: { id: 100, label: 'A' }, 101: { id: 101, label: 'A' } });
    expect(mirror.infra.paths).toEqual({ '10_1000': { id: 1000, from_port: 100, to_port: 101 } });
    expect(edit.getState()).toMatchObject({ projectMetadata: { id: 'default-id' }, appMode: 'Edit' });

    backEnd.send('project-update', { path: 'infra.tracks.entities.2', value: { id: 2 } });
    backEnd.send('project-update', { path: 'interaction_mode', value: 'Manual' });
    expect(Object.keys(useMirror.getState().infra.tracks.entities)).toEqual(['1', '2']);
    expect(edit.getState().appMode).toBe('Manual');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('signals that it is ready only once the first refetch has filled the mirror', async () => {
    let answerLevels: (levels: unknown) => void = () => {};
    const levels = new Promise((resolve) => (answerLevels = resolve));
    fakeBackEnd({ ...defaultProject(), get_levels: () => levels });
    await mount();
    expect(pageIsReady()).toBe(false);
    await act(async () => answerLevels({ entities: {}, next_id: 1 }));
    expect(pageIsReady()).toBe(true);
    expect(Object.keys(useMirror.getState().infra.tracks.entities)).toEqual(['1']);
  });

  it('numbers each project it has read whole, once its refetch has filled the mirror', async () => {
    let answerLevels: ((levels: unknown) => void) | null = null;
    const backEnd = fakeBackEnd({
      ...defaultProject(),
      get_levels: () => (answerLevels ? new Promise((resolve) => (answerLevels = resolve)) : { entities: {}, next_id: 1 }),
    });
    await mount();
    const shown = () => document.documentElement.getAttribute(PROJECT_SHOWN_ATTRIBUTE);
    expect(shown()).toBe('1');
    answerLevels = () => {};
    await act(async () => backEnd.send('project-loaded'));
    // The new project's getters have not all answered: the page still shows the first.
    expect(shown()).toBe('1');
    await act(async () => answerLevels?.({ entities: {}, next_id: 1 }));
    expect(shown()).toBe('2');
  });

  it('sends its language once and follows the back end', async () => {
    const backEnd = fakeBackEnd(defaultProject());
    const i18n = await mount('fr-FR');
    expect(backEnd.calls.filter((c) => c.cmd === 'set_locale').map((c) => c.args)).toEqual([{ lang: 'fr-FR' }]);
    backEnd.send('language-changed', 'en');
    expect(i18n.language).toBe('en');
  });

  it('refetches after a project was loaded and after an undo that changed it', async () => {
    let undone = false;
    const backEnd = fakeBackEnd({ ...defaultProject(), undo: () => undone, redo: () => false });
    await mount();
    expect(backEnd.count('get_all_tracks')).toBe(1);
    await act(async () => backEnd.send('project-loaded'));
    expect(backEnd.count('get_all_tracks')).toBe(2);
    await act(async () => backEnd.send('menu-undo'));
    expect(backEnd.count('get_all_tracks')).toBe(2);
    undone = true;
    await act(async () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'z', ctrlKey: true })));
    expect(backEnd.count('undo')).toBe(2);
    expect(backEnd.count('get_all_tracks')).toBe(3);
  });

  it('leaves Ctrl+Z to a text field', async () => {
    const backEnd = fakeBackEnd({ ...defaultProject(), undo: () => true });
    await mount();
    const input = document.createElement('input');
    document.body.append(input);
    await act(async () => input.dispatchEvent(new KeyboardEvent('keydown', { key: 'z', ctrlKey: true, bubbles: true })));
    input.remove();
    expect(backEnd.count('undo')).toBe(0);
  });

  it('shows a failed refetch as its plain text', async () => {
    const handlers = defaultProject();
    delete handlers.get_levels;
    fakeBackEnd(handlers);
    await mount('fr');
    expect(screen.getByRole('alert').textContent).toBe('ERREUR: Command get_levels not found×');
  });

  it('shows a failed catalogue load in words', async () => {
    const handlers = defaultProject();
    handlers.get_track_catalogue = () => {
      throw { key: 'travel.error.internal', params: {} };
    };
    fakeBackEnd(handlers);
    await mount('fr');
    expect(screen.getByRole('alert').textContent).toBe('ERREUR: Impossible de charger le réseau : Erreur interne×');
  });

  // A safety action that fails must be seen, not only written to the console.
  it.each([
    [
      'a failed emergency stop',
      {},
      'emergency_stop',
      '[data-testid="emergency-stop"]',
      'ERROR: The emergency stop failed: station unreachable×',
    ],
    [
      'a failed power restore',
      {
        get_execution_mode: () => 'Normal',
        get_hardware_config: () => ({ command_stations: [{ id: 'z21', kind: 'Z21', host: '127.0.0.1', port: 21105 }] }),
        get_track_powers: () => ({ z21: 'off' }),
      },
      'set_track_power',
      '[data-testid="track-power-restore"]',
      'ERROR: The track power could not be restored: station unreachable×',
    ],
  ])('shows %s in the error toast', async (_name, project, failing, button, toast) => {
    const silence = vi.spyOn(console, 'error').mockImplementation(() => {});
    const backEnd = fakeBackEnd({
      ...defaultProject(),
      ...project,
      [failing]: () => {
        throw 'station unreachable';
      },
    });
    await mount();
    const target = document.querySelector(button) as HTMLButtonElement;
    expect(target).not.toBeNull();
    await act(async () => target.click());
    expect(backEnd.count(failing)).toBe(1);
    expect(document.querySelector('.error-toast')?.textContent).toBe(toast);
    expect(target.disabled).toBe(false);
    silence.mockRestore();
  });

  it('opens the project settings from the toolbar and closes them with their close button', async () => {
    fakeBackEnd(defaultProject());
    await mount();
    const settings = document.querySelector('[data-assist="project-settings"]') as HTMLButtonElement;
    await act(async () => settings.click());
    expect(edit.getState().creationMode).toBe('project');
    expect(document.querySelector('[data-testid="project-settings"]')).not.toBeNull();
    await act(async () => (document.querySelector('.project-settings .vli-header button') as HTMLButtonElement).click());
    expect(document.querySelector('[data-testid="project-settings"]')).toBeNull();
  });
});
