// What the radius fields show about a flexible track: whether both ends are joined, its tightest
// radius, its catalogue length, the project's minimum radius at its scale and the radius presets.
import type { FlexShapeContext } from '../../state/flexShape';
import { flexMinRadius } from '../flexRadius';
import type { CatalogueDefinition, FlexNode, PlacedTrack, ViewCatalogue } from '../geometry';
import type { Connection } from '../placement/snapping';
import { minFlexRadiusMm } from '../scene';
import { turnoutPathRadius } from '../turnouts';
import { radiusPresets, type PresetPiece } from './editorRules';
import { nominalLength } from './flexPath';

type Piece = CatalogueDefinition & PresetPiece;

/** The first path's catalogue length, 1000 mm when unknown. */
export function trackNominal(definition: CatalogueDefinition | undefined, catalogue: ViewCatalogue): number {
  return nominalLength(definition ? catalogue.paths?.[`${definition.id}_${definition.paths?.[0]}`]?.length : null);
}

const joined = (connections: readonly Connection[], track: number, port: number | undefined) =>
  port !== undefined && connections.some(([a, b]) => (a.track === track && a.port === port) || (b.track === track && b.port === port));

export function bothEndsJoined(track: PlacedTrack, ports: readonly number[], connections: readonly Connection[]): boolean {
  const [first, second] = ports;
  return second !== undefined && first !== second && joined(connections, track.id, first) && joined(connections, track.id, second);
}

export function flexContext(
  track: PlacedTrack,
  nodes: readonly FlexNode[],
  catalogue: ViewCatalogue,
  connections: readonly Connection[],
  metadata: { scale?: unknown; min_flex_radius?: number | null } | null,
): FlexShapeContext {
  const definition = catalogue.definitions?.[String(track.definition)] as Piece | undefined;
  const scale = String(definition?.scale ?? metadata?.scale ?? 'HO');
  const pieces = Object.values((catalogue.definitions ?? {}) as Record<string, Piece>);
  const tightest = flexMinRadius([...nodes]);
  return {
    bothEndsFixed: bothEndsJoined(track, definition?.ports ?? [], connections),
    currentRadius: tightest && Number.isFinite(tightest.radius) ? tightest.radius : null,
    maxLength: trackNominal(definition, catalogue),
    limit: minFlexRadiusMm(metadata?.min_flex_radius, scale),
    scale,
    suggestions: definition
      ? radiusPresets(definition, pieces, (p) => {
          const path = p.paths?.[0];
          return path === undefined ? null : turnoutPathRadius(p as CatalogueDefinition, path, catalogue);
        })
      : [],
  };
}
