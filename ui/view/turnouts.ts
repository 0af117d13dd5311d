// The radius of a turnout's paths and which of them diverge, from the catalogue's ports.
import type { CatalogueDefinition, ViewCatalogue } from './geometry';

const DEG = Math.PI / 180;

/** The radius of one path in mm: infinity when straight, null when a port is missing. */
export function turnoutPathRadius(definition: CatalogueDefinition, pathId: number, catalogue: ViewCatalogue): number | null {
  const path = catalogue.paths?.[`${definition.id}_${pathId}`];
  const from = path ? catalogue.ports?.[String(path.from_port)] : undefined;
  const to = path ? catalogue.ports?.[String(path.to_port)] : undefined;
  if (!from || !to) return null;
  const h = (from.rotation + 180) * DEG;
  const dx = to.position.x - from.position.x;
  const dy = to.position.y - from.position.y;
  const along = dx * Math.cos(h) + dy * Math.sin(h);
  const lateral = Math.abs(dy * Math.cos(h) - dx * Math.sin(h));
  const m = (((to.rotation - from.rotation - 180) % 360) + 360) % 360;
  const turn = Math.min(m, 360 - m);
  if (turn > 0.5) return Math.hypot(dx, dy) / (2 * Math.sin((turn / 2) * DEG));
  if (lateral > 0.01) return (along * along + lateral * lateral) / (4 * lateral);
  return Infinity;
}

/** The diverging paths of a turnout: the tighter ones. */
export function divergingPaths(definition: CatalogueDefinition, catalogue: ViewCatalogue): number[] {
  if (definition.track_type !== 'Turnout') return [];
  const radii = (definition.paths ?? []).map((id) => ({ id, radius: turnoutPathRadius(definition, id, catalogue) }));
  const known = radii.filter((r): r is { id: number; radius: number } => r.radius !== null);
  if (known.length === 0) return [];
  const widest = Math.max(...known.map((r) => r.radius));
  return known
    .filter((r) => (widest === Infinity ? Number.isFinite(r.radius) : r.radius < 0.995 * widest))
    .map((r) => r.id);
}
