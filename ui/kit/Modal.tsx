// A modal dialog on the page's own dialog element: it takes the focus while open, gives it
// back when it goes, and keeps the window's shortcuts out while it is shown.
import { useEffect, useId, useRef, type ReactNode, type RefObject } from 'react';
import { createPortal } from 'react-dom';

import { AlertTriangleIcon, CloseIcon, InfoIcon, TrashIcon } from './icons';

export type Tone = 'neutral' | 'warning' | 'danger';
export type ModalSize = 'sm' | 'md' | 'lg' | 'xl';

export interface ModalProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  subtitle?: ReactNode;
  tone?: Tone;
  icon?: ReactNode;
  size?: ModalSize;
  closable?: boolean;
  dismissOnBackdrop?: boolean;
  actions?: ReactNode;
  initialFocus?: RefObject<HTMLElement | null>;
  closeLabel?: string;
  className?: string;
  testId?: string;
  children?: ReactNode;
}

const toneIcon: Record<Tone, ReactNode> = {
  neutral: <InfoIcon size={18} />,
  warning: <AlertTriangleIcon size={18} />,
  danger: <TrashIcon size={18} color="currentColor" />,
};

export function Modal(props: ModalProps) {
  if (!props.open) return null;
  return createPortal(<OpenModal {...props} />, document.body);
}

function OpenModal({
  onClose,
  title,
  subtitle,
  tone = 'neutral',
  icon,
  size = 'sm',
  closable = false,
  dismissOnBackdrop = true,
  actions,
  initialFocus,
  closeLabel = 'Close',
  className,
  testId,
  children,
}: ModalProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  const pressedOnBackdrop = useRef(false);
  const titleId = useId();
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(keepKeysFromTheWindowBehind, []);

  useEffect(() => {
    const element = dialog.current;
    if (!element) return undefined;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (!element.open) {
      if (typeof element.showModal === 'function') element.showModal();
      else element.setAttribute('open', '');
    }
    const target = initialFocus?.current ?? element.querySelector<HTMLElement>('[data-autofocus]');
    target?.focus();
    return () => {
      if (element.open && typeof element.close === 'function') element.close();
      if (previous?.isConnected) previous.focus();
    };
    // Opened once per appearance; a later change of the focus target does not reopen it.
  }, []);

  const body = size === 'sm' ? <div className="vld__message">{children}</div> : null;
  return (
    <dialog
      ref={dialog}
      className={['vld', `vld--${size}`, className].filter(Boolean).join(' ')}
      data-tone={tone}
      data-testid={testId}
      aria-labelledby={titleId}
      onCancel={(event) => {
        event.preventDefault();
        close.current();
      }}
      // The engine may close a dialog on Escape without asking through "cancel" (a second Escape
      // with no press in between): the dialog is then gone from the screen, so its owner must
      // let it go too, or the next open would find it still held and show nothing.
      // (A close of our own, as the dialog goes, comes once it is off the page or opened again.)
      onClose={(event) => {
        if (!event.currentTarget.open) close.current();
      }}
      onKeyDown={(event) => event.stopPropagation()}
      onPointerDown={(event) => {
        pressedOnBackdrop.current = event.target === dialog.current;
      }}
      onClick={(event) => {
        const onBackdrop = pressedOnBackdrop.current && event.target === dialog.current;
        pressedOnBackdrop.current = false;
        if (dismissOnBackdrop && onBackdrop) close.current();
      }}
    >
      <div className="vld__panel">
        <div className={size === 'sm' ? 'vld__header' : 'vld__header vld__header--ruled'}>
          <div className="vld__tile">{icon ?? toneIcon[tone]}</div>
          <div className="vld__heading">
            <h2 className="vld__title" id={titleId}>
              {title}
            </h2>
            {subtitle ? <div className="vld__subtitle">{subtitle}</div> : null}
            {body}
          </div>
          {closable ? (
            <button type="button" className="vli-icon-btn" aria-label={closeLabel} title={closeLabel} onClick={() => close.current()}>
              <CloseIcon />
            </button>
          ) : null}
        </div>
        {size === 'sm' ? null : <div className="vld__body">{children}</div>}
        {actions ? <div className="vld__actions">{actions}</div> : null}
      </div>
    </dialog>
  );
}

/**
 * A key pressed while the focus has fallen out of every open dialog (onto the page's body, when
 * the element that held it went away) would reach the window's own listeners: the view would
 * take Escape as its cancel and prevent the engine from closing the dialog, and Delete would
 * erase the selection behind it. Stopped at the window's capture, before any of them, without
 * preventing the engine's own handling.
 */
function keepKeysFromTheWindowBehind() {
  const onKey = (event: KeyboardEvent) => {
    if (!(event.target instanceof Element && event.target.closest('dialog[open]'))) event.stopPropagation();
  };
  window.addEventListener('keydown', onKey, true);
  return () => window.removeEventListener('keydown', onKey, true);
}
