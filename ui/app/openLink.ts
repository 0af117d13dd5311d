// Addresses open in the desktop's browser, never inside the application's own web view: a page
// from outside would otherwise run with the application's commands at hand.
import { opener } from '../state/bridge';
import { webAddress } from '../dialogs/update/updateStore';

export type LinkFailure = { kind: 'unsafe'; address: string } | { kind: 'failed'; reason: unknown };

/** Opens an http(s) address with the shell's opener; anything else, or a failure, is reported. */
export async function openInBrowser(address: string, onFailure: (failure: LinkFailure) => void): Promise<void> {
  const url = webAddress(address);
  if (!url) {
    onFailure({ kind: 'unsafe', address });
    return;
  }
  try {
    await opener.openUrl(url);
  } catch (reason) {
    console.error('Failed to open URL in browser:', reason);
    onFailure({ kind: 'failed', reason });
  }
}
