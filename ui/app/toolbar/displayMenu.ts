// The entries of the display menu: the overlays the project has, then the labels.
import type { LabelOptions } from '../../view/TrackCanvas';

export type LabelKey = 'trackReference' | 'trackId' | 'ports' | 'paths' | 'speedLimits' | 'realLengths';
export type OverlayKey = 'baseboard' | 'sculptedRelief';

export const LABELS: readonly { key: LabelKey; text: string; sample: string }[] = [
  { key: 'trackReference', text: 'overview.tags_menu.track_ref', sample: '22261' },
  { key: 'trackId', text: 'overview.tags_menu.track_id', sample: 'T:1' },
  { key: 'ports', text: 'overview.tags_menu.ports', sample: 'Port 1' },
  { key: 'paths', text: 'overview.tags_menu.paths', sample: 'P:56' },
  { key: 'speedLimits', text: 'overview.tags_menu.speed_limits', sample: '40' },
  { key: 'realLengths', text: 'overview.tags_menu.real_lengths', sample: '×3' },
];

export type Overlay = { id: OverlayKey | 'scenery'; text: string };

/** The overlays shown: baseboard and relief only when they exist, scenery before them. */
export function overlays(hasBaseboard: boolean, hasTerrain: boolean, withScenery: boolean): Overlay[] {
  const list: Overlay[] = [];
  if (withScenery) list.push({ id: 'scenery', text: 'overview.tags_menu.scenery' });
  if (hasBaseboard) list.push({ id: 'baseboard', text: 'overview.tags_menu.baseboard' });
  if (hasTerrain) list.push({ id: 'sculptedRelief', text: 'overview.tags_menu.sculpted_relief' });
  return list;
}

/** The number of labels on; the overlays are not counted. */
export function labelCount(options: LabelOptions): number {
  return LABELS.filter((l) => options[l.key]).length;
}

/** "All" and "None": every label on or off, the overlays as they were. */
export function withAllLabels(options: LabelOptions, on: boolean): LabelOptions {
  const next = { ...options };
  for (const label of LABELS) next[label.key] = on;
  return next;
}
