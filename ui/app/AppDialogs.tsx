// The dialogs the application always holds: About, the update dialog, the missing
// locomotives and the document dialogs (bill of materials, print layout, feedback); with the menu events and the periodic update checks that open them.
import { useState } from 'react';

import { AboutDialog } from '../dialogs/AboutDialog';
import { DocumentDialogs } from '../dialogs/DocumentDialogs';
import { MissingLocomotivesDialog } from '../dialogs/MissingLocomotivesDialog';
import { UpdateDialog } from '../dialogs/update/UpdateDialog';
import { updateStore, usePeriodicUpdateChecks } from '../dialogs/update/useUpdates';
import { errorText, type I18nMessage, type Translate } from '../state/errors';
import { useBackendEvent } from '../state/events';
import type { LinkFailure } from './openLink';

export function linkFailureMessage(failure: LinkFailure, t: Translate): I18nMessage {
  if (failure.kind === 'unsafe') return { key: 'chrome.unsafe_address', params: { address: failure.address } };
  return { key: 'chrome.open_link_failed', params: { message: errorText(failure.reason, t) } };
}

export function AppDialogs({ onLinkFailure }: { onLinkFailure: (failure: LinkFailure) => void }) {
  const [about, setAbout] = useState(false);
  usePeriodicUpdateChecks();
  useBackendEvent('menu-about', () => setAbout(true));
  useBackendEvent('menu-check-update', () => void updateStore.getState().check(true));
  return (
    <>
      <AboutDialog open={about} onClose={() => setAbout(false)} onLinkFailure={onLinkFailure} />
      <UpdateDialog onLinkFailure={onLinkFailure} />
      <MissingLocomotivesDialog />
      <DocumentDialogs />
    </>
  );
}
