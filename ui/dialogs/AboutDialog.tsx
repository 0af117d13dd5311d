// The product's name, version and web site.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Modal } from '../kit/Modal';
import { app } from '../state/bridge';
import { openInBrowser, type LinkFailure } from '../app/openLink';
import { useProgramSettings } from '../state/programSettings';

export function AboutDialog({ open, onClose, onLinkFailure }: { open: boolean; onClose: () => void; onLinkFailure: (failure: LinkFailure) => void }) {
  const { t } = useTranslation();
  const [version, setVersion] = useState('...');
  const website = useRef<HTMLButtonElement>(null);
  const site = useProgramSettings((s) => s.webSite);
  useEffect(() => {
    if (!open) return undefined;
    let mounted = true;
    setVersion('...');
    app.getVersion().then(
      (v) => mounted && setVersion(v),
      (failure: unknown) => {
        console.error('Failed to retrieve app version:', failure);
        if (mounted) setVersion('Unknown');
      },
    );
    return () => {
      mounted = false;
    };
  }, [open]);
  return (
    <Modal
      open={open}
      onClose={onClose}
      title={t('about.title')}
      subtitle={`Velmora ${version}`}
      icon={<img src="/logo-circle.png" alt="" width={24} height={24} />}
      size="md"
      closable
      closeLabel={t('common.close')}
      testId="about-dialog"
      initialFocus={website}
      actions={
        <>
          <span className="about-copyright">{t('about.copyright')}</span>
          <span className="vld__spacer" />
          <button ref={website} type="button" className="vli-btn vli-btn--primary" onClick={() => void openInBrowser(site, onLinkFailure)}>
            {t('about.website')}
          </button>
        </>
      }
    >
      <p>{t('about.description')}</p>
      <p>{t('about.subtitle')}</p>
      <p className="about-authors">{t('about.authors')}</p>
    </Modal>
  );
}
