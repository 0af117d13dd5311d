// The toolbar's microphone: one spoken sentence at a time, shown for confirmation in its dialog.
import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { useTranslation } from 'react-i18next';

import { invoke } from '../../state/bridge';
import { useMirror } from '../../state/mirror';
import { createSpeechCapture } from '../../state/voiceCapture';
import { VoiceController } from '../../state/voiceController';
import { sendVoiceLog } from '../../state/voiceLog';
import { MicIcon } from './MicIcon';
import { VoiceDialog } from './VoiceDialog';
import './voice.css';

function useVoiceController(): VoiceController {
  const { t } = useTranslation();
  // Log entries are written in the language shown when they are made.
  const translate = useRef(t);
  translate.current = t;
  const [controller] = useState(
    () =>
      new VoiceController({
        capture: createSpeechCapture(),
        invoke,
        mirror: () => useMirror.getState(),
        t: (key, options) => translate.current(key, options),
        log: (entry) => sendVoiceLog(entry),
      }),
  );
  useEffect(() => () => controller.dispose(), [controller]);
  return controller;
}

export function VoiceCommandButton() {
  const { t } = useTranslation();
  const controller = useVoiceController();
  const state = useSyncExternalStore(controller.subscribe, controller.snapshot);
  const title = t('voice.dialog.default_title');
  return (
    <div className="voice-command-container">
      <button
        type="button"
        className={state.status === 'OFF' ? 'voice-button' : 'voice-button voice-button--active'}
        title={title}
        aria-label={title}
        data-testid="voice-button"
        onClick={() => void controller.click()}
      >
        <MicIcon size={18} />
      </button>
      {state.status === 'OFF' ? null : (
        <VoiceDialog
          state={state}
          onCancel={() => controller.cancel()}
          onRetry={() => void controller.retry()}
          onConfirm={() => void controller.confirm()}
        />
      )}
    </div>
  );
}
