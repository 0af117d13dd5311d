// Where the ground lies: under the lowest track when everything shown is below ground level,
// see-through at 0 when only some of it is.
import { belowGround } from '../state/levelHelpers';
import { SCENE_PER_MM } from './scene';

export interface GroundState {
  /** Scene z of the ground plane. */
  z: number;
  seeThrough: boolean;
  /** The camera keeps above this height when moved by the keyboard. */
  floor: number;
}

const altitudesOf = (tracks: { port_altitudes?: Record<string, number> | null }[]) =>
  tracks.flatMap((t) => Object.values(t.port_altitudes ?? {}));

export function groundState(
  allTracks: { port_altitudes?: Record<string, number> | null }[],
  visibleTracks: { port_altitudes?: Record<string, number> | null }[],
  visibleLevelAltitudes: number[],
): GroundState {
  const lowest = Math.min(0, ...altitudesOf(allTracks));
  const hasUnderground = lowest < -0.5;
  const lowestZ = lowest * SCENE_PER_MM;
  const floor = hasUnderground ? lowestZ - 0.05 : 0;
  // Tracks without altitudes stand on the ground.
  const visibleAltitudes = visibleTracks.flatMap((t) => {
    const values = Object.values(t.port_altitudes ?? {});
    return values.length > 0 ? values : [0];
  });
  const { seeThrough, under } = belowGround(visibleAltitudes, visibleLevelAltitudes);
  if (under !== null) return { z: under * SCENE_PER_MM - 0.05, seeThrough: false, floor };
  return { z: 0, seeThrough, floor };
}
