// The real length of each run of tracks that stands for another length than the one drawn,
// labelled beside the middle of the run; a click selects the run.
import { Html } from '../ViewHtml';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';

import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { formatLength, lengthUnit, numberFormat } from '../../state/units';
import type { PlacedTrack, ViewCatalogue } from '../geometry';
import { Colors, SCENE_PER_MM, ZLayers } from '../scene';
import { useViewOptions } from '../tracks/ViewOptions';
import { sleeperLengthMm, type PortReference } from './designChecks';
import { labelOffsetPercent, placedChains } from './realLengthChains';

const EMPTY = {};
const swallow = (event: { stopPropagation(): void }) => event.stopPropagation();

function DoubleArrow() {
  return (
    <svg width={12} height={8} viewBox="0 0 12 8" aria-hidden="true" style={{ flex: 'none' }}>
      <path d="M1 4 H11 M3.5 1.5 L1 4 L3.5 6.5 M8.5 1.5 L11 4 L8.5 6.5" fill="none" stroke="currentColor" strokeWidth={1.3} strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

export function RealLengthLabels({ visibleTrackIds }: { visibleTrackIds: Set<number> | null }) {
  const { labels } = useViewOptions();
  const editing = useEditState((s) => s.appMode === 'Edit');
  if (!editing || !labels.realLengths) return null;
  return <ChainLabels visibleTrackIds={visibleTrackIds} />;
}

function ChainLabels({ visibleTrackIds }: { visibleTrackIds: Set<number> | null }) {
  const { t, i18n } = useTranslation();
  const store = useEditStore();
  const metadata = useEditState((s) => s.projectMetadata) as { unit?: unknown; scale?: unknown } | null;
  const tracksTable = useMirror((m) => m.infra.tracks.entities) as unknown as Record<string, PlacedTrack>;
  const definitions = useMirror((m) => m.infra.definitions ?? EMPTY);
  const paths = useMirror((m) => m.infra.paths ?? EMPTY);
  const ports = useMirror((m) => m.infra.ports ?? EMPTY);
  const connections = useMirror((m) => m.infra.connections);
  const push = sleeperLengthMm(metadata?.scale) / 2 + 2;
  const chains = useMemo(
    () =>
      placedChains(
        Object.values(tracksTable),
        { definitions, paths, ports } as ViewCatalogue,
        (Array.isArray(connections) ? connections : []) as unknown as [PortReference, PortReference][],
        push,
      ),
    [tracksTable, definitions, paths, ports, connections, push],
  );
  const unit = lengthUnit(metadata?.unit);
  const ratioFormat = numberFormat(i18n.language, { maximumFractionDigits: 1 });
  const shown = visibleTrackIds ? chains.filter((c) => c.trackIds.some((id) => visibleTrackIds.has(id))) : chains;
  return (
    <group name="real-length-labels">
      {shown.map((chain) => {
        if (!chain.place) return null;
        const { at, side } = chain.place;
        const offset = labelOffsetPercent(side);
        const first = chain.trackIds[0] as number;
        const real = formatLength(chain.real, unit, i18n.language);
        const ratio = ratioFormat.format(chain.ratio);
        return (
          <Html key={first} position={[at.x * SCENE_PER_MM, at.y * SCENE_PER_MM, at.z * SCENE_PER_MM + ZLayers.LABELS]} zIndexRange={[11, 0]}>
            <div
              className="real-length-label"
              data-testid={`real-length-label-${first}`}
              title={t('track.real_length_tip', {
                count: chain.trackIds.length,
                real,
                screen: formatLength(chain.screen, unit, i18n.language),
                unit,
                ratio,
              })}
              style={{ transform: `translate(${offset.x}%, ${offset.y}%)`, borderColor: Colors.REAL_LENGTH }}
              onPointerDown={swallow}
              onPointerUp={swallow}
              onDoubleClick={swallow}
              onClick={(event) => {
                event.stopPropagation();
                void store.getState().actions.setTrackSelection(chain.trackIds);
              }}
            >
              <DoubleArrow />
              <span>
                {real} {unit}
              </span>
              <span className="real-length-ratio">×{ratio}</span>
            </div>
          </Html>
        );
      })}
    </group>
  );
}
