// The speed-limit field of the track, block and project forms: typed in km/h or mph at the
// project's scale, sent in model millimetres per second; empty means no limit.
import { formatRoadSpeed, parseRoadSpeed, roadSpeedLabel, roadSpeedUnit, type RoadSpeedUnit } from '../../state/units';

export interface SpeedUnits {
  unit: RoadSpeedUnit;
  label: string;
  scale: unknown;
}

export function speedUnits(metadata: { speed_unit?: unknown; unit?: unknown; scale?: unknown } | null | undefined): SpeedUnits {
  const unit = roadSpeedUnit(metadata?.speed_unit, metadata?.unit);
  return { unit, label: roadSpeedLabel(unit), scale: metadata?.scale };
}

/** The text a limit starts as: empty for none. */
export function limitText(limit: number | null | undefined, units: SpeedUnits): string {
  return typeof limit === 'number' && limit > 0 ? formatRoadSpeed(limit, units.unit, units.scale) : '';
}

export interface SpeedLimitState {
  text: string;
  dirty: boolean;
  valid: boolean;
  /** mm/s, or null for no limit. */
  speed: number | null;
}

export function speedLimitState(text: string, startText: string, units: SpeedUnits): SpeedLimitState {
  const trimmed = text.trim();
  const dirty = trimmed !== startText.trim();
  if (trimmed === '') return { text, dirty, valid: true, speed: null };
  const speed = parseRoadSpeed(trimmed, units.unit, units.scale);
  return { text, dirty, valid: speed !== null, speed };
}
