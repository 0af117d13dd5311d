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
