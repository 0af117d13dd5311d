import { useEffect, useRef, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';

import type { I18nMessage } from '../state/errors';

export type ToastMessage = string | I18nMessage | null;

export interface ErrorToastProps {
  message: ToastMessage;
  onClose: () => void;
  durationMs?: number;
}

const toastStyle: CSSProperties = {
  position: 'absolute',
  top: 10,
  left: '50%',
  transform: 'translateX(-50%)',
  background: '#ef4444',
  color: 'white',
  padding: '8px 8px 8px 16px',
  borderRadius: 4,
  zIndex: 9999,
  fontSize: 12,
  fontFamily: 'inherit',
  boxShadow: '0 4px 6px rgba(0,0,0,0.3)',
  maxWidth: '80%',
  overflowWrap: 'anywhere',
  display: 'flex',
  flexDirection: 'row',
  alignItems: 'center',
  gap: 12,
};

const closeStyle: CSSProperties = {
  color: 'white',
  fontSize: 16,
  background: 'none',
  border: 'none',
  flexShrink: 0,
  cursor: 'pointer',
};

/** The error toast over the application: it closes itself after `durationMs`. */
export function ErrorToast({ message, onClose, durationMs = 8000 }: ErrorToastProps) {
  const { t } = useTranslation();
  const close = useRef(onClose);
  close.current = onClose;

  // Every new message, even one with the same words, gets its full time.
  useEffect(() => {
    if (message === null) return undefined;
    const timer = setTimeout(() => close.current(), durationMs);
    return () => clearTimeout(timer);
  }, [message, durationMs]);

  if (message === null) return null;
  const text = typeof message === 'string' ? t(message, { defaultValue: message }) : t(message.key, message.params ?? {});
  return (
    <div role="alert" className="error-toast" style={toastStyle}>
      <span>
        <strong>{t('common.error').toUpperCase()}:</strong> {text}
      </span>
      <button type="button" style={closeStyle} aria-label={t('common.close')} title={t('common.close')} onClick={onClose}>
        ×
      </button>
    </div>
  );
}
