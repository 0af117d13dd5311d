// One relief model for the whole view: built from the working terrain, the tracks, the water
// objects, the project's scale and the stored structure choices, and rebuilt when one changes.
import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';

import { useEditState } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { scaleFactor } from '../../state/units';
import { sleeperLengthMm } from '../design/designChecks';
import { trackPolylines, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { sceneryObjects } from '../scenery/sceneryTypes';
import type { TerrainGrid } from '../terrain/terrainGrid';
import type { TrackLine } from './corridor';
import { ReliefModel } from './reliefModel';
import { reliefOptions, structureSizes, type StructureSizes } from './reliefOptions';
import { trackLines } from './trackLines';

export interface ReliefState {
  model: ReliefModel | null;
  lines: TrackLine[];
  sizes: StructureSizes;
  choices: Readonly<Record<string, unknown>> | null;
  ratio: number;
  /** Follows the model's version: the structures are found again when it moves. */
  version: number;
}

const ReliefContext = createContext<ReliefState | null>(null);

export const useRelief = () => useContext(ReliefContext);

const NO_TERRAIN_CELL = 10;

interface Props {
  grid: TerrainGrid | null;
  tracks: PlacedTrack[];
  infra: ViewCatalogue;
  children: ReactNode;
}

export function ReliefProvider({ grid, tracks, infra, children }: Props) {
  const scale = useEditState((s) => (s.projectMetadata as { scale?: unknown } | null)?.scale);
  const stored = useMirror((m) => m.scenery.structures ?? null) as Record<string, unknown> | null;
  const entities = useMirror((m) => m.scenery.objects.entities);
  const water = useMemo(() => sceneryObjects(entities).filter((o) => o.kind.type === 'River' || o.kind.type === 'Lake'), [entities]);
  const ratio = scaleFactor(scale);
  const sleeper = sleeperLengthMm(scale);
  const cell = grid?.cell ?? NO_TERRAIN_CELL;
  const choices = stored && typeof stored === 'object' ? stored : null;
  const lines = useMemo(() => trackLines(trackPolylines(tracks, infra), cell, choices), [tracks, infra, cell, choices]);
  const model = useMemo(
    () => (grid ? new ReliefModel(grid, lines, reliefOptions(ratio, sleeper, cell), water) : null),
    [grid, lines, ratio, sleeper, cell, water],
  );
  const [version, setVersion] = useState(0);
  useEffect(() => (model ? model.onVersion(() => setVersion((v) => v + 1)) : undefined), [model]);
  const value = useMemo<ReliefState>(
    () => ({ model, lines, sizes: structureSizes(ratio, sleeper, cell), choices, ratio, version }),
    [model, lines, ratio, sleeper, cell, choices, version],
  );
  return <ReliefContext.Provider value={value}>{children}</ReliefContext.Provider>;
}

