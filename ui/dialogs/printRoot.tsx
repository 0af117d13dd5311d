// A container at the end of the page's body that the print style keeps while it hides the rest:
// a dialog puts there what the paper is to show.
import { useEffect, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

import './documents.css';

export function PrintPortal({ children }: { children: ReactNode }) {
  const [root, setRoot] = useState<HTMLElement | null>(null);
  useEffect(() => {
    const element = document.createElement('div');
    element.className = 'print-root';
    document.body.appendChild(element);
    setRoot(element);
    return () => element.remove();
  }, []);
  return root ? createPortal(children, root) : null;
}
