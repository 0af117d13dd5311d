// The colour theme: dark unless chosen light; the document's attribute and the stored choice
// always agree.
import { readText, writeText } from '../state/storage';

const THEME_KEY = 'velmora-theme';
const LEGACY_THEME_KEY = 'quennet-theme';

/** Whether the page starts light: the stored choice, else what the document already shows. */
export function initialLight(doc: Document = document): boolean {
  const stored = readText(THEME_KEY, LEGACY_THEME_KEY);
  if (stored === 'light') return true;
  if (stored === 'dark') return false;
  return doc.documentElement.getAttribute('data-theme') === 'light';
}

export function applyTheme(light: boolean, doc: Document = document): void {
  if (light) doc.documentElement.setAttribute('data-theme', 'light');
  else doc.documentElement.removeAttribute('data-theme');
  writeText(THEME_KEY, light ? 'light' : 'dark');
}
