// @vitest-environment jsdom
import { act, cleanup } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { renderWithTexts } from '../../kit/testing';
import { createBridge, useBridge } from '../../state/bridge';
import { UpdateDialog, UpdateIndicator } from './UpdateDialog';
import { updateStore } from './useUpdates';

let opened: string[];

beforeEach(() => {
  opened = [];
  useBridge(
    createBridge({
      async post({ cmd, args }) {
        if (cmd === 'plugin:opener|open_url') opened.push((args as { url: string }).url);
        return { ok: true, value: null };
      },
    }),
  );
  // The page's own window never opens an address.
  vi.spyOn(window, 'open').mockImplementation(() => null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  updateStore.setState({ update: null, dismissedVersion: null, dialog: 'closed' });
});

const release = {
  version: '2.7.0',
  pub_date: '2026-12-27',
  notes: { en: { title: 'Winter', url: 'javascript:alert(1)' } },
  download_page: { en: 'https://velmora.app/en/download' },
};

const byTestId = (id: string) => document.querySelector(`[data-testid="${id}"]`) as HTMLButtonElement | null;

describe('the update dialog', () => {
  it('opens the download page in the desktop browser only, and offers no notes button for an unsafe address', async () => {
    updateStore.setState({ update: release, currentVersion: '2.6.1', dialog: 'available' });
    await renderWithTexts(<UpdateDialog onLinkFailure={() => {}} />);
    expect(document.body.textContent).toContain('Released on December 27, 2026.');
    expect(byTestId('update-notes')).toBeNull();
    await act(async () => byTestId('update-download')?.click());
    expect(opened).toEqual(['https://velmora.app/en/download']);
    expect(window.open).not.toHaveBeenCalled();
    expect(updateStore.getState().dialog).toBe('closed');
  });

  it('hides a skipped version from the status bar and drops the skip button', async () => {
    updateStore.setState({ update: release, currentVersion: '2.6.1', dialog: 'closed' });
    const view = await renderWithTexts(
      <>
        <UpdateIndicator />
        <UpdateDialog onLinkFailure={() => {}} />
      </>,
    );
    expect(byTestId('update-status')?.textContent).toBe('Version 2.7.0 available');
    await act(async () => byTestId('update-status')?.click());
    await act(async () => byTestId('update-dismiss')?.click());
    expect(byTestId('update-status')).toBeNull();
    await act(async () => updateStore.setState({ dialog: 'available' }));
    view.rerender(
      <>
        <UpdateIndicator />
        <UpdateDialog onLinkFailure={() => {}} />
      </>,
    );
    expect(byTestId('update-dialog')).not.toBeNull();
    expect(byTestId('update-dismiss')).toBeNull();
  });
});
