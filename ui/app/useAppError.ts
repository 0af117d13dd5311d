import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { errorText, type Failure, type I18nMessage } from '../state/errors';

/** The application's error shown in the toast: a failed action, or a refetch's plain text. */
export type AppError = I18nMessage | string | null;

export function useAppError() {
  const { t } = useTranslation();
  const [error, setError] = useState<AppError>(null);

  /** A failed action of the sidebar or the main view, with the failure in words. */
  const reportError = useCallback(
    (action: string, failure: Failure) =>
      setError({ key: `errors.${action}`, params: { message: errorText(failure, t) } }),
    [t],
  );
  const clearError = useCallback(() => setError(null), []);
  // A refetch reports a plain text and clears only such a text once it succeeds: an action's
  // failure (a catalogue that did not load) stays in sight.
  const setRefetchError = useCallback(
    (text: string | null) => setError((current) => (text !== null ? text : typeof current === 'string' ? null : current)),
    [],
  );
  return { error, setError, setRefetchError, reportError, clearError };
}
