// The page's questions and notices: one modal at a time, in the order they were asked.
import { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { Modal, type Tone } from './Modal';

export interface ConfirmOptions {
  title: ReactNode;
  message?: ReactNode;
  tone?: Tone;
  confirmLabel?: string;
  cancelLabel?: string;
}

export interface AlertOptions {
  title: ReactNode;
  message?: ReactNode;
  tone?: Tone;
  okLabel?: string;
}

export interface DialogApi {
  confirm(options: ConfirmOptions): Promise<boolean>;
  alert(options: AlertOptions): Promise<void>;
  confirmDelete(title: ReactNode, message?: ReactNode): Promise<boolean>;
}

interface DialogRequest {
  id: number;
  title: ReactNode;
  message: ReactNode;
  tone: Tone;
  confirmLabel: string;
  cancelLabel: string | null;
  resolve: (answer: boolean) => void;
}

const DialogContext = createContext<DialogApi | null>(null);

export function useDialog(): DialogApi {
  const api = useContext(DialogContext);
  if (!api) throw new Error('useDialog must be used within a DialogProvider');
  return api;
}

export function DialogProvider({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const [queue, setQueue] = useState<DialogRequest[]>([]);
  const nextId = useRef(1);

  const ask = useCallback((request: Omit<DialogRequest, 'id' | 'resolve'>) => {
    return new Promise<boolean>((resolve) => {
      const id = nextId.current++;
      setQueue((q) => [...q, { ...request, id, resolve }]);
    });
  }, []);

  const api = useMemo<DialogApi>(
    () => ({
      confirm: ({ title, message, tone = 'neutral', confirmLabel, cancelLabel }) =>
        ask({
          title,
          message,
          tone,
          confirmLabel: confirmLabel ?? t('common.ok'),
          cancelLabel: cancelLabel ?? t('common.cancel'),
        }),
      alert: async ({ title, message, tone = 'neutral', okLabel }) => {
        await ask({ title, message, tone, confirmLabel: okLabel ?? t('common.ok'), cancelLabel: null });
      },
      confirmDelete: (title, message) =>
        ask({
          title,
          message: message ?? t('dialog.undo_hint'),
          tone: 'danger',
          confirmLabel: t('common.delete'),
          cancelLabel: t('common.cancel'),
        }),
    }),
    [ask, t],
  );

  const current = queue[0];
  const answer = (value: boolean) => {
    if (!current) return;
    setQueue((q) => q.filter((r) => r.id !== current.id));
    current.resolve(value);
  };

  return (
    <DialogContext.Provider value={api}>
      {children}
      {current ? <QueuedDialog key={current.id} request={current} onAnswer={answer} /> : null}
    </DialogContext.Provider>
  );
}

function QueuedDialog({ request, onAnswer }: { request: DialogRequest; onAnswer: (value: boolean) => void }) {
  const danger = request.tone === 'danger' && request.cancelLabel !== null;
  const confirmClass = danger ? 'vli-btn vli-btn--danger-fill' : 'vli-btn vli-btn--primary';
  return (
    <Modal
      open
      onClose={() => onAnswer(false)}
      title={request.title}
      tone={request.tone}
      size="sm"
      testId="dialog"
      actions={
        <>
          <span className="vld__spacer" />
          {request.cancelLabel !== null ? (
            <button type="button" className="vli-btn" data-testid="dialog-cancel" data-autofocus={danger ? true : undefined} onClick={() => onAnswer(false)}>
              {request.cancelLabel}
            </button>
          ) : null}
          <button type="button" className={confirmClass} data-testid="dialog-confirm" data-autofocus={danger ? undefined : true} onClick={() => onAnswer(true)}>
            {request.confirmLabel}
          </button>
        </>
      }
    >
      {request.message}
    </Modal>
  );
}
