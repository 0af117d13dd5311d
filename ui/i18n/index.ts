// The page's text engine: one English and one French table, looked up by dotted keys. The
// engine is set up when this module loads, before anything renders.
import i18next, { type i18n as I18n, type InitOptions } from 'i18next';
import LanguageDetector from 'i18next-browser-languagedetector';
import { initReactI18next } from 'react-i18next';

import en from './en.json';
import fr from './fr.json';

export type { I18n };

export const resources = {
  en: { translation: en },
  fr: { translation: fr },
} as const;

export const i18nOptions: InitOptions = {
  resources,
  fallbackLng: 'en',
  interpolation: {
    // React escapes what it renders; escaping here would show entities.
    escapeValue: false,
    // A parameter may carry a nested key ("$t(travel.error.another_train)", "$t({{state}})"):
    // nesting must still run over the text once the parameters are in.
    skipOnVariables: false,
  },
  // With that, a parameter the caller left out would read as nothing: keep its placeholder in
  // sight instead.
  missingInterpolationHandler: (_text: string, match: RegExpExecArray) => match[0],
  detection: {
    order: ['querystring', 'localStorage', 'navigator'],
    caches: ['localStorage'],
  },
};

/** A new engine configured as the page's own one (the tests make one per case). */
export function createI18n(): I18n {
  const instance = i18next.createInstance();
  instance.use(LanguageDetector).use(initReactI18next);
  void instance.init(i18nOptions);
  return instance;
}

export const i18n = createI18n();
