// Closes a drop-down on a mouse press outside the elements that belong to it.
import { useEffect, useRef, type RefObject } from 'react';

export function usePressOutside(open: boolean, inside: RefObject<HTMLElement | null>[], onOutside: () => void): void {
  // The latest refs and handler, without subscribing again on each render.
  const current = useRef({ inside, onOutside });
  current.current = { inside, onOutside };
  useEffect(() => {
    if (!open) return undefined;
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node;
      if (!current.current.inside.some((ref) => ref.current?.contains(target))) current.current.onOutside();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [open]);
}

/** Closes a drop-down on Escape, giving the focus back to its trigger. */
export function useEscapeToClose(open: boolean, trigger: RefObject<HTMLElement | null>, onClose: () => void): void {
  const close = useRef(onClose);
  close.current = onClose;
  useEffect(() => {
    if (!open) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      close.current();
      trigger.current?.focus();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [open, trigger]);
}
