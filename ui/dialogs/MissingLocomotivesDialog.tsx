// Warns once when the command station does not know locomotives of the project.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { Modal } from '../kit/Modal';
import { useMirror } from '../state/mirror';
import { firstStation, modelInfo } from '../panels/settings/projectSettings';
import { missingList, nextAnnouncement, NOTHING_ANNOUNCED } from './missingLocomotives';

export function MissingLocomotivesDialog() {
  const { t } = useTranslation();
  const raw = useMirror((m) => m.missingLocomotives);
  const hardware = useMirror((m) => m.hardware);
  const missing = useMemo(() => missingList(raw), [raw]);
  const idsKey = missing.map((l) => l.id).join(',');
  const [state, setState] = useState(NOTHING_ANNOUNCED);
  const ok = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    const ids = idsKey === '' ? [] : idsKey.split(',').map(Number);
    setState((previous) => nextAnnouncement(previous, ids));
  }, [idsKey]);

  const station = firstStation(hardware);
  const label = station ? modelInfo(station.kind).label : '';
  const close = () => setState((s) => ({ ...s, open: false }));
  return (
    <Modal
      open={state.open && missing.length > 0}
      onClose={close}
      title={t('missing_locomotives.title')}
      tone="warning"
      size="sm"
      testId="missing-locomotives-dialog"
      initialFocus={ok}
      actions={
        <>
          <span className="vld__spacer" />
          <button ref={ok} type="button" className="vli-btn vli-btn--primary" onClick={close}>
            {t('common.ok')}
          </button>
        </>
      }
    >
      <p>{t('missing_locomotives.message', { station: label })}</p>
      <ul>
        {missing.map((l) => (
          <li key={l.id}>{t('missing_locomotives.item', { name: l.name, address: l.address })}</li>
        ))}
      </ul>
      <p className="vli-hint">{t('missing_locomotives.hint')}</p>
    </Modal>
  );
}
