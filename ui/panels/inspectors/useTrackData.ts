// What the track inspector reads of the mirror for one placed track: the track, its piece, the
// piece's ports and paths, its actuators, the levels and the limits around it.
import { useMemo } from 'react';
import { useShallow } from 'zustand/react/shallow';

import { sortedLevels, type LevelTable, type PlacedTrack } from '../../state/levelHelpers';
import { useMirror } from '../../state/mirror';
import type { ActuatorCopy, RequiringPath } from './trackRules';

export interface TrackPiece {
  id: number;
  vendor?: string;
  reference?: string;
  track_type?: string;
  scale?: unknown;
  ports: number[];
  paths: number[];
}

export interface PortInfo {
  id: number;
  label?: string;
}

export interface FullTrack extends PlacedTrack {
  position: { x: number; y: number };
  rotation: number;
  active_path_id?: number | null;
  flexible_data?: { path?: { position: { x: number; y: number } }[]; length?: number } | null;
}

type Limits = { tracks?: Record<string, number | null>; diverging?: Record<string, number | null>; blocks?: Record<string, number | null> };

const EMPTY = {};

export function useTrackData(id: number) {
  const m = useMirror(
    useShallow((s) => ({
      track: s.infra.tracks.entities[String(id)] as unknown as FullTrack | undefined,
      definitions: (s.infra.definitions ?? EMPTY) as Record<string, TrackPiece>,
      paths: (s.infra.paths ?? EMPTY) as Record<string, RequiringPath>,
      ports: (s.infra.ports ?? EMPTY) as Record<string, PortInfo>,
      actuatorTable: s.infra.actuators.entities as unknown as Record<string, ActuatorCopy & { track_id: number }>,
      levelTable: s.infra.levels as LevelTable | undefined,
      limits: s.infra.speedLimits as Limits | undefined,
      trackToBlock: s.infra.trackToBlock,
      blocks: s.infra.blocks.entities as unknown as Record<string, { id: number; name?: string }>,
      hardware: s.hardware as { command_stations?: { kind?: string }[] } | undefined,
      catalogueLoaded: s.infra.definitions !== undefined,
    })),
  );
  return useMemo(() => {
    const piece = m.track ? m.definitions[String(m.track.definition)] : undefined;
    const paths = (piece?.paths ?? [])
      .map((pid) => m.paths[`${piece?.id}_${pid}`])
      .filter((p): p is RequiringPath => p !== undefined);
    const actuators = Object.values(m.actuatorTable ?? {})
      .filter((a) => a.track_id === id)
      .sort((a, b) => a.id - b.id);
    const blockId = m.trackToBlock?.[String(id)];
    const block = typeof blockId === 'number' ? m.blocks[String(blockId)] : undefined;
    return {
      track: m.track,
      piece,
      paths,
      portInfo: (port: number) => m.ports[String(port)],
      actuators,
      levels: sortedLevels(m.levelTable),
      trackLimit: m.limits?.tracks?.[String(id)] ?? null,
      divergingLimit: m.limits?.diverging?.[String(id)] ?? null,
      block,
      blockLimit: block ? (m.limits?.blocks?.[String(block.id)] ?? null) : null,
      hardware: m.hardware,
      catalogueLoaded: m.catalogueLoaded,
    };
  }, [m, id]);
}
