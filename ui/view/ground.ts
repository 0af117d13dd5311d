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

export interface GroundMaskInput {
  /** The baseboard shown (the editor's preview, else the saved one), mm. */
  outline: readonly { x: number; y: number }[] | null;
  /** The relief's rectangle (mm) when it is shown. */
  terrain: { minX: number; minY: number; maxX: number; maxY: number } | null;
  light: boolean;
}

export interface GroundMaskState {
  /** Scene units. */
  outline: { x: number; y: number }[];
  /** The relief takes the ground's place inside the outline. */
  hole: boolean;
  dim: { colour: string; amount: number } | null;
}

/**
 * The outline the ground is drawn around: the baseboard's, else the shown relief's rectangle;
 * none without either, and the ground keeps its plain look.
 */
export function groundMask({ outline, terrain, light }: GroundMaskInput): GroundMaskState | null {
  const board = outline && outline.length >= 3 ? outline : null;
  const points = board
    ?? (terrain
      ? [{ x: terrain.minX, y: terrain.minY }, { x: terrain.maxX, y: terrain.minY }, { x: terrain.maxX, y: terrain.maxY }, { x: terrain.minX, y: terrain.maxY }]
      : null);
  if (!points) return null;
  return {
    outline: points.map((p) => ({ x: p.x * SCENE_PER_MM, y: p.y * SCENE_PER_MM })),
    hole: terrain !== null,
    dim: board ? { colour: light ? '#9ca3af' : '#111111', amount: 0.45 } : null,
  };
}
