// Files dropped anywhere on the window. The web view hands a native file drop to the page as a
// drop whose data carries the files' addresses ("text/uri-list"); the page takes their paths.

export interface FileDropHandlers {
  onHover: () => void;
  onLeave: () => void;
  onDrop: (paths: string[]) => void;
}

/** The local paths of the "file:" addresses of a URI list (comments and other schemes left out). */
export function droppedPaths(uriList: string): string[] {
  const paths: string[] = [];
  for (const line of uriList.split(/\r?\n/)) {
    const entry = line.trim();
    if (entry === '' || entry.startsWith('#')) continue;
    try {
      const url = new URL(entry);
      if (url.protocol === 'file:' && (url.host === '' || url.host === 'localhost')) paths.push(decodeURIComponent(url.pathname));
    } catch {
      // Not an address: nothing to install from it.
    }
  }
  return paths;
}

function carriesFiles(event: DragEvent): boolean {
  const types = event.dataTransfer?.types;
  return !types || Array.from(types).some((type) => type === 'Files' || type === 'text/uri-list');
}

/** Listens until the returned function is called. */
export function listenToFileDrops(handlers: FileDropHandlers, target: Window = window): () => void {
  const over = (event: DragEvent) => {
    if (!carriesFiles(event)) return;
    // Without this the engine refuses the drop and opens the file itself.
    event.preventDefault();
    handlers.onHover();
  };
  const leave = (event: DragEvent) => {
    // Moving between the page's own elements is not leaving the window.
    if (event.relatedTarget) return;
    handlers.onLeave();
  };
  const drop = (event: DragEvent) => {
    event.preventDefault();
    handlers.onLeave();
    handlers.onDrop(droppedPaths(event.dataTransfer?.getData('text/uri-list') ?? ''));
  };
  target.addEventListener('dragenter', over);
  target.addEventListener('dragover', over);
  target.addEventListener('dragleave', leave);
  target.addEventListener('drop', drop);
  return () => {
    target.removeEventListener('dragenter', over);
    target.removeEventListener('dragover', over);
    target.removeEventListener('dragleave', leave);
    target.removeEventListener('drop', drop);
  };
}
