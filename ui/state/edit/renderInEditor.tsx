// Component tests mount what they test inside the providers the window gives it (English
// texts, dialogs, the edit store) and get the edit store back to drive the mode and read it.
import { act, render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';

import { createI18n } from '../../i18n';
import { DialogProvider } from '../../kit/DialogProvider';
import { EditProvider, useEditStore } from './EditProvider';
import type { EditStore } from './editStore';

export async function renderInEditor(element: ReactNode): Promise<EditStore> {
  const i18n = createI18n();
  await i18n.changeLanguage('en');
  let store: EditStore | null = null;
  function Grab() {
    store = useEditStore();
    return null;
  }
  await act(async () => {
    render(
      <I18nextProvider i18n={i18n}>
        <DialogProvider>
          <EditProvider>
            <Grab />
            {element}
          </EditProvider>
        </DialogProvider>
      </I18nextProvider>,
    );
  });
  if (!store) throw new Error('The edit store was not provided');
  return store;
}
