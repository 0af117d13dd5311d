// The page's one ready signal for whoever drives it from outside (the end-to-end suite): the
// root element's attribute "data-velmora-ready", set once the bridge is connected, the mirror's
// read-only look is in place and the first refetch has filled the mirror. A reload starts a new
// document, so the signal is set again only when the new page is ready in its turn.
export const PAGE_READY_ATTRIBUTE = 'data-velmora-ready';

export function markPageReady(): void {
  document.documentElement.setAttribute(PAGE_READY_ATTRIBUTE, '');
}

export function pageIsReady(): boolean {
  return document.documentElement.hasAttribute(PAGE_READY_ATTRIBUTE);
}

/** Back to a page that is not ready (tests). */
export function resetPageReady(): void {
  document.documentElement.removeAttribute(PAGE_READY_ATTRIBUTE);
}
