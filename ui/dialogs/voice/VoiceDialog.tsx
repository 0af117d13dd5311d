// What the voice button heard and understood, with the countdown that carries it out unless the
// user cancels. The missing model shows the installation instead.
import { useEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';

import { Modal } from '../../kit/Modal';
import { canConfirm, commandSentence, MODEL_MISSING, NOT_SUPPORTED } from '../../state/voiceCommand';
import type { VoiceSnapshot } from '../../state/voiceController';
import { MicIcon } from './MicIcon';
import { VoiceMissingModelDialog } from './VoiceMissingModelDialog';

const COUNTDOWN_SECONDS = 5;

export interface VoiceDialogProps {
  state: VoiceSnapshot;
  onCancel: () => void;
  onRetry: () => void;
  onConfirm: () => void;
}

/** Seconds left before a confirmable command runs by itself; null when it cannot be confirmed. */
export function useCountdown(confirmable: boolean, onZero: () => void): number | null {
  const [left, setLeft] = useState<number | null>(null);
  const fire = useRef(onZero);
  fire.current = onZero;
  useEffect(() => {
    if (!confirmable) {
      setLeft(null);
      return undefined;
    }
    let remaining = COUNTDOWN_SECONDS;
    setLeft(remaining);
    const timer = setInterval(() => {
      remaining -= 1;
      setLeft(remaining);
      if (remaining <= 0) {
        clearInterval(timer);
        fire.current();
      }
    }, 1000);
    return () => clearInterval(timer);
  }, [confirmable]);
  return left;
}

const quote = (text: string) => `“${text}”`;

function Instructions() {
  const { t } = useTranslation();
  const examples = ['instruction_start', 'instruction_stop', 'instruction_speed', 'instruction_travel', 'instruction_toggle'];
  return (
    <div className="voice-instructions">
      <p>{t('voice.dialog.instructions_title')}</p>
      <ul>
        {examples.map((key) => (
          <li key={key}>{quote(t(`voice.dialog.${key}`))}</li>
        ))}
      </ul>
    </div>
  );
}

/** The voice button's dialog frame: its microphone in the status's colour. */
function VoiceModal({
  status,
  title,
  tone,
  onClose,
  actions,
  initialFocus,
  children,
}: {
  status: VoiceSnapshot['status'];
  title: string;
  tone: 'warning' | 'neutral';
  onClose: () => void;
  actions: ReactNode;
  initialFocus: RefObject<HTMLButtonElement | null>;
  children?: ReactNode;
}) {
  const { t } = useTranslation();
  return (
    <Modal
      open
      onClose={onClose}
      title={title}
      tone={tone}
      icon={
        <span className={`voice-mic voice-mic--${status}`}>
          <MicIcon size={18} />
        </span>
      }
      size="md"
      className="voice-dialog"
      testId="voice-dialog"
      actions={actions}
      initialFocus={initialFocus}
      closable
      closeLabel={t('common.close')}
    >
      {children}
    </Modal>
  );
}

/** Nothing can listen on this computer: said at once, with nothing pretending to listen. */
function NotSupportedDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const close = useRef<HTMLButtonElement>(null);
  const actions = (
    <>
      <span className="vld__spacer" />
      <button ref={close} type="button" className="vli-btn vli-btn--primary" data-testid="voice-close" onClick={onClose}>
        {t('common.close')}
      </button>
    </>
  );
  return (
    <VoiceModal status="OFF" title={t('voice.dialog.default_title')} tone="warning" onClose={onClose} actions={actions} initialFocus={close}>
      <p className="voice-error-message" data-testid="voice-not-supported">
        {t(NOT_SUPPORTED)}
      </p>
    </VoiceModal>
  );
}

function titleKey(status: VoiceSnapshot['status']): string {
  if (status === 'recording' || status === 'parsing' || status === 'ready') return `voice.dialog.${status}`;
  return 'voice.dialog.default_title';
}

export function VoiceDialog({ state, onCancel, onRetry, onConfirm }: VoiceDialogProps) {
  const { t } = useTranslation();
  const { status, command, transcription } = state;
  const confirmable = status === 'ready' && canConfirm(command);
  const left = useCountdown(confirmable, onConfirm);
  const validate = useRef<HTMLButtonElement>(null);
  // The button is disabled while listening; once there is a command to confirm, Enter confirms it.
  useEffect(() => {
    if (confirmable) validate.current?.focus();
  }, [confirmable]);

  if (command?.error === MODEL_MISSING) return <VoiceMissingModelDialog onCancel={onCancel} />;
  if (command?.error === NOT_SUPPORTED) return <NotSupportedDialog onClose={onCancel} />;

  const text = command?.originalText || transcription;
  const sentence = command ? commandSentence(command) : null;
  const actions = (
    <>
      <span className="vld__spacer" />
      <button type="button" className="vli-btn" data-testid="voice-cancel" onClick={onCancel}>
        {t('common.cancel')}
      </button>
      {status === 'ready' ? (
        <button type="button" className="vli-btn" data-testid="voice-retry" onClick={onRetry}>
          {t('voice.actions.retry')}
        </button>
      ) : null}
      <button ref={validate} type="button" className="vli-btn vli-btn--primary" data-testid="voice-validate" data-autofocus disabled={!confirmable} onClick={onConfirm}>
        {t('common.validate')}
        {left !== null && left > 0 ? ` (${left} s)` : ''}
      </button>
    </>
  );
  return (
    <VoiceModal
      status={status}
      title={t(titleKey(status))}
      tone={status === 'ready' && command?.error ? 'warning' : 'neutral'}
      onClose={onCancel}
      actions={actions}
      initialFocus={validate}
    >
      {status === 'recording' && !text ? <Instructions /> : null}
      {text ? <p className="voice-recognized-text">{quote(text)}</p> : null}
      {status === 'ready' && sentence ? (
        <>
          <p className="voice-command-sentence" data-testid="voice-command-sentence">
            {t(sentence.key, sentence.params)}
          </p>
          {command?.error ? <p className="voice-error-message">{t(command.error, { defaultValue: command.error })}</p> : null}
        </>
      ) : null}
      {status === 'parsing' ? (
        <div className="voice-parsing-loader" aria-hidden="true">
          <span />
          <span />
          <span />
        </div>
      ) : null}
    </VoiceModal>
  );
}
