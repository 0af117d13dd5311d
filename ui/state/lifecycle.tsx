// The project's life as the page sees it: new, open, example, save and save as, the prompts
// after a load, the prompts at start-up and the close handshake. The back end owns the file,
// the recent list and the dirty flag; the page decides when to ask the user.
import type { ReactNode } from 'react';

import type { DialogApi } from '../kit/DialogProvider';
import type { OpenDialogOptions, SaveDialogOptions } from './bridge';
import { errorText, type Translate } from './errors';
import { loadEnded, loadStarted } from './loadProgress';
import type { Invoke } from './refetch';

export const PROJECT_FILTERS = [{ name: 'Velmora Project', extensions: ['vlm'] }];

export interface SkippedTrack {
  id: number;
  vendor: string;
  reference: string;
}

export interface RecoveryInfo {
  path: string | null;
  name: string;
  savedAt: number;
}

export interface LifecycleDeps {
  invoke: Invoke;
  dialog: DialogApi;
  t: Translate;
  language: () => string;
  openFile: (options: OpenDialogOptions) => Promise<unknown>;
  saveFile: (options: SaveDialogOptions) => Promise<unknown>;
  clearSelection: () => Promise<boolean>;
  setIsEditMode: (edit: boolean) => void;
  /** Opens the assistant on its home view unless it is muted. */
  openAssistant?: () => void;
  /** The project now lives in this file. */
  savedAs?: (path: string) => void;
}

export interface Lifecycle {
  newProject(skipConfirmation?: boolean): Promise<void>;
  loadProject(path?: string, skipConfirmation?: boolean): Promise<void>;
  openExample(name: string): Promise<void>;
  saveProject(): Promise<void>;
  saveProjectAs(): Promise<void>;
  handleSkippedTracks(list: SkippedTrack[]): Promise<void>;
  handleConnectivityIssues(issues: unknown[]): Promise<void>;
  applyFix(): Promise<void>;
  clearRecentProjects(): Promise<void>;
  /** The prompts of the page's start: a failed reopen, then the recovery copy. */
  startupPrompts(): Promise<void>;
  /** The back end's "request-close": acknowledged at once, asked about once. */
  closeRequested(id: number): Promise<void>;
  /** The menu's connectivity check. */
  checkConnectivity(): Promise<void>;
  /** The mirrored issue list changed: one prompt after each load. */
  connectivityIssuesChanged(issues: unknown[]): void;
  /** The first refetch of the page ended. */
  firstRefetchDone(): void;
  /** A project was loaded (any origin). */
  projectLoaded(): void;
}

// A tag the engine does not know (the "C" of a bare environment) formats as its default: the
// copy must be offered whatever the language.
function savedAtText(savedAt: number, language: string): string {
  const options: Intl.DateTimeFormatOptions = { dateStyle: 'short', timeStyle: 'short' };
  let format: Intl.DateTimeFormat;
  try {
    format = new Intl.DateTimeFormat(language, options);
  } catch {
    format = new Intl.DateTimeFormat(undefined, options);
  }
  return format.format(new Date(savedAt));
}

function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (typeof failure === 'object' && failure !== null && typeof (failure as { message?: unknown }).message === 'string') {
    return (failure as { message: string }).message;
  }
  return typeof failure === 'string' ? failure : JSON.stringify(failure);
}

/** "Vendor reference" of each skipped piece, once each, in the order first seen. */
export function skippedReferences(list: SkippedTrack[]): string {
  return [...new Set(list.map((track) => `${track.vendor} ${track.reference}`))].join(', ');
}

export function createLifecycle(deps: LifecycleDeps): Lifecycle {
  const { invoke, dialog, t } = deps;
  let closeQuestionOpen = false;
  let connectivityPromptDone = false;
  let startupStarted = false;

  const confirmUnsaved = async (): Promise<boolean> => {
    const dirty = await invoke<boolean>('is_project_dirty', {});
    if (!dirty) return true;
    return dialog.confirm({
      title: t('dialog.unsaved_project.title', {}),
      message: t('dialog.unsaved_project.message', {}),
      tone: 'danger',
      confirmLabel: t('dialog.unsaved_project.ok_label', {}),
    });
  };

  const openFailed = (path: string, error: string, blank: boolean) => {
    const message: ReactNode = (
      <>
        {path ? <code className="vld__path">{path}</code> : null}
        {t('dialog.project_open_failed.error', { error })}
        {blank ? (
          <>
            {'\n\n'}
            {t('dialog.project_open_failed.blank_project', {})}
          </>
        ) : null}
      </>
    );
    return dialog.alert({ title: t('dialog.project_open_failed.title', {}), message, tone: 'warning' });
  };

  const lifecycle: Lifecycle = {
    async newProject(skipConfirmation = false) {
      try {
        if (!skipConfirmation && !(await confirmUnsaved())) return;
        await invoke('new_project', {});
        await deps.clearSelection();
        deps.setIsEditMode(true);
        deps.openAssistant?.();
      } catch (failure) {
        console.error('Failed to create new project:', failure);
      }
    },

    async loadProject(path, skipConfirmation = false) {
      let chosen = path;
      try {
        if (!skipConfirmation && !(await confirmUnsaved())) return;
        if (chosen === undefined) {
          const answer = await deps.openFile({ multiple: false, filters: PROJECT_FILTERS });
          if (typeof answer !== 'string') return;
          chosen = answer;
        }
        loadStarted();
        const issues = await invoke<unknown[]>('load_project', { path: chosen });
        await afterLoad(issues);
      } catch (failure) {
        loadEnded();
        console.error('Failed to load project:', failure);
        await openFailed(chosen ?? '', failureText(failure), false);
      }
    },

    async openExample(name) {
      try {
        if (!(await confirmUnsaved())) return;
        loadStarted();
        const issues = await invoke<unknown[]>('open_example', { name });
        await afterLoad(issues);
      } catch (failure) {
        loadEnded();
        console.error('Failed to open example:', failure);
        await openFailed(name, failureText(failure), false);
      }
    },

    async saveProject() {
      try {
        await invoke('save_project', { path: null });
        console.log('Project saved successfully');
      } catch (failure) {
        if (failure === 'PATH_REQUIRED') {
          await lifecycle.saveProjectAs();
          return;
        }
        console.error('Failed to save project:', failure);
        await saveFailed(failure);
      }
    },

    async saveProjectAs() {
      try {
        const current = await invoke<string | null>('get_current_project_path', {});
        const options: SaveDialogOptions = { filters: PROJECT_FILTERS };
        if (current) options.defaultPath = current;
        const path = await deps.saveFile(options);
        if (typeof path !== 'string') return;
        await invoke('save_project', { path });
        deps.savedAs?.(path);
        console.log('Project saved as', path);
      } catch (failure) {
        console.error('Failed to save project as:', failure);
        await saveFailed(failure);
      }
    },

    async handleSkippedTracks(list) {
      await dialog.alert({
        title: t('dialog.unknown_track_refs.title', { count: list.length }),
        message: t('dialog.unknown_track_refs.message', { count: list.length, references: skippedReferences(list) }),
        tone: 'warning',
      });
    },

    async handleConnectivityIssues(issues) {
      if (issues.length === 0) return;
      const repair = await dialog.confirm({
        title: t('dialog.connectivity_issues.title', { count: issues.length }),
        message: t('dialog.connectivity_issues.message_load', { count: issues.length }),
        tone: 'warning',
        confirmLabel: t('dialog.connectivity_issues.repair', {}),
        cancelLabel: t('dialog.connectivity_issues.ignore', {}),
      });
      if (repair) await lifecycle.applyFix();
    },

    async applyFix() {
      try {
        const repaired = await invoke<number>('apply_infrastructure_fix', {});
        await invoke('audit_infrastructure', {});
        if (repaired > 0) await dialog.alert({ title: t('dialog.connectivity_fixed.title', { count: repaired }) });
      } catch (failure) {
        console.error('Failed to apply fix:', failure);
      }
    },

    async clearRecentProjects() {
      try {
        await invoke('clear_recent_projects', {});
        console.log('Recent projects cleared');
      } catch (failure) {
        console.error('Failed to clear recent projects:', failure);
      }
    },

    async startupPrompts() {
      if (startupStarted) return;
      startupStarted = true;
      try {
        const reopenError = await invoke<[string, string] | null>('get_auto_reopen_error', {});
        if (Array.isArray(reopenError)) {
          await openFailed(String(reopenError[0] ?? ''), String(reopenError[1] ?? ''), true);
        } else {
          await promptSkipped();
        }
      } catch (failure) {
        console.error('Failed to check the reopened project:', failure);
      }
      try {
        const info = await invoke<RecoveryInfo | null>('get_recovery', {});
        if (!info) return;
        const date = savedAtText(info.savedAt, deps.language());
        const restore = await dialog.confirm({
          title: t('dialog.recovery.title', {}),
          message: t('dialog.recovery.message', { name: info.name || t('dialog.recovery.untitled', {}), date }),
          confirmLabel: t('dialog.recovery.restore', {}),
          cancelLabel: t('dialog.recovery.discard', {}),
        });
        await invoke(restore ? 'restore_recovery' : 'discard_recovery', {});
      } catch (failure) {
        console.error('Failed to offer the recovery copy:', failure);
      }
    },

    async closeRequested(id) {
      invoke('acknowledge_close_request', { id }).catch((failure: unknown) =>
        console.error('Failed to acknowledge the close request:', failure),
      );
      if (closeQuestionOpen) return;
      closeQuestionOpen = true;
      try {
        if (await confirmUnsaved()) await invoke('close_window', {});
      } catch (failure) {
        console.error('Failed to close the window:', failure);
      } finally {
        closeQuestionOpen = false;
      }
    },

    async checkConnectivity() {
      try {
        const issues = await invoke<unknown[]>('audit_infrastructure', {});
        const count = issues.length;
        if (count === 0) {
          await dialog.alert({ title: t('dialog.connectivity_ok.title', { count }) });
          return;
        }
        const repair = await dialog.confirm({
          title: t('dialog.connectivity_issues.title', { count }),
          message: t('dialog.connectivity_issues.message_menu', { count }),
          tone: 'warning',
          confirmLabel: t('dialog.connectivity_issues.repair', {}),
        });
        if (repair) await lifecycle.applyFix();
      } catch (failure) {
        console.error('Failed to check the connections:', failure);
      }
    },

    connectivityIssuesChanged(issues) {
      if (connectivityPromptDone || issues.length === 0) return;
      connectivityPromptDone = true;
      void lifecycle.handleConnectivityIssues(issues);
    },
    firstRefetchDone() {
      setTimeout(() => {
        connectivityPromptDone = true;
      }, 500);
    },
    projectLoaded() {
      connectivityPromptDone = false;
    },
  };

  // A save that fails is never silent: the user would think the work is safe.
  function saveFailed(failure: unknown) {
    return dialog.alert({ title: t('common.error', {}), message: errorText(failure, t), tone: 'warning' });
  }

  async function promptSkipped() {
    const skipped = await invoke<SkippedTrack[]>('get_skipped_tracks', {});
    if (Array.isArray(skipped) && skipped.length > 0) await lifecycle.handleSkippedTracks(skipped);
  }

  async function afterLoad(issues: unknown) {
    await deps.clearSelection();
    try {
      await promptSkipped();
    } catch (failure) {
      console.error('Failed to read the skipped tracks:', failure);
    }
    void lifecycle.handleConnectivityIssues(Array.isArray(issues) ? issues : []);
  }

  return lifecycle;
}
