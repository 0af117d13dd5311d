// Focus outlines only for keyboard users: the document says how the user last acted.
let installed = false;

export function installInputModality(doc: Document = document): void {
  if (installed) return;
  installed = true;
  const root = doc.documentElement;
  doc.addEventListener(
    'keydown',
    (event) => {
      if (!event.metaKey && !event.ctrlKey && !event.altKey) root.setAttribute('data-input', 'keyboard');
    },
    true,
  );
  doc.addEventListener('pointerdown', () => root.setAttribute('data-input', 'pointer'), true);
}
