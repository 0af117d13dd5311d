// How a placed track looks: the density of its sleepers, its colours by selection, hover and
// active path, and the number of points its rails, halo and hit strip follow.
import { Color } from 'three';

import { Colors } from '../scene';
import type { CatalogueDefinition, CataloguePath, PlacedTrack } from '../geometry';

export interface SleeperDensity {
  scale: number;
  /** The clamp changed the scale: the track is drawn far from its real length. */
  beyond: boolean;
}

/** Sleepers follow the real length of a single-path piece drawn shorter or longer than it is. */
export function sleeperDensity(track: PlacedTrack, definition: CatalogueDefinition | undefined, path: CataloguePath | undefined): SleeperDensity {
  const real = track.real_length ?? 0;
  const single = (definition?.paths?.length ?? 0) === 1 && definition?.track_type !== 'Turnout';
  if (!(real > 0) || !single || !path) return { scale: 1, beyond: false };
  const drawn = (track.flexible_data?.length ?? path.length) - offset(track, path.from_port) - offset(track, path.to_port);
  if (drawn <= 1e-9) return { scale: 1, beyond: false };
  const wanted = real / drawn;
  const scale = Math.min(8, Math.max(0.5, wanted));
  return { scale, beyond: scale !== wanted };
}

const offset = (track: PlacedTrack, port: number) => track.port_offsets?.[String(port)] ?? 0;

export const railPointCount = (length: number) => Math.max(10, Math.floor(20 * length));
export const haloPointCount = (length: number) => Math.max(8, Math.ceil(20 * length));
export const hitPointCount = (length: number) => Math.max(10, Math.floor(50 * length));

export function sleeperCount(length: number, scale: number, spacing: number): number {
  return Math.max(1, Math.floor((length * scale) / spacing + 1e-9));
}

export interface PathState {
  selected: boolean;
  hovered: boolean;
  /** The active path of a turnout: it glows. */
  activeTurnoutPath: boolean;
  translucent: boolean;
  light: boolean;
}

export interface Look {
  color: string;
  emissive: string;
  intensity: number;
}

const mix = (a: string, b: string, t: number) => `#${new Color(a).lerp(new Color(b), t).getHexString()}`;

export function selectionColour(state: Pick<PathState, 'activeTurnoutPath' | 'light'>): string {
  if (state.activeTurnoutPath) return Colors.HIGHLIGHT;
  return state.light ? Colors.TRACK_SELECTION_LIGHT : Colors.TRACK_SELECTION_DARK;
}

export function railLook(state: PathState): Look {
  const selection = selectionColour(state);
  const baseEmissive = state.activeTurnoutPath ? Colors.HIGHLIGHT : Colors.RAIL_BRASS_EMISSIVE;
  if (state.selected) return { color: selection, emissive: selection, intensity: Colors.INTENSITY_SELECTED };
  if (state.hovered) return { color: Colors.HIGHLIGHT, emissive: mix(baseEmissive, Colors.HIGHLIGHT, 0.5), intensity: Colors.INTENSITY_HOVERED };
  return { color: Colors.RAIL_BRASS, emissive: baseEmissive, intensity: state.translucent ? Colors.INTENSITY_DIM : 0.6 };
}

export function sleeperLook(state: PathState, beyond: boolean): Look {
  const base = state.light ? Colors.SLEEPER : Colors.SLEEPER_DARK_MODE;
  let color = beyond ? mix(base, Colors.REAL_LENGTH, 0.6) : base;
  if (state.selected) color = mix(base, selectionColour(state), 0.6);
  return { color, emissive: color, intensity: state.selected || !state.light ? 0.35 : 0 };
}

export type HaloVariant = 'selected' | 'preview' | 'hover';

export function haloVariant(selected: boolean, preview: boolean, hoverable: boolean): HaloVariant | null {
  if (selected) return 'selected';
  if (preview) return 'preview';
  if (hoverable) return 'hover';
  return null;
}

export function haloColour(variant: HaloVariant, light: boolean): string {
  return (light ? Colors.TRACK_HALO_LIGHT : Colors.TRACK_HALO_DARK)[variant];
}

export interface BlockLike {
  id: number;
  name?: string;
  occupied?: boolean;
  reserved_by?: unknown;
}

/** The band of a block: selection, then hover, then occupied over reserved over idle. */
export function blockBandLook(block: BlockLike, selected: boolean, hovered: boolean): Omit<Look, 'emissive'> {
  if (selected) return { color: Colors.SELECTION, intensity: Colors.INTENSITY_SELECTED };
  if (hovered) return { color: Colors.HIGHLIGHT, intensity: Colors.INTENSITY_HOVERED };
  if (block.occupied) return { color: Colors.OCCUPIED, intensity: 0.8 };
  if (block.reserved_by !== null && block.reserved_by !== undefined) return { color: Colors.RESERVED, intensity: 0.8 };
  return { color: Colors.IDLE, intensity: Colors.INTENSITY_NORMAL };
}

export function sensorStripLook(active: boolean, selected: boolean, hovered: boolean): Omit<Look, 'emissive'> {
  if (selected) return { color: Colors.SELECTION, intensity: Colors.INTENSITY_SELECTED };
  if (hovered) return { color: Colors.HIGHLIGHT, intensity: Colors.INTENSITY_HOVERED };
  return active ? { color: Colors.OCCUPIED_LIGHT, intensity: 1 } : { color: Colors.IDLE, intensity: Colors.INTENSITY_DIM };
}

export interface DivergingSign {
  speed: number;
  kind: 'turnout' | 'project';
  /** The limit that lost, shown as a note. */
  note: { speed: number; kind: 'turnout' | 'project' } | null;
}

/** The diverging limit a turnout shows: its own unless it is above the project's. */
export function divergingSign(turnout: number | null | undefined, project: number | null | undefined): DivergingSign | null {
  const own = turnout ?? null;
  const shared = project && project > 0 ? project : null;
  if (own !== null && (shared === null || own <= shared)) {
    return { speed: own, kind: 'turnout', note: shared === null ? null : { speed: shared, kind: 'project' } };
  }
  if (shared !== null) return { speed: shared, kind: 'project', note: own === null ? null : { speed: own, kind: 'turnout' } };
  return null;
}

export const FLASH_MS = 1400;

/** The turnout flash at `elapsed` ms: the ring grows and fades twice, the disc fades once. */
export function flashFrame(elapsed: number) {
  const b = Math.min(1, elapsed / FLASH_MS);
  const e = (2 * b) % 1;
  const a = 1 - (1 - e) ** 3;
  return { ringScale: 0.45 + 0.85 * a, ringOpacity: b >= 1 ? 0 : 0.95 * (1 - e), discOpacity: 0.3 * (1 - b) };
}

/** The pulse of a faulty connection marker at `t` seconds. */
export function faultPulse(t: number) {
  const f = Math.sin(15 * t);
  return { scale: 1 + 0.4 * f, opacity: 0.6 + 0.4 * f, intensity: 0.5 + (0.6 + 0.4 * f) * 0.8 };
}
