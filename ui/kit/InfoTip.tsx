// A small information button whose bubble explains a field; the bubble stays above modals.
import { useId, useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

import { InfoIcon } from './icons';

export interface InfoTipProps {
  label: string;
  testId?: string;
  children: ReactNode;
}

const BUBBLE_WIDTH = 240;
const MARGIN = 8;
const GAP = 6;

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** Where the bubble goes: centred on the trigger, inside the window, below unless it only fits above. */
export function placeBubble(trigger: Box, bubbleHeight: number, view: { width: number; height: number }) {
  const centred = trigger.left + trigger.width / 2 - BUBBLE_WIDTH / 2;
  const left = Math.max(MARGIN, Math.min(centred, view.width - MARGIN - BUBBLE_WIDTH));
  const below = trigger.top + trigger.height + GAP;
  const above = trigger.top - GAP - bubbleHeight;
  const tooLow = below + bubbleHeight > view.height - MARGIN;
  return { left, top: tooLow && above >= MARGIN ? above : below };
}

export function InfoTip({ label, testId, children }: InfoTipProps) {
  const [visible, setVisible] = useState(false);
  const [position, setPosition] = useState({ left: 0, top: 0 });
  const trigger = useRef<HTMLButtonElement>(null);
  const bubble = useRef<HTMLDivElement>(null);
  const bubbleId = useId();

  useLayoutEffect(() => {
    if (!visible || !trigger.current) return;
    const rect = trigger.current.getBoundingClientRect();
    const height = bubble.current?.offsetHeight ?? 0;
    setPosition(placeBubble(rect, height, { width: window.innerWidth, height: window.innerHeight }));
  }, [visible]);

  const host = (trigger.current?.closest('dialog') as HTMLElement | null) ?? document.body;
  const style: CSSProperties = { position: 'fixed', width: BUBBLE_WIDTH, left: position.left, top: position.top };
  return (
    <>
      <button
        ref={trigger}
        type="button"
        className="info-tip"
        aria-label={label}
        aria-describedby={bubbleId}
        data-testid={testId}
        onMouseEnter={() => setVisible(true)}
        onMouseLeave={() => setVisible(false)}
        onFocus={() => setVisible(true)}
        onBlur={() => setVisible(false)}
      >
        <InfoIcon size={13} />
      </button>
      {createPortal(
        <div ref={bubble} id={bubbleId} role="tooltip" className={visible ? 'info-tip-bubble visible' : 'info-tip-bubble'} style={style}>
          {children}
        </div>,
        host,
      )}
    </>
  );
}
