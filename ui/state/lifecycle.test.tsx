// @vitest-environment jsdom
import { render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import type { DialogApi } from '../kit/DialogProvider';
import { createI18n } from '../i18n';
import type { Translate } from './errors';
import { createLifecycle, skippedReferences, type LifecycleDeps } from './lifecycle';

const t = createI18n().t as unknown as Translate;

afterEach(() => vi.restoreAllMocks());

type Handler = (args: Record<string, unknown>) => unknown;

function setup(handlers: Record<string, Handler> = {}, answers: boolean[] = [], files: unknown[] = []) {
  const calls: [string, unknown][] = [];
  const shown: { kind: string; title: string; message: string }[] = [];
  const text = (node: unknown) => {
    if (typeof node === 'string' || node === undefined) return node ?? '';
    const { container } = render(<>{node as never}</>);
    return container.textContent ?? '';
  };
  const dialog: DialogApi = {
    confirm: async ({ title, message }) => {
      shown.push({ kind: 'confirm', title: String(title), message: text(message) });
      return answers.shift() ?? true;
    },
    alert: async ({ title, message }) => {
      shown.push({ kind: 'alert', title: String(title), message: text(message) });
    },
    confirmDelete: async () => true,
  };
  const invoke = (async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push([cmd, args]);
    const handler = handlers[cmd];
    if (!handler) return null;
    return handler(args);
  }) as LifecycleDeps['invoke'];
  const deps: LifecycleDeps = {
    invoke,
    dialog,
    t,
    language: () => 'en-GB',
    openFile: vi.fn(async () => files.shift() ?? null),
    saveFile: vi.fn(async () => files.shift() ?? null),
    clearSelection: vi.fn(async () => true),
    setIsEditMode: vi.fn(),
  };
  const names = () => calls.map(([cmd]) => cmd);
  return { lifecycle: createLifecycle(deps), calls, names, shown, deps };
}

const quiet = () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
};

describe('saving', () => {
  it('asks where to save an untitled project; a cancelled dialog shows nothing', async () => {
    quiet();
    const { lifecycle, names, shown, deps } = setup({
      save_project: ({ path }) => {
        if (path === null) throw 'PATH_REQUIRED';
        return null;
      },
    });
    await lifecycle.saveProject();
    expect(names()).toEqual(['save_project', 'get_current_project_path']);
    expect(deps.saveFile).toHaveBeenCalledWith({ filters: [{ name: 'Velmora Project', extensions: ['vlm'] }] });
    expect(shown).toEqual([]);
  });

  it('saves as the chosen path, offering the current one', async () => {
    quiet();
    const { lifecycle, calls, deps } = setup({ get_current_project_path: () => '/tmp/a.vlm' }, [], ['/tmp/b.vlm']);
    await lifecycle.saveProjectAs();
    expect(deps.saveFile).toHaveBeenCalledWith({ filters: expect.any(Array), defaultPath: '/tmp/a.vlm' });
    expect(calls.at(-1)).toEqual(['save_project', { path: '/tmp/b.vlm' }]);
  });

  it.each([
    ['a plain text', 'Disk full', 'Disk full'],
    ['a key', 'travel.error.internal', 'Internal error'],
    ['a message', { key: 'hardware.error.invalid_port', params: { port: '0' } }, 'Invalid command station port: 0.'],
  ])('shows another failure of a save in words: %s', async (_kind, failure, words) => {
    quiet();
    const { lifecycle, names, shown } = setup({
      save_project: () => {
        throw failure;
      },
    });
    await lifecycle.saveProject();
    expect(names()).toEqual(['save_project']);
    expect(shown).toEqual([{ kind: 'alert', title: 'Error', message: words }]);
  });
});

describe('opening', () => {
  it('opens the file dialog without a question when the project is clean', async () => {
    const { lifecycle, calls, shown } = setup({ is_project_dirty: () => false, load_project: () => [] }, [], ['/p/x.vlm']);
    await lifecycle.loadProject();
    expect(calls.map(([c]) => c)).toEqual(['is_project_dirty', 'load_project', 'get_skipped_tracks']);
    expect(calls[1]).toEqual(['load_project', { path: '/p/x.vlm' }]);
    expect(shown).toEqual([]);
  });

  it('keeps a dirty project when the user refuses to discard it', async () => {
    const { lifecycle, names, shown } = setup({ is_project_dirty: () => true }, [false]);
    await lifecycle.loadProject('/p/x.vlm');
    expect(names()).toEqual(['is_project_dirty']);
    expect(shown.map((s) => s.title)).toEqual(['Discard the changes to the project?']);
  });

  it('names one reference per piece and counts every skipped track, then offers the repair', async () => {
    const skipped = [
      { id: 1, vendor: 'Peco', reference: 'ST-200' },
      { id: 2, vendor: 'Peco', reference: 'ST-200' },
      { id: 3, vendor: 'Roco', reference: 'G1' },
    ];
    expect(skippedReferences(skipped)).toBe('Peco ST-200, Roco G1');
    const { lifecycle, shown, names } = setup(
      {
        is_project_dirty: () => false,
        load_project: () => [{ track_id: 1 }],
        get_skipped_tracks: () => skipped.slice(0, 2),
        apply_infrastructure_fix: () => 0,
      },
      [true],
    );
    await lifecycle.loadProject('/p/x.vlm');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(shown[0]).toMatchObject({ kind: 'alert', title: '2 tracks skipped' });
    expect(shown[0]?.message).toContain('(Peco ST-200)');
    expect(shown[1]).toMatchObject({ kind: 'confirm', title: '1 connection problem' });
    expect(names().slice(-2)).toEqual(['apply_infrastructure_fix', 'audit_infrastructure']);
    expect(shown).toHaveLength(2);
  });

  it('shows a failed load with its path and reason', async () => {
    quiet();
    const { lifecycle, shown } = setup({
      is_project_dirty: () => false,
      load_project: () => {
        throw 'Not a project file';
      },
    });
    await lifecycle.loadProject('/p/bad.vlm');
    expect(shown).toEqual([
      { kind: 'alert', title: 'The project could not be opened', message: '/p/bad.vlmError: Not a project file' },
    ]);
  });

  it('starts a new project in Edit mode after asking about the open one', async () => {
    const { lifecycle, names, deps } = setup({ is_project_dirty: () => false });
    await lifecycle.newProject();
    expect(names()).toEqual(['is_project_dirty', 'new_project']);
    expect(deps.clearSelection).toHaveBeenCalled();
    expect(deps.setIsEditMode).toHaveBeenCalledWith(true);
  });
});

describe('start-up', () => {
  it('shows the failed reopen before it offers the recovery copy, and only once a page', async () => {
    const savedAt = Date.UTC(2026, 5, 1, 14, 30);
    const { lifecycle, shown, names } = setup(
      {
        get_auto_reopen_error: () => ['/p/gone.vlm', 'No such file'],
        get_recovery: () => ({ path: '/p/gone.vlm', name: '', savedAt }),
      },
      [true],
    );
    await lifecycle.startupPrompts();
    expect(shown.map((s) => s.title)).toEqual(['The project could not be opened', 'Restore the unsaved work?']);
    expect(shown[0]?.message).toBe('/p/gone.vlmError: No such file\n\nA new blank project has been opened.');
    expect(shown[1]?.message).toContain('"Untitled project"');
    expect(names()).toEqual(['get_auto_reopen_error', 'get_recovery', 'restore_recovery']);

    await lifecycle.startupPrompts();
    expect(names().filter((n) => n === 'get_recovery')).toHaveLength(1);
  });

  it('offers the recovery copy in a language tag the engine does not know', async () => {
    const { lifecycle, shown, names, deps } = setup({ get_recovery: () => ({ path: null, name: 'Demo', savedAt: 0 }) }, [true]);
    deps.language = () => 'C';
    await lifecycle.startupPrompts();
    expect(shown.map((s) => s.title)).toEqual(['Restore the unsaved work?']);
    expect(names().at(-1)).toBe('restore_recovery');
  });

  it('drops the recovery copy when the user ignores it', async () => {
    const { lifecycle, names } = setup({ get_recovery: () => ({ path: null, name: 'Demo', savedAt: 0 }) }, [false]);
    await lifecycle.startupPrompts();
    expect(names()).toEqual(['get_auto_reopen_error', 'get_skipped_tracks', 'get_recovery', 'discard_recovery']);
  });
});

describe('closing', () => {
  it('acknowledges every request at once and asks only one question at a time', async () => {
    let answer: (value: boolean) => void = () => {};
    const { lifecycle, names, deps } = setup({ is_project_dirty: () => true });
    deps.dialog.confirm = () =>
      new Promise<boolean>((resolve) => {
        answer = resolve;
      });
    const first = lifecycle.closeRequested(1);
    await new Promise((resolve) => setTimeout(resolve, 0));
    await lifecycle.closeRequested(2);
    expect(names()).toEqual(['acknowledge_close_request', 'is_project_dirty', 'acknowledge_close_request']);
    answer(false);
    await first;
    expect(names()).not.toContain('close_window');

    const clean = setup({ is_project_dirty: () => false });
    await clean.lifecycle.closeRequested(3);
    expect(clean.calls).toEqual([
      ['acknowledge_close_request', { id: 3 }],
      ['is_project_dirty', {}],
      ['close_window', {}],
    ]);
  });
});

describe('connection repairs', () => {
  it('says nothing when the repair mended nothing', async () => {
    const { lifecycle, shown } = setup({ apply_infrastructure_fix: () => 0 });
    await lifecycle.applyFix();
    expect(shown).toEqual([]);
    const mended = setup({ apply_infrastructure_fix: () => 3 });
    await mended.lifecycle.applyFix();
    expect(mended.shown.map((s) => s.title)).toEqual(['3 connections repaired']);
  });

  it('prompts once from the mirrored list after each load', async () => {
    vi.useFakeTimers();
    try {
      const { lifecycle, shown } = setup({}, [false, false]);
      lifecycle.connectivityIssuesChanged([{}]);
      lifecycle.connectivityIssuesChanged([{}, {}]);
      await vi.runAllTimersAsync();
      expect(shown).toHaveLength(1);
      lifecycle.projectLoaded();
      lifecycle.connectivityIssuesChanged([]);
      lifecycle.connectivityIssuesChanged([{}]);
      await vi.runAllTimersAsync();
      expect(shown).toHaveLength(2);
      lifecycle.projectLoaded();
      lifecycle.firstRefetchDone();
      await vi.advanceTimersByTimeAsync(500);
      lifecycle.connectivityIssuesChanged([{}]);
      await vi.runAllTimersAsync();
      expect(shown).toHaveLength(2);
    } finally {
      vi.useRealTimers();
    }
  });

  it('answers the menu check with an all-clear or the repair question', async () => {
    const clear = setup({ audit_infrastructure: () => [] });
    await clear.lifecycle.checkConnectivity();
    expect(clear.shown.map((s) => s.title)).toEqual(['No connection problem']);
    const broken = setup({ audit_infrastructure: () => [{}, {}] }, [false]);
    await broken.lifecycle.checkConnectivity();
    expect(broken.shown).toEqual([
      {
        kind: 'confirm',
        title: '2 connection problems',
        message: '2 connections name a port their track does not have. Repair them?',
      },
    ]);
  });
});
