// The assistant in the status bar: its button, the card above it or the bubble, and the tour's
// pointer beside them.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { AssistantIcon } from '../../kit/icons';
import { useAppServices } from '../AppServices';
import { AssistantBubble } from './AssistantBubble';
import { AssistantPanel } from './AssistantPanel';
import { AssistantPointer } from './AssistantPointer';
import { useAssistant, type AssistantApi } from './useAssistant';
import './assistant.css';

export function Assistant() {
  const { revealSidebarSection } = useAppServices();
  const a = useAssistant({ revealSection: revealSidebarSection });
  return (
    <>
      <AssistantItem a={a} />
      <AssistantPointer a={a} />
    </>
  );
}

function AssistantItem({ a }: { a: AssistantApi }) {
  const { t } = useTranslation();
  const item = useRef<HTMLSpanElement>(null);
  const [closing, setClosing] = useState(false);
  const wasOpen = useRef(a.open);

  useEffect(() => {
    if (wasOpen.current && !a.open) setClosing(true);
    wasOpen.current = a.open;
  }, [a.open]);

  // The card and the bubble are fixed above the item: the status bar clips what overflows it.
  useLayoutEffect(() => {
    const node = item.current;
    const bar = node?.closest('.status-bar');
    if (!node || !bar) return;
    node.style.setProperty('--assistant-left', `${Math.round(node.getBoundingClientRect().left)}px`);
    node.style.setProperty('--assistant-bottom', `${Math.round(window.innerHeight - bar.getBoundingClientRect().top)}px`);
  });

  const close = useRef(a.close);
  close.current = a.close;
  useEffect(() => {
    if (!a.open) return undefined;
    const node = item.current;
    const bar = node?.closest('.status-bar');
    if (node && bar) node.style.setProperty('--assistant-bar-gap', `${node.getBoundingClientRect().top - bar.getBoundingClientRect().top}px`);
    const onPress = (event: PointerEvent) => {
      if (event.target instanceof Node && !node?.contains(event.target)) close.current();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close.current();
    };
    document.addEventListener('pointerdown', onPress, true);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('pointerdown', onPress, true);
      document.removeEventListener('keydown', onKey);
    };
  }, [a.open]);

  const waiting = !a.open && a.offer?.folded === true;
  return (
    <span className="status-item assistant" ref={item}>
      <button type="button" className="assistant-button" data-testid="assistant-button" title={t(waiting ? 'assistant.button_waiting_tt' : 'assistant.button_tt')} onClick={a.toggle}>
        <AssistantIcon size={14} />
        <span>{t('assistant.title')}</span>
        {waiting ? <span className="assistant-dot" /> : null}
      </button>
      {a.open ? (
        <AssistantPanel a={a} className="assistant-card" />
      ) : closing ? (
        <ClosingCard a={a} onDone={() => setClosing(false)} />
      ) : (
        <AssistantBubble a={a} />
      )}
    </span>
  );
}

/** The card on its way out: removed when its animation ends, at once when it has none. */
function ClosingCard({ a, onDone }: { a: AssistantApi; onDone: () => void }) {
  const card = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const node = card.current?.querySelector('.assistant-card');
    const animated = node instanceof HTMLElement && node.getAnimations?.().length > 0;
    if (!animated) onDone();
  }, [onDone]);
  return (
    <div ref={card} onAnimationEnd={onDone} style={{ display: 'contents' }}>
      <AssistantPanel a={a} className="assistant-card closing" />
    </div>
  );
}
