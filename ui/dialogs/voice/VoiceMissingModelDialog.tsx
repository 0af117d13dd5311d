// The one-time installation of the voice model: where to download its archive, and a drop zone
// (or a file dialog) that hands the archive to the back end.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { openInBrowser } from '../../app/openLink';
import { Modal } from '../../kit/Modal';
import { dialog, invoke } from '../../state/bridge';
import { useProgramSettings } from '../../state/programSettings';
import { listenToFileDrops } from './fileDrops';
import { installErrorText, VOICE_ARCHIVE, VoiceInstaller, type InstallPhase } from './voiceInstall';


async function downloadDirectory(): Promise<string | undefined> {
  try {
    return await invoke<string>('plugin:path|resolve_directory', { directory: 'Download' });
  } catch {
    return undefined;
  }
}

async function chooseArchive(title: string): Promise<string | null> {
  const start = await downloadDirectory();
  const chosen = await dialog.open({
    title,
    ...(start ? { defaultPath: start } : {}),
    multiple: false,
    directory: false,
    filters: [{ name: 'Zip', extensions: ['zip'] }],
  });
  return typeof chosen === 'string' ? chosen : null;
}

// The archive's name stands in bold inside the translated sentence, wherever the language puts it.
const MARK = '\u0001';

function DropZoneText({ text }: { text: string }) {
  const [before, after] = text.split(MARK);
  return (
    <span>
      {before}
      <strong>{VOICE_ARCHIVE}</strong>
      {after}
    </span>
  );
}

function Dots() {
  return (
    <span className="voice-dots" aria-hidden="true">
      <span />
      <span />
      <span />
    </span>
  );
}

export function VoiceMissingModelDialog({ onCancel }: { onCancel: () => void }) {
  const { t } = useTranslation();
  const downloadUrl = `${useProgramSettings((s) => s.webSite)}/downloads/${VOICE_ARCHIVE}`;
  const [phase, setPhase] = useState<InstallPhase>({ kind: 'idle' });
  const [highlight, setHighlight] = useState(false);
  const [installer] = useState(() => new VoiceInstaller((path) => invoke('install_voice_model', { path }), setPhase));
  const dropZone = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    try {
      return listenToFileDrops({
        onHover: () => setHighlight(!installer.started),
        onLeave: () => setHighlight(false),
        onDrop: (paths) => {
          if (paths[0]) void installer.installPath(paths[0]);
        },
      });
    } catch (error) {
      console.error('[VoiceMissingModelDialog] Failed to listen to file drops:', error);
      return undefined;
    }
  }, [installer]);

  const close = () => {
    if (installer.phase.kind !== 'installing') onCancel();
  };
  const choose = async () => {
    if (installer.started) return;
    try {
      const path = await chooseArchive(t('voice.install.choose_title'));
      if (path) await installer.installPath(path);
    } catch (error) {
      console.error('Failed to choose the voice archive:', error);
    }
  };

  const installed = phase.kind === 'installed';
  const actions = (
    <>
      <span className="vld__spacer" />
      <button type="button" className={installed ? 'vli-btn vli-btn--primary' : 'vli-btn'} data-testid="voice-install-close" disabled={phase.kind === 'installing'} onClick={close}>
        {t('common.close')}
      </button>
    </>
  );
  return (
    <Modal
      open
      onClose={close}
      title={t('voice.error.model_missing_title')}
      size="md"
      className="voice-dialog"
      testId="voice-missing-model-dialog"
      dismissOnBackdrop={false}
      actions={actions}
      initialFocus={dropZone}
    >
      {phase.kind === 'installing' ? (
        <p className="voice-decompressing" role="status">
          <Dots />
          {t('voice.error.decompressing')}
        </p>
      ) : null}
      {installed ? (
        <p className="voice-install-feedback success" role="status">
          {t('voice.install.installed')}
        </p>
      ) : null}
      {phase.kind === 'idle' || phase.kind === 'error' ? (
        <>
          <p className="voice-missing-model-desc">{t('voice.error.model_missing_desc')}</p>
          <ol className="voice-install-steps">
            <li>
              <span>{t('voice.install.step_download')}</span>{' '}
              <a
                className="voice-download-link"
                href={downloadUrl}
                rel="noreferrer"
                onClick={(event) => {
                  event.preventDefault();
                  void openInBrowser(downloadUrl, (failure) => console.error('Failed to open the download page:', failure));
                }}
              >
                {VOICE_ARCHIVE}
              </a>
            </li>
            <li>
              <span>{t('voice.install.step_give')}</span>
              <button
                ref={dropZone}
                type="button"
                className={highlight ? 'voice-drop-zone drag-active' : 'voice-drop-zone'}
                data-testid="voice-drop-zone"
                onClick={() => void choose()}
              >
                <DropZoneText text={t('voice.install.drop_zone', { name: MARK })} />
                <span className="voice-drop-zone__choose">{t('voice.install.or_choose')}</span>
              </button>
            </li>
          </ol>
          <p className="voice-install-hint">{t('voice.install.hint')}</p>
          {phase.kind === 'error' ? (
            <p className="voice-install-feedback error" role="alert">
              {installErrorText(phase.failure, t)}
            </p>
          ) : null}
        </>
      ) : null}
    </Modal>
  );
}
