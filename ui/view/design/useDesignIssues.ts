// The design issues of the open project, recomputed when the tracks, joints, baseboard or limits change.
import { useMemo, useRef } from 'react';

import { useEditState } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { shareStructure } from '../../state/sharing';
import type { Baseboard } from '../baseboard/baseboardGeometry';
import type { PlacedTrack, ViewCatalogue } from '../geometry';
import { designIssues, type DesignInput, type DesignIssue, type DesignMetadata } from './designChecks';

const EMPTY = {};

export function useDesignIssues(): DesignIssue[] {
  const tracksTable = useMirror((m) => m.infra.tracks.entities) as unknown as Record<string, PlacedTrack>;
  const definitions = useMirror((m) => m.infra.definitions ?? EMPTY);
  const paths = useMirror((m) => m.infra.paths ?? EMPTY);
  const ports = useMirror((m) => m.infra.ports ?? EMPTY);
  const connections = useMirror((m) => m.infra.connections);
  const baseboard = useMirror((m) => m.baseboard) as unknown as Baseboard | null | undefined;
  const metadata = useEditState((s) => s.projectMetadata) as DesignMetadata | null;
  // One catalogue object while its tables stay: the checks keep each track's drawing for it.
  const catalogue = useMemo(() => ({ definitions, paths, ports }) as ViewCatalogue, [definitions, paths, ports]);
  // The same issues after an edit are the same list: the warnings drawn for them stay as they are.
  const held = useRef<DesignIssue[]>([]);
  return useMemo(
    () =>
      (held.current = shareStructure(held.current, designIssues({
        tracks: Object.values(tracksTable),
        catalogue,
        connections: (Array.isArray(connections) ? connections : []) as unknown as DesignInput['connections'],
        baseboard: baseboard ?? null,
        metadata,
      }))),
    [tracksTable, catalogue, connections, baseboard, metadata],
  );
}
