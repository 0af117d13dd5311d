// The order the catalogue is listed in and the search rule, shared by every list of catalogue
// pieces so that the same words find the same pieces everywhere.

export interface CataloguePiece {
  id: number;
  vendor: string;
  reference: string;
  label: string;
  track_type: string;
  series?: string | null;
  scale?: string | null;
}

// "R2" before "R10": references carry numbers that people read as numbers.
const collator = new Intl.Collator(undefined, { numeric: true });

export const compareText = (a: string, b: string) => collator.compare(a, b);

/** Vendor, series (none first), reference, then id: a stable order whatever the catalogue's. */
export function compareCatalogueOrder(a: CataloguePiece, b: CataloguePiece): number {
  return (
    collator.compare(a.vendor ?? '', b.vendor ?? '') ||
    collator.compare(a.series ?? '', b.series ?? '') ||
    collator.compare(a.reference ?? '', b.reference ?? '') ||
    a.id - b.id
  );
}

/** Lower case without diacritics, so that "aiguillage" finds "Aiguillage à gauche". */
export function normaliseSearchText(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
}

/**
 * Every word of the query occurs in the piece's reference, label, vendor and series; a word may
 * also match with its hyphens and the text's spaces and hyphens left out ("sle391" finds
 * "SL-E391F").
 */
export function matchesQuery(piece: CataloguePiece, query: string): boolean {
  const words = normaliseSearchText(query).split(/\s+/).filter(Boolean);
  if (words.length === 0) return true;
  const text = normaliseSearchText([piece.reference, piece.label, piece.vendor, piece.series ?? ''].join(' '));
  const compact = text.replace(/[\s-]+/g, '');
  return words.every((word) => text.includes(word) || compact.includes(word.replace(/-/g, '')));
}
