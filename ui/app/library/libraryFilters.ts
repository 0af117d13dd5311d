// Which catalogue pieces the track library lists: the search, the four pill filters, and the
// narrowing to the pieces that fit the one laid last while the layout is being extended from it.
import { compareCatalogueOrder, compareText, matchesQuery, type CataloguePiece } from '../../state/catalogueSearch';

/** The scale filter's value for the pieces that have no scale. */
export const NO_SCALE = 'none';

/** null everywhere means "all". */
export interface LibraryFilters {
  vendor: string | null;
  series: string | null;
  type: string | null;
  scale: string | null;
}

export const NO_FILTERS: LibraryFilters = { vendor: null, series: null, type: null, scale: null };

export interface LibraryOptions {
  vendors: string[];
  /** The series of the chosen vendor's pieces (of all pieces without a vendor). */
  series: string[];
  types: string[];
  /** Without NO_SCALE, which is always offered last. */
  scales: string[];
}

/** What the last laid piece asks of the next one. */
export interface Compatibility {
  vendor: string;
  scale: string | null;
}

const distinct = (values: (string | null | undefined)[]) =>
  [...new Set(values.filter((v): v is string => typeof v === 'string' && v !== ''))].sort(compareText);

export function sortedCatalogue(definitions: Record<string, CataloguePiece>): CataloguePiece[] {
  return Object.values(definitions).sort(compareCatalogueOrder);
}

export function libraryOptions(pieces: readonly CataloguePiece[], vendor: string | null): LibraryOptions {
  const ofVendor = vendor === null ? pieces : pieces.filter((p) => p.vendor === vendor);
  return {
    vendors: distinct(pieces.map((p) => p.vendor)),
    series: distinct(ofVendor.map((p) => p.series)),
    types: distinct(pieces.map((p) => p.track_type)),
    scales: distinct(pieces.map((p) => p.scale)),
  };
}

/** A series that the chosen vendor does not have reads as all series. */
export function effectiveSeries(filters: LibraryFilters, options: LibraryOptions): string | null {
  return filters.series !== null && options.series.includes(filters.series) ? filters.series : null;
}

/** Only while the layout is extended from an anchor whose last piece is still in the catalogue. */
export function compatibilityOf(
  anchored: boolean,
  lastDefId: number | null,
  definitions: Record<string, CataloguePiece>,
): Compatibility | null {
  if (!anchored || lastDefId === null) return null;
  const last = definitions[String(lastDefId)];
  return last ? { vendor: last.vendor, scale: last.scale ?? null } : null;
}

export function listedPieces(
  pieces: readonly CataloguePiece[],
  filters: LibraryFilters,
  query: string,
  compatibility: Compatibility | null,
): CataloguePiece[] {
  const series = effectiveSeries(filters, libraryOptions(pieces, filters.vendor));
  return pieces.filter(
    (p) =>
      matchesQuery(p, query) &&
      (filters.vendor === null || p.vendor === filters.vendor) &&
      (series === null || p.series === series) &&
      (filters.type === null || p.track_type === filters.type) &&
      (filters.scale === null || (filters.scale === NO_SCALE ? !p.scale : p.scale === filters.scale)) &&
      (compatibility === null || (p.vendor === compatibility.vendor && (p.scale ?? null) === compatibility.scale)),
  );
}
