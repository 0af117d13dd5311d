// The window's keyboard shortcuts. They stay off while a text field has the focus, so that the
// field keeps its own keys; Ctrl and Cmd are the same.

export type Shortcut = 'toggle-sidebar' | 'undo' | 'redo' | 'save' | 'save-as' | 'open' | 'new';

function isTextTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target.isContentEditable;
}

export function isEditingText(doc: Document = document): boolean {
  return isTextTarget(doc.activeElement);
}

export function shortcutFor(event: KeyboardEvent): Shortcut | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  if (isTextTarget(event.target) || isEditingText()) return null;
  const key = event.key.toLowerCase();
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (key === 's') return event.shiftKey ? 'save-as' : 'save';
  if (event.shiftKey) return null;
  const plain: Record<string, Shortcut> = { b: 'toggle-sidebar', o: 'open', n: 'new' };
  return plain[key] ?? null;
}
