// The tour's pointer: a ring around the element to use next and a small bubble with the step's
// text, following the element every frame; a hidden element is scrolled into view, a folded
// section unfolded, and without either the bubble waits under the top of the layout view.
import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';

import { CloseIcon } from '../../kit/icons';
import { ANCHORS, findAnchor } from './anchors';
import { boxOf, lineAt, mayScroll, pointAt, samePlacement, scrollFor, shownEnough, visibleBox, type Box, type Placement } from './placement';
import type { AssistantApi } from './useAssistant';

// An unset overflow (as a page without style sheets reports it) clips nothing.
const clipping = (overflow: string) => overflow !== '' && overflow !== 'visible';

function clipsOf(element: Element): Box[] {
  const clips: Box[] = [];
  for (let node = element.parentElement; node && node !== document.body; node = node.parentElement) {
    const style = getComputedStyle(node);
    if (clipping(style.overflowX) || clipping(style.overflowY)) clips.push(boxOf(node.getBoundingClientRect()));
  }
  return clips;
}

function scrollableOf(element: Element): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if ((overflow === 'auto' || overflow === 'scroll') && node.scrollHeight > node.clientHeight) return node;
  }
  return null;
}

/** The gesture's text key: the Auto variant in Auto, the real-layout variant in Normal, where they exist. */
export function gestureContext(appMode: string, execMode: string): string | undefined {
  if (appMode === 'Auto') return 'auto';
  if (execMode === 'Normal') return 'real';
  return undefined;
}

export function AssistantPointer({ a }: { a: AssistantApi }) {
  const { t } = useTranslation();
  const gesture = a.gesture;
  const tour = a.tour;
  const [placement, setPlacement] = useState<Placement | null>(null);
  const bubble = useRef<HTMLDivElement>(null);
  const facts = useRef(a.facts);
  facts.current = a.facts;
  const gestureKey = gesture && tour ? `${tour.topic}.${tour.item}.${tour.index}.${gesture.id}` : null;

  useEffect(() => {
    if (!gestureKey || !gesture) {
      setPlacement(null);
      return undefined;
    }
    const anchor = ANCHORS[gesture.target];
    let unfolded = false;
    let scrolls = 0;
    let lastScroll: number | null = null;
    let shown: Placement | null = null;
    let frame = 0;
    const step = () => {
      const viewport = { width: window.innerWidth, height: window.innerHeight };
      const node = bubble.current;
      const size = node ? { width: node.offsetWidth, height: node.offsetHeight } : { width: 280, height: 80 };
      const target = findAnchor(document, anchor, facts.current);
      let next: Placement | null = null;
      if (target) {
        const box = boxOf(target.getBoundingClientRect());
        const visible = visibleBox(box, clipsOf(target), viewport);
        if (shownEnough(box, visible) && visible) next = pointAt(visible, size, viewport);
        else {
          const container = scrollableOf(target);
          const now = performance.now();
          if (container && mayScroll(scrolls, lastScroll, now)) {
            const top = scrollFor(box, boxOf(container.getBoundingClientRect()), container.scrollTop);
            if (top !== null) {
              container.scrollTo({ top, behavior: 'smooth' });
              scrolls += 1;
              lastScroll = now;
            }
          }
        }
      } else if (!unfolded && anchor?.unfold) {
        unfolded = true;
        (document.querySelector(anchor.unfold) as HTMLElement | null)?.click();
      }
      if (!next) {
        const view = document.querySelector('.track-view-container');
        next = lineAt(view ? boxOf(view.getBoundingClientRect()) : null, size, viewport);
      }
      if (!samePlacement(shown, next)) {
        shown = next;
        setPlacement(next);
      }
      frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
    // The gesture's identity is its key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [gestureKey]);

  // A gesture without a done rule advances on a click on its target, seen before the target's own handlers.
  const waits = gesture !== null && !gesture.done;
  const next = useRef(a.nextGesture);
  next.current = a.nextGesture;
  useEffect(() => {
    if (!waits || !gesture) return undefined;
    const anchor = ANCHORS[gesture.target];
    const onClick = (event: MouseEvent) => {
      const target = findAnchor(document, anchor, facts.current);
      if (target && event.target instanceof Node && target.contains(event.target)) next.current();
    };
    document.addEventListener('click', onClick, true);
    return () => document.removeEventListener('click', onClick, true);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [waits, gestureKey]);

  if (!gesture || !tour) return null;
  const total = tour.gestures.length;
  const last = tour.index >= total - 1;
  const context = gestureContext(a.facts.appMode, a.facts.execMode);
  return createPortal(
    <div className="assistant-pointer" data-side={placement?.side ?? 'line'} data-gesture={gesture.id} data-testid="assistant-pointer">
      {placement?.ring ? (
        <div
          className="assistant-pointer__ring"
          data-testid="assistant-ring"
          style={{ left: placement.ring.left, top: placement.ring.top, width: placement.ring.right - placement.ring.left, height: placement.ring.bottom - placement.ring.top }}
        />
      ) : null}
      <div
        ref={bubble}
        className="assistant-pointer__bubble"
        role="status"
        style={{ left: placement?.left ?? 0, top: placement?.top ?? 0, visibility: placement ? 'visible' : 'hidden', '--assistant-arrow': `${placement?.arrow ?? 0}px` } as React.CSSProperties}
      >
        <button type="button" className="vli-icon-btn assistant-pointer__stop" aria-label={t('assistant.stop_tour')} title={t('assistant.stop_tour')} onClick={a.stopTour}>
          <CloseIcon size={14} />
        </button>
        <p>{t(`assistant.gesture.${gesture.id}`, context ? { context } : {})}</p>
        {total > 1 || waits ? (
          <div className="assistant-pointer__footer">
            <span className="assistant-dots">
              {tour.gestures.map((id, i) => (
                <span key={`${id}-${i}`} className={i <= tour.index ? 'assistant-dots__dot reached' : 'assistant-dots__dot'} />
              ))}
            </span>
            <span className="assistant-pointer__count">{t('assistant.n_of_total', { n: Math.min(tour.index + 1, total), total })}</span>
            {waits ? (
              <button type="button" className="vli-btn vli-btn--primary" data-testid="assistant-next" onClick={a.nextGesture}>
                {t(last ? 'assistant.got_it' : 'assistant.next')}
              </button>
            ) : null}
          </div>
        ) : null}
      </div>
    </div>,
    document.body,
  );
}
