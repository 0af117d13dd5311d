// The update notice in the status bar and the dialog that tells about the newer release.
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { Modal } from '../../kit/Modal';
import type { LinkFailure } from '../../app/openLink';
import { openInBrowser } from '../../app/openLink';
import { useProgramSettings } from '../../state/programSettings';
import { announcedRelease, downloadPage, releaseDate, releaseNotes } from './updateStore';
import { updateStore, useUpdates } from './useUpdates';

export function UpdateIndicator() {
  const { t } = useTranslation();
  const release = useUpdates(announcedRelease);
  if (!release) return null;
  return (
    <>
      <span className="status-divider" />
      <span className="status-item">
        <button type="button" className="update-status-button" data-testid="update-status" title={t('update.status_tt')} onClick={() => updateStore.getState().openDialog()}>
          <span className="update-status-dot" aria-hidden="true" />
          {t('update.status', { version: release.version })}
        </button>
      </span>
    </>
  );
}

export function UpdateDialog({ onLinkFailure }: { onLinkFailure: (failure: LinkFailure) => void }) {
  const { t, i18n } = useTranslation();
  const dialog = useUpdates((s) => s.dialog);
  const update = useUpdates((s) => s.update);
  const current = useUpdates((s) => s.currentVersion);
  const dismissed = useUpdates((s) => s.dismissedVersion);
  const error = useUpdates((s) => s.error);
  const download = useRef<HTMLButtonElement>(null);
  const close = () => updateStore.getState().closeDialog();
  const language = i18n.language ?? 'en';
  const site = useProgramSettings((s) => s.webSite);
  const closeButton = (
    <>
      <span className="vld__spacer" />
      <button type="button" className="vli-btn vli-btn--primary" data-autofocus onClick={close}>
        {t('common.close')}
      </button>
    </>
  );

  if (dialog === 'checking') {
    return (
      <Modal open onClose={close} title={t('update.checking')} size="sm" testId="update-dialog" actions={closeButton}>
        <p className="update-text">{t('update.checking_text')}</p>
      </Modal>
    );
  }
  if (dialog === 'error') {
    return (
      <Modal open onClose={close} title={t('update.error_title')} tone="warning" size="sm" testId="update-dialog" actions={closeButton}>
        <p className="update-text">{t('update.error_text')}</p>
        {error ? <p className="update-detail">{error}</p> : null}
      </Modal>
    );
  }
  if (dialog === 'up_to_date') {
    return (
      <Modal open onClose={close} title={t('update.up_to_date_title')} size="sm" testId="update-dialog" actions={closeButton}>
        <p className="update-text">{t('update.up_to_date_text', { version: current ?? '' })}</p>
      </Modal>
    );
  }
  if (dialog !== 'available' || !update) return null;

  const notes = releaseNotes(update, language);
  const date = releaseDate(update.pub_date, language);
  const open = (address: string) => void openInBrowser(address, onLinkFailure);
  return (
    <Modal
      open
      onClose={close}
      title={t('update.available_title', { version: update.version })}
      {...(current ? { subtitle: t('update.current', { version: current }) } : {})}
      icon={<img className="update-logo" src="/logo-circle.png" alt="" width={24} height={24} />}
      size="md"
      closable
      closeLabel={t('common.close')}
      testId="update-dialog"
      initialFocus={download}
      actions={
        <>
          {dismissed !== update.version ? (
            <button type="button" className="vli-btn" data-testid="update-dismiss" onClick={() => updateStore.getState().dismiss()}>
              {t('update.dismiss')}
            </button>
          ) : null}
          <span className="vld__spacer" />
          {notes?.url ? (
            <button type="button" className="vli-btn" data-testid="update-notes" onClick={() => open(notes.url as string)}>
              {t('update.notes')}
            </button>
          ) : null}
          <button
            ref={download}
            type="button"
            className="vli-btn vli-btn--primary"
            data-testid="update-download"
            onClick={() => {
              open(downloadPage(update, language, site));
              close();
            }}
          >
            {t('update.download')}
          </button>
        </>
      }
    >
      {notes?.title ? <p className="update-release-title">{notes.title}</p> : null}
      {date ? <p className="update-text">{t('update.released_on', { date })}</p> : null}
      <p className="update-text">{t('update.how_to')}</p>
    </Modal>
  );
}
