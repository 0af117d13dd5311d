// The layout view's units, layers, palette and track dimensions. Plan millimetres become scene
// units by SCENE_PER_MM; z points up.
import { scaleFactor } from '../state/units';

export const SCENE_PER_MM = 0.01;

export const ZLayers = {
  GROUND: 0,
  BLOCK_MAX: 0.01,
  TIE_MAX: 0.0175,
  RAIL_MAX: 0.0295,
  SENSOR_MAX: 0.03,
  TRAIN_BASE: 0.0295,
  UI_INDICATOR: 0.05,
  TRAVEL_ARROW_BASE: 0.09,
  EDITOR_UI: 0.1,
  LABELS: 0.1,
  TRAIN_LABELS: 0.4,
} as const;

export const RailDims = { RAIL_HEIGHT: 0.012, SLEEPER_THICKNESS: 0.015 } as const;

export interface TrackProfile {
  gauge: number;
  railWidth: number;
  sleeperLength: number;
  sleeperWidth: number;
  sleeperSpacing: number;
}

const N_PROFILE: TrackProfile = { gauge: 0.09, railWidth: 0.007, sleeperLength: 0.15, sleeperWidth: 0.04, sleeperSpacing: 0.1 };

function scaled(profile: TrackProfile, by: number): TrackProfile {
  return {
    gauge: profile.gauge * by,
    railWidth: profile.railWidth * by,
    sleeperLength: profile.sleeperLength * by,
    sleeperWidth: profile.sleeperWidth * by,
    sleeperSpacing: profile.sleeperSpacing * by,
  };
}

export const TRACK_PROFILES: Record<'HO' | 'N' | 'Z', TrackProfile> = {
  N: N_PROFILE,
  HO: scaled(N_PROFILE, 16.5 / 9),
  Z: scaled(N_PROFILE, 6.5 / 9),
};

/** The profile of a piece: its own scale, else the project's, else N. */
export function trackProfile(pieceScale: unknown, projectScale?: unknown): TrackProfile {
  const scale = pieceScale ?? projectScale;
  return scale === 'HO' || scale === 'N' || scale === 'Z' ? TRACK_PROFILES[scale] : N_PROFILE;
}

/** A scale's gauge over the N gauge, to size vehicles. */
export function gaugeRatio(scale: unknown): number {
  return trackProfile(scale).gauge / N_PROFILE.gauge;
}

export { scaleFactor as scaleRatio };

export const Colors = {
  RAIL_BRASS: '#E1C18E',
  RAIL_BRASS_EMISSIVE: '#857042',
  SLEEPER: '#2a2218',
  SLEEPER_DARK_MODE: '#8a7058',
  IDLE: '#64748b',
  ACTIVE: '#3b82f6',
  RESERVED: '#f59e0b',
  OCCUPIED: '#ef4444',
  OCCUPIED_LIGHT: '#f87171',
  ERROR: '#dc2626',
  SELECTION: '#22d3ee',
  HIGHLIGHT: '#22d3ee',
  TRACK_SELECTION_LIGHT: '#ea580c',
  TRACK_SELECTION_DARK: '#fb923c',
  TRACK_HALO_LIGHT: { selected: '#fed7aa', preview: '#ffedd5', hover: '#a5f3fc' },
  TRACK_HALO_DARK: { selected: '#7c2d12', preview: '#4f2a1a', hover: '#155e75' },
  CONN_SPHERE: '#94a3b8',
  SNAP_TARGET: '#22d3ee',
  GHOST_ACTIVE: '#fbbf24',
  NODE: '#3b82f6',
  NODE_HANDLE: '#22d3ee',
  REAL_LENGTH: '#8b5cf6',
  TRAVEL: '#fbbf24',
  GIZMO_X: '#ff4060',
  GIZMO_Y: '#ffcc00',
  GIZMO_Z: '#22d3ee',
  INTENSITY_SELECTED: 1.2,
  INTENSITY_HOVERED: 0.5,
  OPACITY_FADED: 0.35,
  INTENSITY_NORMAL: 0.4,
  INTENSITY_DIM: 0.2,
} as const;

/** The highest accessory address of the first command station: 1024 for Lenz, else 2048. */
export function highestAccessoryAddress(hardware: { command_stations?: { kind?: string }[] } | null | undefined): number {
  return hardware?.command_stations?.[0]?.kind === 'Lenz' ? 1024 : 2048;
}

const SCALE_ORDER = ['HO', 'N', 'Z'] as const;

/** The scales of the placed pieces, in the order HO, N, Z; the project's when there are none. */
export function layoutScales(
  tracks: { definition: number }[],
  definitions: Record<string, { scale?: unknown }> | undefined,
  projectScale: unknown,
): string[] {
  const found = new Set(tracks.map((t) => definitions?.[String(t.definition)]?.scale).filter(Boolean));
  const scales = SCALE_ORDER.filter((s) => found.has(s));
  return scales.length > 0 ? [...scales] : [String(projectScale ?? 'HO')];
}

/** The minimum flexible radius in model millimetres, from real metres (30 by default). */
export function minFlexRadiusMm(realMetres: number | null | undefined, scale: unknown): number {
  return ((realMetres ?? 30) * 1000) / scaleFactor(scale);
}

export function minFlexRadiusMetres(mm: number, scale: unknown): number {
  return (mm * scaleFactor(scale)) / 1000;
}
