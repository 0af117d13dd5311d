// The language tag to format numbers and dates with. The interface language may come from the
// system as "C" or "POSIX", which the number and date formats refuse: English stands in then.
export function formatLocale(tag: string | undefined): string {
  try {
    return Intl.getCanonicalLocales(tag || 'en')[0] ?? 'en';
  } catch {
    return 'en';
  }
}
