// The locomotive card's arithmetic: the speed slider's scale with its dead zone around zero, the
// status as shown with its action, the gauge's needle and the path label.
export interface SliderScale {
  /** The slider runs from -K to K. */
  K: number;
  /** Slider units each side of zero that mean a standstill. */
  D: number;
  max: number;
}

/** The scale for a locomotive of maximum speed `maxSpeed` mm/s (200 when it has none). */
export function sliderScale(maxSpeed: number | null | undefined): SliderScale {
  const max = maxSpeed ?? 200;
  const K = Math.max(1000, 20 * Math.ceil(Math.abs(max) / 19));
  return { K, D: Math.round(0.05 * K), max };
}

export function speedToSlider(speed: number, { K, D, max }: SliderScale): number {
  if (speed === 0 || !(max > 0)) return 0;
  return Math.sign(speed) * Math.round(D + Math.min(Math.abs(speed) / max, 1) * (K - D));
}

export function sliderToSpeed(position: number, { K, D, max }: SliderScale): number {
  const p = Math.min(Math.abs(position), K);
  if (p <= D || !(max > 0)) return 0;
  const r = Math.round(((p - D) / (K - D)) * max);
  return r === 0 ? 0 : Math.sign(position) * r;
}

/** A speed the card sent, with the mirror's report of the locomotive at that moment. */
export interface SentSpeed {
  speed: number;
  report: unknown;
}

/**
 * The speed the slider stands at. The mirror's target speed, which follows every stop the program
 * makes on its own; a speed the card sent stands instead while the slider is held, and until the
 * mirror reports the locomotive again, so that the thumb does not jump back before it is told.
 */
export function sliderTarget(mirrorTarget: number | undefined, sent: SentSpeed | null, held: boolean, report: unknown): number {
  if (sent !== null && (held || sent.report === report)) return sent.speed;
  return mirrorTarget ?? 0;
}

export type StatusAction = 'stop' | 'assign' | 'cancel' | 'reset' | null;

export interface ShownStatus {
  /** A text key, or the status itself in upper case (`isKey` false). */
  label: string;
  isKey: boolean;
  /** The text of a key that has none in the current language: the status in upper case. */
  fallback?: string;
  className: string;
  running: boolean;
  derailed: boolean;
  offNetwork: boolean;
  /** The reason of a derailment, when the locomotive has one. */
  reason?: string;
  action: StatusAction;
}

export interface StatusContext {
  targetSpeed: number;
  appMode: string;
  hasActiveTravel: boolean;
  beingAssigned: boolean;
}

/** The locomotive's status as the card shows it, and what its status button does. */
export function shownStatus(status: unknown, speed: number | undefined, context: StatusContext): ShownStatus {
  const base = { running: false, derailed: false, offNetwork: false };
  if (status === undefined || status === null) {
    return { ...base, label: 'locomotive.unknown', isKey: true, className: 'status-unknown', action: null };
  }
  if (typeof status === 'object') {
    const reason = (status as { Derailed?: unknown }).Derailed;
    return {
      ...base,
      derailed: true,
      label: 'locomotive.derailed',
      isKey: true,
      className: 'status-warning',
      ...(typeof reason === 'string' && reason !== '' ? { reason } : {}),
      action: 'reset',
    };
  }
  const text = String(status);
  if (text === 'OffNetwork') {
    return { ...base, offNetwork: true, label: 'locomotive.off_network', isKey: true, className: 'status-offline', action: 'assign' };
  }
  const running = text === 'Running' || Math.abs(speed ?? 0) > 0.1 || Math.abs(context.targetSpeed) > 0.1;
  let action: StatusAction = null;
  if (running) action = 'stop';
  else if (context.appMode === 'Auto' && !context.hasActiveTravel) action = context.beingAssigned ? 'cancel' : 'assign';
  // The statuses the back end knows have their text; another shows as it comes, in upper case.
  return { ...base, running, label: `rolling.status_${text.toLowerCase()}`, isKey: true, fallback: text.toUpperCase(), className: `status-${text.toLowerCase()}`, action };
}

export interface GaugeGeometry {
  width: number;
  height: number;
  radius: number;
  centre: number;
  arcFrom: [number, number];
  arcTo: [number, number];
  arcStroke: number;
  ticks: number[];
  tickLength: number;
  needleLength: number;
  needleStroke: number;
  hubRadius: number;
  textBelow: number;
  fontSize: number;
}

export const FULL_GAUGE: GaugeGeometry = {
  width: 90,
  height: 70,
  radius: 35,
  centre: 45,
  arcFrom: [15, 65],
  arcTo: [75, 65],
  arcStroke: 4,
  ticks: [0, 0.25, 0.5, 0.75, 1],
  tickLength: 5,
  needleLength: 33,
  needleStroke: 2,
  hubRadius: 3,
  textBelow: 25,
  fontSize: 11,
};

export const MINI_GAUGE: GaugeGeometry = {
  width: 60,
  height: 50,
  radius: 25,
  centre: 30,
  arcFrom: [10, 45],
  arcTo: [50, 45],
  arcStroke: 3,
  ticks: [0, 0.5, 1],
  tickLength: 3,
  needleLength: 24,
  needleStroke: 1.5,
  hubRadius: 2,
  textBelow: 22,
  fontSize: 10,
};

/** The needle's angle in degrees: -220 empty, +40 full. */
export function needleAngle(speed: number, maxShown: number): number {
  const fraction = maxShown > 0 ? Math.min(Math.max(Math.abs(speed) / maxShown, 0), 1) : 0;
  return -220 + 260 * fraction;
}

interface PathCatalogue {
  definitions?: Record<string, { paths?: number[] }>;
  paths?: Record<string, { from_port: number; to_port: number }>;
  ports?: Record<string, { label?: string }>;
}

/** "A → B" from the path's port labels; "#id" when something is not known; null when not shown. */
export function pathLabel(
  position: { track_id: number; path_id: number },
  tracks: Record<string, { definition: number }>,
  catalogue: PathCatalogue,
): string | null {
  const track = tracks[String(position.track_id)];
  const definition = track ? catalogue.definitions?.[String(track.definition)] : undefined;
  const fallback = `#${position.path_id}`;
  if (!track || !definition) return fallback;
  if ((definition.paths ?? []).length <= 1) return null;
  const path = catalogue.paths?.[`${track.definition}_${position.path_id}`];
  const from = path ? catalogue.ports?.[String(path.from_port)]?.label : undefined;
  const to = path ? catalogue.ports?.[String(path.to_port)]?.label : undefined;
  if (from === undefined || to === undefined) return fallback;
  return `${from} → ${to}`;
}

/** Where the bubble over the slider's thumb starts, in pixels from the slider's left edge. */
export function bubbleLeft(position: number, K: number, width: number): number {
  return ((position + K) / (2 * K)) * (width - 18) + 9;
}

/** A floating window's place, kept inside the browser window. */
export function clampFloating(position: { x: number; y: number }, size: { width: number; height: number }): { x: number; y: number } {
  return {
    x: Math.min(Math.max(position.x, 0), Math.max(0, size.width - 300)),
    y: Math.min(Math.max(position.y, 0), Math.max(0, size.height - 100)),
  };
}
