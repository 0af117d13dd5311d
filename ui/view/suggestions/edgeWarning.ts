// Whether a piece about to be laid would leave the baseboard or come too near its edge: the test
// the design checks run on each laid track, run on the one candidate piece.
import { edgeFinding, sleeperLengthMm } from '../design/designChecks';
import type { Baseboard } from '../baseboard/baseboardGeometry';
import { trackPolylines, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { SCENE_PER_MM } from '../scene';

export type EdgeWarning = 'off_baseboard' | 'edge_margin';

export function edgeCheck(
  baseboard: Baseboard | null | undefined,
  catalogue: ViewCatalogue,
  projectScale: unknown,
): ((piece: PlacedTrack) => EdgeWarning | null) | null {
  if (!baseboard || baseboard.outline.length < 3) return null;
  return (piece) => {
    const scale = catalogue.definitions?.[String(piece.definition)]?.scale ?? projectScale;
    const points = (trackPolylines([piece], catalogue).get(piece.id) ?? []).flatMap((line) =>
      line.map((p) => ({ x: p.x / SCENE_PER_MM, y: p.y / SCENE_PER_MM, z: p.z / SCENE_PER_MM })),
    );
    const found = edgeFinding(points, sleeperLengthMm(scale) / 2, baseboard);
    if (found.off) return 'off_baseboard';
    return found.margin ? 'edge_margin' : null;
  };
}
