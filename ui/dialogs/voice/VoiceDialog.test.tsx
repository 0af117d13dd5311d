// @vitest-environment jsdom
import { act, cleanup, fireEvent } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { renderWithTexts } from '../../kit/testing';
import { createBridge, useBridge } from '../../state/bridge';
import type { VoiceSnapshot } from '../../state/voiceController';
import { VoiceDialog } from './VoiceDialog';
import { VoiceMissingModelDialog } from './VoiceMissingModelDialog';

const ready: VoiceSnapshot = {
  status: 'ready',
  transcription: '',
  command: { action: 'START', originalText: 'démarre la BB67000', locomotive: { name: 'BB67000', id: 2 } },
};

const byTestId = (id: string) => document.querySelector(`[data-testid="${id}"]`) as HTMLButtonElement | null;
const text = (selector: string) => document.querySelector(selector)?.textContent ?? null;

beforeEach(() => {
  // jsdom has no modal dialogs.
  HTMLDialogElement.prototype.showModal ??= function showModal(this: HTMLDialogElement) {
    this.setAttribute('open', '');
  };
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the voice dialog', () => {
  it('counts down from 5 and carries out the command at 0 without a click', async () => {
    vi.useFakeTimers();
    const onConfirm = vi.fn();
    await renderWithTexts(<VoiceDialog state={ready} onCancel={() => {}} onRetry={() => {}} onConfirm={onConfirm} />);
    expect(byTestId('voice-validate')?.textContent).toBe('Validate (5 s)');
    act(() => vi.advanceTimersByTime(4000));
    expect(byTestId('voice-validate')?.textContent).toBe('Validate (1 s)');
    expect(onConfirm).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1000));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(byTestId('voice-validate')?.textContent).toBe('Validate');
    act(() => vi.advanceTimersByTime(5000));
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });

  it('stops the countdown as soon as the command has an error, and shows it in French', async () => {
    vi.useFakeTimers();
    const onConfirm = vi.fn();
    const view = await renderWithTexts(<VoiceDialog state={ready} onCancel={() => {}} onRetry={() => {}} onConfirm={onConfirm} />, 'fr');
    act(() => vi.advanceTimersByTime(2000));
    const failed: VoiceSnapshot = { ...ready, command: { ...ready.command!, error: 'Locomotive "X" introuvable.' } };
    view.rerender(<VoiceDialog state={failed} onCancel={() => {}} onRetry={() => {}} onConfirm={onConfirm} />);
    act(() => vi.advanceTimersByTime(10000));
    expect(onConfirm).not.toHaveBeenCalled();
    expect(byTestId('voice-validate')?.textContent).toBe('Valider');
    expect(byTestId('voice-validate')?.disabled).toBe(true);
    expect(text('.voice-error-message')).toBe('Locomotive "X" introuvable.');
    expect(document.querySelector('[data-testid="voice-dialog"]')?.getAttribute('data-tone')).toBe('warning');
  });

  it.each<[string, VoiceSnapshot, Record<string, string | null>]>([
    ['listening with nothing heard', { status: 'recording', transcription: '', command: null },
      { '.vld__title': 'Listening...', '.voice-instructions li': '“Start BB67000”', '.voice-recognized-text': null }],
    ['listening to a first word', { status: 'recording', transcription: 'dém', command: null },
      { '.voice-instructions': null, '.voice-recognized-text': '“dém”' }],
    ['interpreting', { status: 'parsing', transcription: 'démarre', command: null },
      { '.vld__title': 'Parsing command...', '.voice-parsing-loader': '' }],
    ['a speed not understood', { status: 'ready', transcription: '', command: { action: 'SPEED', originalText: 'vitesse', locomotive: { name: 'BB67000', id: 2 }, error: 'Vitesse non spécifiée.' } },
      { '.vld__title': 'Confirm command', '.voice-command-sentence': 'Speed ??? for BB67000', '.voice-error-message': 'Vitesse non spécifiée.' }],
    ['no action', { status: 'ready', transcription: '', command: { action: 'UNKNOWN', originalText: 'chante' } },
      { '.voice-command-sentence': 'Unrecognized command', '.voice-recognized-text': '“chante”' }],
  ])('shows %s', async (_what, state, expected) => {
    await renderWithTexts(<VoiceDialog state={state} onCancel={() => {}} onRetry={() => {}} onConfirm={() => {}} />);
    for (const [selector, content] of Object.entries(expected)) expect(text(selector), selector).toBe(content);
    expect(byTestId('voice-retry') !== null).toBe(state.status === 'ready');
  });

  it('shows the installation instead of the command when the model is missing', async () => {
    useBridge(createBridge({ post: async () => ({ ok: true, value: null }) }));
    const state: VoiceSnapshot = { status: 'ready', transcription: '', command: { action: 'UNKNOWN', originalText: '', error: 'voice.error.model_missing' } };
    await renderWithTexts(<VoiceDialog state={state} onCancel={() => {}} onRetry={() => {}} onConfirm={() => {}} />);
    expect(byTestId('voice-missing-model-dialog')).not.toBeNull();
    expect(byTestId('voice-dialog')).toBeNull();
  });
});

describe('the installation dialog', () => {
  function drop(path: string) {
    const event = new Event('drop', { cancelable: true }) as Event & { dataTransfer: unknown };
    event.dataTransfer = { types: ['text/uri-list'], getData: () => `file://${path}` };
    fireEvent(window, event);
  }

  it('installs a dropped archive, ignores a second drop and a close meanwhile, then closes', async () => {
    let finish: () => void = () => {};
    const installs: unknown[] = [];
    useBridge(
      createBridge({
        post: async ({ cmd, args }) => {
          if (cmd === 'install_voice_model') {
            installs.push(args);
            await new Promise<void>((resolve) => (finish = resolve));
          }
          return { ok: true, value: null };
        },
      }),
    );
    const onCancel = vi.fn();
    await renderWithTexts(<VoiceMissingModelDialog onCancel={onCancel} />, 'fr');
    expect(text('.voice-drop-zone')).toBe('Déposez voice-command-2.0.1.zip iciou cliquez pour la choisir');
    expect(document.querySelector('.voice-drop-zone strong')?.textContent).toBe('voice-command-2.0.1.zip');
    await act(async () => drop('/home/u/voice-command-2.0.1.zip'));
    await act(async () => drop('/home/u/autre.zip'));
    expect(installs).toEqual([{ path: '/home/u/voice-command-2.0.1.zip' }]);
    expect(text('.voice-decompressing')).toBe('Installation du module...');
    expect(byTestId('voice-install-close')?.disabled).toBe(true);
    fireEvent(document.querySelector('dialog')!, new Event('cancel', { cancelable: true }));
    expect(onCancel).not.toHaveBeenCalled();
    await act(async () => finish());
    expect(text('.voice-install-feedback.success')).toBe('Module de reconnaissance vocale installé. Vous pouvez donner vos commandes vocales.');
    expect(byTestId('voice-install-close')?.className).toContain('vli-btn--primary');
    fireEvent.click(byTestId('voice-install-close')!);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it('shows a wrong archive in English and takes the right one next', async () => {
    const answers = [{ ok: false as const, error: 'voice.error.wrong_archive' }, { ok: true as const, value: null }];
    useBridge(createBridge({ post: async ({ cmd }) => (cmd === 'install_voice_model' ? answers.shift()! : { ok: true, value: null }) }));
    await renderWithTexts(<VoiceMissingModelDialog onCancel={() => {}} />);
    await act(async () => drop('/tmp/wrong.zip'));
    expect(text('[role="alert"]')).toBe('This file is not the voice recognition module. Choose voice-command-2.0.1.zip.');
    await act(async () => drop('/tmp/voice-command-2.0.1.zip'));
    expect(text('.voice-install-feedback.success')).toBe('Voice recognition module installed. You can give your voice commands.');
  });

  it('chooses the archive through the file dialog, starting nowhere when the download directory is unknown', async () => {
    const calls: [string, unknown][] = [];
    useBridge(
      createBridge({
        post: async ({ cmd, args }) => {
          calls.push([cmd, args]);
          if (cmd === 'plugin:path|resolve_directory') return { ok: false, error: 'not available' };
          if (cmd === 'plugin:dialog|open') return { ok: true, value: '/d/voice-command-2.0.1.zip' };
          return { ok: true, value: null };
        },
      }),
    );
    await renderWithTexts(<VoiceMissingModelDialog onCancel={() => {}} />);
    await act(async () => fireEvent.click(byTestId('voice-drop-zone')!));
    await act(async () => {});
    expect(calls.slice(1)).toEqual([
      ['plugin:dialog|open', { options: { title: 'Voice recognition module archive', multiple: false, directory: false, filters: [{ name: 'Zip', extensions: ['zip'] }] } }],
      ['install_voice_model', { path: '/d/voice-command-2.0.1.zip' }],
    ]);
  });
});

describe('the voice dialog on a computer that cannot listen', () => {
  const unsupported: VoiceSnapshot = { status: 'ready', transcription: '', command: { action: 'UNKNOWN', originalText: '', error: 'voice.logs.not_supported' } };

  it.each([
    ['en', 'Voice Command', 'Speech recognition API is not supported on this computer.', 'Close'],
    ['fr', 'Commande vocale', "L'API de reconnaissance vocale n'est pas supportée par cet ordinateur.", 'Fermer'],
  ])('says so in %s, with no listening, no command and only a way out', async (language, title, message, close) => {
    const onCancel = vi.fn();
    await renderWithTexts(<VoiceDialog state={unsupported} onCancel={onCancel} onRetry={() => {}} onConfirm={() => {}} />, language);
    expect(text('.vld__title')).toBe(title);
    expect(text('[data-testid="voice-not-supported"]')).toBe(message);
    expect(document.querySelector('.voice-instructions, .voice-command-sentence, [data-testid="voice-validate"], [data-testid="voice-retry"]')).toBeNull();
    expect(document.activeElement).toBe(byTestId('voice-close'));
    fireEvent.click(byTestId('voice-close')!);
    expect(onCancel).toHaveBeenCalledTimes(1);
  });
});

describe('the voice dialog focus', () => {
  it('moves to Validate as soon as a heard command can be confirmed, so that Enter confirms it', async () => {
    const listening: VoiceSnapshot = { status: 'recording', transcription: '', command: null };
    const view = await renderWithTexts(<VoiceDialog state={listening} onCancel={() => {}} onRetry={() => {}} onConfirm={() => {}} />);
    expect(byTestId('voice-validate')?.disabled).toBe(true);
    view.rerender(<VoiceDialog state={ready} onCancel={() => {}} onRetry={() => {}} onConfirm={() => {}} />);
    expect(document.activeElement).toBe(byTestId('voice-validate'));
  });
});
