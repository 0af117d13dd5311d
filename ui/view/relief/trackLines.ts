// The tracks as the relief sees them: plan polylines in millimetres at the rails' foot,
// resampled to at most one relief cell between samples, each knowing its track and its choice.
import type { Vector3 } from 'three';

import { trackPolylines, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { SCENE_PER_MM, ZLayers } from '../scene';
import type { TrackLine } from './corridor';
import { resample } from './water';

export function trackLines(polylines: ReadonlyMap<number, Vector3[][]>, cell: number, choices: Readonly<Record<string, unknown>> | null): TrackLine[] {
  const lines: TrackLine[] = [];
  for (const [track, paths] of polylines) {
    const stored = choices?.[String(track)];
    const choice = typeof stored === 'string' ? stored : null;
    for (const path of paths) {
      const points = path.map((p) => ({ x: p.x / SCENE_PER_MM, y: p.y / SCENE_PER_MM, z: (p.z - ZLayers.RAIL_MAX) / SCENE_PER_MM }));
      lines.push({ track, choice, points: resample(points, cell) });
    }
  }
  return lines;
}

interface KeptLines {
  infra: ViewCatalogue;
  cell: number;
  choice: string | null;
  lines: TrackLine[];
}

// Per track object (the mirror keeps the object of a track an edit did not touch): its lines,
// so that an edit of one track resamples that one.
const kept = new WeakMap<PlacedTrack, KeptLines>();

/** The lines of the tracks, in their order; those of an unchanged track are the ones it had. */
export function linesOfTracks(tracks: readonly PlacedTrack[], infra: ViewCatalogue, cell: number, choices: Readonly<Record<string, unknown>> | null): TrackLine[] {
  const out: TrackLine[] = [];
  for (const track of tracks) {
    const stored = choices?.[String(track.id)];
    const choice = typeof stored === 'string' ? stored : null;
    let entry = kept.get(track);
    if (!entry || entry.infra !== infra || entry.cell !== cell || entry.choice !== choice) {
      entry = { infra, cell, choice, lines: trackLines(trackPolylines([track], infra), cell, choices) };
      kept.set(track, entry);
    }
    for (const line of entry.lines) out.push(line);
  }
  return out;
}

/** `next`, or `before` when it holds the very same lines in the same order. */
export function sameLinesKept(before: readonly TrackLine[], next: TrackLine[]): readonly TrackLine[] {
  return before.length === next.length && next.every((line, i) => line === before[i]) ? before : next;
}
