// The tracks as the relief sees them: plan polylines in millimetres at the rails' foot,
// resampled to at most one relief cell between samples, each knowing its track and its choice.
import type { Vector3 } from 'three';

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
