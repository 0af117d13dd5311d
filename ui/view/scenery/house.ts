// House proportions: the openings along a wall and the roof's rise.
const MAX_PITCH = 75;

/** Openings per floor along a wall of `length` for floors `floorHeight` high. */
export function openingsPerFloor(length: number, floorHeight: number): number {
  const n = Math.floor((length - 0.4 * floorHeight) / (1.1 * floorHeight));
  if (n >= 1) return n;
  return length >= 0.56 * floorHeight ? 1 : 0;
}

/** Centres of the openings along the wall, from its start. */
export function openingCentres(length: number, count: number): number[] {
  return Array.from({ length: count }, (_, i) => (length * (i + 0.5)) / count);
}

/** Rise of the roof over the walls; flat roofs have none. */
export function roofRise(roof: string, width: number, depth: number, pitch: number): number {
  const slope = Math.tan((Math.min(pitch, MAX_PITCH) * Math.PI) / 180);
  if (roof === 'Flat') return 0;
  if (roof === 'Gable') return (depth / 2) * slope;
  return (Math.min(width, depth) / 2) * slope;
}

/** Crown radius of a tree by its variant, as a share of its height. */
export function crownRadius(variant: string, height: number): number {
  const share = variant === 'Bush' ? 0.55 : variant === 'Poplar' ? 0.15 : variant === 'Conifer' ? 0.24 : 0.32;
  return height * share;
}
