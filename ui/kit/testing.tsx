// Rendering kit pieces under the page's text engine, for the tests.
import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { I18nextProvider } from 'react-i18next';

import { createI18n } from '../i18n';

export async function renderWithTexts(ui: ReactElement, lng = 'en') {
  const i18n = createI18n();
  await i18n.changeLanguage(lng);
  const wrap = (child: ReactElement) => <I18nextProvider i18n={i18n}>{child}</I18nextProvider>;
  const view = render(wrap(ui));
  return { ...view, i18n, rerender: (next: ReactElement) => view.rerender(wrap(next)) };
}
