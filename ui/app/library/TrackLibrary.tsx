// The track library in the sidebar: the catalogue pieces with a search and four pill filters; a
// click on a card chooses the piece, and the layout view then lays it where the user clicks.
import { memo, useCallback, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { VirtualList } from '../../kit/VirtualList';
import type { CataloguePiece } from '../../state/catalogueSearch';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { useSuggestionStore } from '../../state/suggestions';
import type { CatalogueCache } from '../AppServices';
import { classes } from '../sidebar/cards';
import {
  compatibilityOf,
  effectiveSeries,
  libraryOptions,
  listedPieces,
  NO_FILTERS,
  NO_SCALE,
  sortedCatalogue,
  type Compatibility,
  type LibraryFilters,
} from './libraryFilters';

export interface TrackLibraryProps {
  infra: CatalogueCache | null;
  /**
   * Narrows the list to the pieces that fit the anchor the placement leaves after each piece,
   * until the suggestions are dropped (Escape in the view).
   */
  followsAnchor?: boolean;
}

export function TrackLibrary({ infra, followsAnchor = false }: TrackLibraryProps) {
  const { t } = useTranslation();
  const store = useEditStore();
  const selectedId = useEditState((s) => (s.selectedTrackDef as { id?: number } | null)?.id ?? null);
  const query = useSuggestionStore((s) => s.query);
  const setQuery = useSuggestionStore((s) => s.setQuery);
  const anchored = useSuggestionStore((s) => followsAnchor && s.anchor !== null);
  const lastDefId = useSuggestionStore((s) => s.lastDefId);
  const [filters, setFilters] = useState<LibraryFilters>(NO_FILTERS);

  const definitions = infra?.definitions as Record<string, CataloguePiece> | undefined;
  const pieces = useMemo(() => (definitions ? sortedCatalogue(definitions) : []), [definitions]);
  const options = useMemo(() => libraryOptions(pieces, filters.vendor), [pieces, filters.vendor]);
  const compatibility = useMemo(
    () => (definitions ? compatibilityOf(anchored, lastDefId, definitions) : null),
    [anchored, lastDefId, definitions],
  );
  const listed = useMemo(() => listedPieces(pieces, filters, query, compatibility), [pieces, filters, query, compatibility]);

  const choose = useCallback(
    (piece: CataloguePiece) => {
      if (anchored) useSuggestionStore.getState().prefer(piece.id);
      void store.getState().actions.setSelectedTrackDef(piece);
    },
    [anchored, store],
  );
  const renderCard = useCallback(
    (piece: CataloguePiece) => <LibraryCard piece={piece} selected={piece.id === selectedId} onChoose={choose} />,
    [selectedId, choose],
  );

  if (!definitions) return null;

  const filter = (change: Partial<LibraryFilters>) => setFilters((current) => ({ ...current, ...change }));
  const series = effectiveSeries(filters, options);

  return (
    <div className="track-library">
      <input
        type="search"
        className="library-search"
        placeholder={t('library.search_placeholder')}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      <PillRow
        label={t('library.brand')}
        allLabel={t('library.all')}
        values={options.vendors}
        chosen={filters.vendor}
        onChoose={(vendor) => filter({ vendor })}
      />
      {options.series.length > 0 ? (
        <PillRow label={t('library.series')} allLabel={t('library.all_series')} values={options.series} chosen={series} onChoose={(s) => filter({ series: s })} />
      ) : null}
      <PillRow label={t('library.type')} allLabel={t('library.all_types')} values={options.types} chosen={filters.type} onChoose={(type) => filter({ type })} />
      <PillRow
        label={t('library.scale')}
        allLabel={t('library.all_scales')}
        values={[...options.scales, NO_SCALE]}
        names={{ [NO_SCALE]: t('library.no_scale') }}
        chosen={filters.scale}
        onChoose={(scale) => filter({ scale })}
      />
      {compatibility ? <CompatibilityNotice compatibility={compatibility} /> : null}
      <div className="library-count">{t('library.tracks_count', { count: listed.length })}</div>
      {/* A card as drawn is 45 px high: an estimate off by more moves the sections below the list
          under the pointer once the rows scrolled into sight are measured. */}
      <VirtualList className="library-list" data-assist="library" data-count={listed.length} items={listed} itemKey={pieceId} estimate={45} renderItem={renderCard} />
    </div>
  );
}

function PillRow({
  label,
  allLabel,
  values,
  names = {},
  chosen,
  onChoose,
}: {
  label: string;
  allLabel: string;
  values: string[];
  names?: Record<string, string>;
  chosen: string | null;
  onChoose: (value: string | null) => void;
}) {
  const pill = (value: string | null, text: string) => (
    <button
      key={value ?? ''}
      type="button"
      className={classes('library-pill', chosen === value && 'active')}
      aria-pressed={chosen === value}
      onClick={() => onChoose(value)}
    >
      {text}
    </button>
  );
  return (
    <div className="library-filter" role="group" aria-label={label}>
      <span className="library-filter__label">{label}</span>
      <div className="library-filter__pills">
        {pill(null, allLabel)}
        {values.map((value) => pill(value, names[value] ?? value))}
      </div>
    </div>
  );
}

function CompatibilityNotice({ compatibility }: { compatibility: Compatibility }) {
  const { t } = useTranslation();
  const scale = compatibility.scale ? ` ${compatibility.scale}` : '';
  return (
    <div className="library-notice" role="status">
      {t('library.compatible_only', { vendor: compatibility.vendor, scale })}
    </div>
  );
}

const pieceId = (piece: CataloguePiece) => piece.id;

const LibraryCard = memo(function LibraryCard({ piece, selected, onChoose }: { piece: CataloguePiece; selected: boolean; onChoose: (piece: CataloguePiece) => void }) {
  return (
    <button
      type="button"
      className={classes('library-card', selected && 'selected')}
      data-piece={piece.id}
      title={piece.label}
      aria-pressed={selected}
      onClick={() => onChoose(piece)}
    >
      <span className="library-card__label">{piece.label}</span>
      <span className="library-card__badges">
        {piece.series ? <span className="card-badge">{piece.series}</span> : null}
        {piece.scale ? <span className="card-badge">{piece.scale}</span> : null}
      </span>
      <span className="library-card__vendor">{piece.vendor}</span>
      <span className="library-card__reference">{piece.reference}</span>
    </button>
  );
});
