// One relief model for the whole view: built from the working terrain, the water objects and the
// project's scale, rebuilt when one changes; the tracks and their stored structure choices are
// set on the model it has, so that an edit of the tracks redraws only the ground it reshaped.
import { createContext, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';

import type { CellRect } from '../terrain/brush';

import { useEditState } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { shareStructure } from '../../state/sharing';
import { scaleFactor } from '../../state/units';
import { sleeperLengthMm } from '../design/designChecks';
import type { PlacedTrack, ViewCatalogue } from '../geometry';
import { sceneryObjects, type SceneryObject } from '../scenery/sceneryTypes';
import type { TerrainGrid } from '../terrain/terrainGrid';
import type { TrackLine } from './corridor';
import { ReliefModel } from './reliefModel';
import { reliefOptions, structureSizes, type StructureSizes } from './reliefOptions';
import { linesOfTracks, sameLinesKept } from './trackLines';

export interface ReliefState {
  model: ReliefModel | null;
  lines: readonly TrackLine[];
  sizes: StructureSizes;
  choices: Readonly<Record<string, unknown>> | null;
  ratio: number;
  /** Follows the model's version: the structures are found again when it moves. */
  version: number;
  /** A new object each time tracks set on the same model reshaped its ground, with the cells they reshaped. */
  shape: { rect: CellRect | null };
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
  // The same water while no river or lake changed: an edit of a house keeps the model.
  const lastWater = useRef<SceneryObject[]>([]);
  const water = useMemo(() => {
    lastWater.current = shareStructure(lastWater.current, sceneryObjects(entities).filter((o) => o.kind.type === 'River' || o.kind.type === 'Lake'));
    return lastWater.current;
  }, [entities]);
  const ratio = scaleFactor(scale);
  const sleeper = sleeperLengthMm(scale);
  const cell = grid?.cell ?? NO_TERRAIN_CELL;
  const choices = stored && typeof stored === 'object' ? stored : null;
  // The same lines when an edit of the tracks moved none of them: the relief is not computed again.
  const lastLines = useRef<readonly TrackLine[]>([]);
  const lines = useMemo(() => {
    lastLines.current = sameLinesKept(lastLines.current, linesOfTracks(tracks, infra, cell, choices));
    return lastLines.current;
  }, [tracks, infra, cell, choices]);
  const options = useMemo(() => reliefOptions(ratio, sleeper, cell), [ratio, sleeper, cell]);
  // The model is built with the lines of its first render and takes the later ones below.
  const latestLines = useRef(lines);
  latestLines.current = lines;
  const model = useMemo(() => (grid ? new ReliefModel(grid, latestLines.current, options, water) : null), [grid, options, water]);
  // A new shape only when the ground moved: what drapes on it is done again only then.
  const lastShape = useRef<{ rect: CellRect | null }>({ rect: null });
  const shape = useMemo(() => {
    const rect = model ? model.setLines(lines) : null;
    if (rect) lastShape.current = { rect };
    return lastShape.current;
  }, [model, lines]);
  // A brush's refresh moves the version outside a render: this renders again to pass it on.
  const [, setMoves] = useState(0);
  useEffect(() => (model ? model.onVersion(() => setMoves((n) => n + 1)) : undefined), [model]);
  const version = model?.version ?? 0;
  // Kept while the scale and the cell stay: the structures found and built from them keep theirs.
  const sizes = useMemo(() => structureSizes(ratio, sleeper, cell), [ratio, sleeper, cell]);
  const value = useMemo<ReliefState>(
    () => ({ model, lines, sizes, choices, ratio, version, shape }),
    [model, lines, sizes, choices, ratio, version, shape],
  );
  return <ReliefContext.Provider value={value}>{children}</ReliefContext.Provider>;
}

