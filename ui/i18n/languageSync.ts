// The page and the back end keep one language: the page follows the back end's Language menu,
// and tells the back end the language it detected at start.
import { invoke as bridgeInvoke } from '../state/bridge';
import { subscribe, type Listen } from '../state/events';
import type { Invoke } from '../state/refetch';
import type { I18n } from './index';

let localeSent = false;

/** Starts following "language-changed"; the returned function stops it. */
export function syncLanguage(i18n: I18n, invoke: Invoke = bridgeInvoke, listen?: Listen): () => void {
  const stop = subscribe<string>(
    'language-changed',
    (lang) => {
      if (typeof lang === 'string' && lang !== i18n.language) void i18n.changeLanguage(lang);
    },
    listen,
  );
  // Once per page, however often the application mounts.
  if (!localeSent) {
    localeSent = true;
    const lang = i18n.language;
    console.log('App startup language sync, calling set_locale with:', lang);
    invoke('set_locale', { lang }).then(
      () => console.log('App startup set_locale success'),
      (error: unknown) => console.error('App startup set_locale error:', error),
    );
  }
  return stop;
}

/** Lets the next start send its language again (tests). */
export function resetLanguageSync(): void {
  localeSent = false;
}
