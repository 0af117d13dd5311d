import { useCallback, useEffect, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { syncLanguage } from '../i18n/languageSync';
import { loadCatalogueOnce } from '../state/catalogue';
import { useBackendEvent } from '../state/events';
import { createHistoryStepper, historyShortcut } from '../state/history';
import { applyUpdate } from '../state/mirror';
import { fetchState } from '../state/refetch';
import { setSession } from '../state/session';
import { ErrorToast } from './ErrorToast';
import { useAppError } from './useAppError';

export function App() {
  const { i18n } = useTranslation();
  const { error, setError, reportError, clearError } = useAppError();

  const refetch = useCallback(
    () =>
      fetchState({
        setMetadata: (metadata) => setSession({ metadata }),
        setInteractionMode: (interactionMode) => setSession({ interactionMode }),
        setExecMode: (execMode) => setSession({ execMode }),
        setConnections: (connections) => setSession({ connections }),
        setError,
      }),
    [setError],
  );
  const history = useMemo(() => createHistoryStepper(refetch), [refetch]);

  useEffect(() => {
    void refetch();
  }, [refetch]);

  const report = useRef(reportError);
  report.current = reportError;
  useEffect(() => {
    let mounted = true;
    loadCatalogueOnce().catch((failure: unknown) => {
      console.error('Failed to load the track catalogue:', failure);
      if (mounted) report.current('infra', failure);
    });
    return () => {
      mounted = false;
    };
  }, []);

  useEffect(() => syncLanguage(i18n), [i18n]);

  useBackendEvent<{ path: string; value: unknown }>('project-update', ({ path, value }) => {
    applyUpdate(path, value);
    if (path === 'interaction_mode') setSession({ interactionMode: value });
    if (path === 'mode') setSession({ execMode: value });
  });
  useBackendEvent('project-loaded', () => void refetch());
  useBackendEvent('project-metadata-updated', (metadata) => setSession({ metadata }));
  useBackendEvent('menu-undo', () => void history.step('undo'));
  useBackendEvent('menu-redo', () => void history.step('redo'));

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const command = historyShortcut(event);
      if (!command) return;
      event.preventDefault();
      void history.step(command);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [history]);

  return (
    <main className="app">
      <h1 className="app-name">Velmora</h1>
      <ErrorToast message={error} onClose={clearError} />
    </main>
  );
}
