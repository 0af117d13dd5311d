// @vitest-environment jsdom
import { act, cleanup, fireEvent } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { renderWithTexts } from '../../kit/testing';
import { createBridge, useBridge, type Bridge } from '../../state/bridge';
import { LogPanel } from './LogPanel';
import type { LogEntry } from './logRules';

const entry = (id: number, severity: LogEntry['severity'] = 'Info'): LogEntry => ({
  id,
  timestamp: `t${id}`,
  severity,
  key: 'log.z21.online',
  params: { host: '127.0.0.1', port: String(id) },
  source: 'Z21',
});

let bridge: Bridge;
let releaseHistory: (entries: LogEntry[]) => void;

beforeEach(() => {
  localStorage.clear();
  bridge = createBridge({
    async post({ cmd }) {
      if (cmd === 'plugin:event|listen') return { ok: true, value: 1 };
      if (cmd === 'get_log_history') return new Promise((resolve) => (releaseHistory = (value) => resolve({ ok: true, value })));
      return { ok: true, value: null };
    },
  });
  useBridge(bridge);
});
afterEach(() => cleanup());

const rows = () => [...document.querySelectorAll('[data-testid="log-row"]')];
const live = (e: LogEntry) => act(() => bridge.deliver(JSON.stringify([['log-message', e]])));

describe('the log panel', () => {
  it('closes the source menu on Escape and gives the focus back to its button', async () => {
    await renderWithTexts(<LogPanel />);
    await act(async () => releaseHistory([entry(1)]));
    const button = document.querySelector('[data-testid="log-source-menu"]') as HTMLButtonElement;
    act(() => button.click());
    expect(document.querySelector('.log-source-list')).not.toBeNull();
    act(() => {
      fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    });
    expect(document.querySelector('.log-source-list')).toBeNull();
    expect(document.activeElement).toBe(button);
  });

  it('lists an entry received before the history once, in id order, with its translated text', async () => {
    await renderWithTexts(<LogPanel />);
    await act(async () => {});
    live(entry(3));
    await act(async () => releaseHistory([entry(1), entry(2), entry(3)]));
    expect(rows().map((r) => r.querySelector('.log-time')?.textContent)).toEqual(['t1', 't2', 't3']);
    expect(rows()[0]?.querySelector('.log-message')?.textContent).toBe('Z21 127.0.0.1:1 online');
  });

  it('shows "No logs found" and a count of 0 with every severity unticked', async () => {
    await renderWithTexts(<LogPanel />);
    await act(async () => releaseHistory([entry(1), entry(2, 'Error')]));
    for (const s of ['info', 'warning', 'error', 'debug']) {
      await act(async () => (document.querySelector(`[data-testid="log-severity-${s}"]`) as HTMLButtonElement).click());
    }
    expect(rows()).toHaveLength(0);
    expect(document.querySelector('.log-row--empty')?.textContent).toBe('No logs found');
    expect(document.querySelector('[data-testid="log-count"]')?.textContent).toBe('0');
  });

  it('draws only the rows in sight of a 10,000-entry log', async () => {
    await renderWithTexts(<LogPanel />);
    await act(async () => releaseHistory(Array.from({ length: 10000 }, (_, i) => entry(i + 1))));
    expect(document.querySelector('[data-testid="log-count"]')?.textContent).toBe('10000');
    expect(rows().length).toBeGreaterThan(0);
    expect(rows().length).toBeLessThan(100);
  });
});
