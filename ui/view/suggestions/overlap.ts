// Whether a piece about to be laid would lie on a track already there: rail points of the piece
// within one cell (1.5 gauges) of a rail point of another track at about the same height. Points
// near the anchor and the ports the piece closes on are left out, since they meet by design.
import type { Vector3 } from 'three';

import { trackPolylines, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { SCENE_PER_MM } from '../scene';

const HEIGHT_MM = 20;

export function overlapCheck(
  tracks: readonly PlacedTrack[],
  catalogue: ViewCatalogue,
  gaugeMm: number,
): (piece: PlacedTrack, ignore: ReadonlySet<number>, near: Vector3[]) => boolean {
  const cell = 1.5 * gaugeMm * SCENE_PER_MM;
  const grid = new Map<number, { track: number; point: Vector3 }[]>();
  const key = (cx: number, cy: number) => cx * 2_097_152 + cy;
  const keyOf = (x: number, y: number) => key(Math.floor(x / cell), Math.floor(y / cell));
  for (const [track, lines] of trackPolylines([...tracks], catalogue)) {
    for (const line of lines) {
      for (const point of line) {
        const key = keyOf(point.x, point.y);
        const bucket = grid.get(key) ?? [];
        bucket.push({ track, point });
        grid.set(key, bucket);
      }
    }
  }
  return (piece, ignore, skip) => {
    const lines = trackPolylines([piece], catalogue).get(piece.id) ?? [];
    for (const line of lines) {
      for (const point of line) {
        if (skip.some((s) => Math.hypot(s.x - point.x, s.y - point.y) <= 1.5 * cell)) continue;
        const cx = Math.floor(point.x / cell);
        const cy = Math.floor(point.y / cell);
        for (let dx = -1; dx <= 1; dx += 1) {
          for (let dy = -1; dy <= 1; dy += 1) {
            for (const other of grid.get(key(cx + dx, cy + dy)) ?? []) {
              if (ignore.has(other.track)) continue;
              if (Math.hypot(other.point.x - point.x, other.point.y - point.y) > cell) continue;
              if (Math.abs(other.point.z - point.z) <= HEIGHT_MM * SCENE_PER_MM) return true;
            }
          }
        }
      }
    }
    return false;
  };
}
