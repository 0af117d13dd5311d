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

// And the number of the last project the page has read whole: the first at start, then one more
// for each project opened or created, set once its refetch has filled the mirror. Before it,
// the page still shows the previous project and what a driver does may be undone by the load.
export const PROJECT_SHOWN_ATTRIBUTE = 'data-velmora-project';

export function markProjectShown(session: number): void {
  // Refetches may end out of order: a later project's never goes back to an earlier one.
  const shown = Number(document.documentElement.getAttribute(PROJECT_SHOWN_ATTRIBUTE) ?? 0);
  if (session > shown) document.documentElement.setAttribute(PROJECT_SHOWN_ATTRIBUTE, String(session));
}

/** Back to a page that is not ready (tests). */
export function resetPageReady(): void {
  document.documentElement.removeAttribute(PAGE_READY_ATTRIBUTE);
  document.documentElement.removeAttribute(PROJECT_SHOWN_ATTRIBUTE);
}
