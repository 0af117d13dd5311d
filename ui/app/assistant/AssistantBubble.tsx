// The assistant's speech while its card is closed: an offer, folded after a while, or a cheer
// dismissed after a while; the pointer over it stops the clock. It rises over the bars that float
// at the foot of the layout view.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { AssistantIcon, CheckIcon, CloseIcon } from '../../kit/icons';
import { boxOf, liftOver } from './placement';
import type { AssistantApi } from './useAssistant';

export const OFFER_FOLD_MS = 14_000;
export const CHEER_DISMISS_MS = 9_000;
const BARS = '.interaction-hint-badge, .track-suggestion-bar';

export function AssistantBubble({ a }: { a: AssistantApi }) {
  const { t } = useTranslation();
  const [hover, setHover] = useState(false);
  const [lift, setLift] = useState(0);
  const element = useRef<HTMLDivElement>(null);
  const offer = a.offer && !a.offer.folded ? a.offer : null;
  const cheer = offer ? null : a.cheer;
  const shown = offer ? `offer:${offer.id}` : cheer ? `cheer:${cheer}` : null;
  const fold = useRef(a.foldOffer);
  fold.current = a.foldOffer;
  const dismiss = useRef(a.dismiss);
  dismiss.current = a.dismiss;

  useEffect(() => {
    if (!shown || hover) return undefined;
    const timer = setTimeout(() => (shown.startsWith('offer:') ? fold.current() : dismiss.current()), shown.startsWith('offer:') ? OFFER_FOLD_MS : CHEER_DISMISS_MS);
    return () => clearTimeout(timer);
  }, [shown, hover]);

  useEffect(() => {
    if (!shown) {
      setLift(0);
      setHover(false);
      return undefined;
    }
    let frame = 0;
    const measure = () => {
      const node = element.current;
      if (node) {
        const current = Number.parseFloat(node.style.getPropertyValue('--assistant-lift') || '0') || 0;
        const box = boxOf(node.getBoundingClientRect());
        const unlifted = { ...box, top: box.top + current, bottom: box.bottom + current };
        const bars = [...document.querySelectorAll(BARS)].map((e) => boxOf(e.getBoundingClientRect()));
        setLift(liftOver(unlifted, bars));
      }
      frame = requestAnimationFrame(measure);
    };
    frame = requestAnimationFrame(measure);
    return () => cancelAnimationFrame(frame);
  }, [shown]);

  if (!shown) return null;
  const success = cheer !== null && !cheer.endsWith('_failed');
  return (
    <div
      ref={element}
      className={['assistant-bubble', success && 'success', lift > 0 && 'lifted'].filter(Boolean).join(' ')}
      role="status"
      data-testid="assistant-bubble"
      style={{ '--assistant-lift': `${lift}px` } as React.CSSProperties}
      onPointerEnter={() => setHover(true)}
      onPointerLeave={() => setHover(false)}
    >
      <span className="assistant-avatar">{success ? <CheckIcon size={16} /> : <AssistantIcon size={16} />}</span>
      <div className="assistant-bubble__body">
        <p>{offer ? t(`assistant.offer.${offer.text.key}`, offer.text.params ?? {}) : t(`assistant.cheer.${cheer}`)}</p>
        {offer ? (
          <div className="assistant-actions">
            <button type="button" className="vli-btn vli-btn--primary" data-testid="assistant-accept" onClick={a.acceptOffer}>
              {t(`assistant.${offer.action}`)}
            </button>
            <button type="button" className="vli-btn vli-btn--ghost" onClick={() => a.setMuted(true)}>
              {t('assistant.mute')}
            </button>
          </div>
        ) : null}
      </div>
      <button type="button" className="vli-icon-btn" aria-label={t('assistant.dismiss')} title={t('assistant.dismiss')} onClick={a.dismiss}>
        <CloseIcon size={14} />
      </button>
    </div>
  );
}
