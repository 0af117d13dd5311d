import '@fontsource-variable/inter';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { App } from './app/App';
import './app/app.css';
import './app/chrome.css';
import './kit/kit.css';
import './panels/properties.css';
import './view/design/design.css';
import './i18n';
import { DialogProvider } from './kit/DialogProvider';
import { bridge } from './state/bridge';
import { EditProvider } from './state/edit/EditProvider';
import { useMirror } from './state/mirror';
import { loadProgramSettings } from './state/programSettings';

// Connect the back end's event delivery before anything listens.
bridge();
// The program's web site, support address and default station host, once.
void loadProgramSettings();

// A read-only look at the mirror, for the web inspector and the end-to-end suite.
(globalThis as { __velmoraMirror?: () => unknown }).__velmoraMirror = () => useMirror.getState();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <DialogProvider>
        <EditProvider>
          <App />
        </EditProvider>
      </DialogProvider>
    </StrictMode>,
  );
}
