// The sizes that shape the ground around tracks and the structures built where it cannot: all
// given in real metres and turned into model millimetres by the project's scale.

export type StructureChoice = 'Embankment' | 'Piers' | 'Viaduct' | 'Cutting' | 'Tunnel' | 'None';
export type StructureKind = 'bridge' | 'tunnel';

export const CHOICES: Record<StructureKind, readonly StructureChoice[]> = {
  bridge: ['Embankment', 'Piers', 'Viaduct', 'None'],
  tunnel: ['Cutting', 'Tunnel', 'None'],
};

export interface TunnelMouthSize {
  halfOpening: number;
  opening: number;
  recess: number;
  frame: number;
  leastFrame: number;
}

export interface StructureSizes {
  deckWidth: number;
  deckThickness: number;
  parapetHeight: number;
  parapetThickness: number;
  pierSpacing: number;
  pierLength: number;
  viaductSpan: number;
  viaductPierLength: number;
  portalOpening: number;
  portalHeight: number;
  portalFrame: number;
  leastFrame: number;
  portalThickness: number;
  portalDepth: number;
  portalSetback: number;
  gap: number;
  minimumLength: number;
  viaductHeight: number;
  earthwork: number;
}

export interface ReliefOptions {
  halfWidth: number;
  maxDifference: number;
  forcedDifference: number;
  bankRun: number;
  rounding: number;
  topRounding: number;
  waterBank: number;
  cell: number;
  mouth: TunnelMouthSize;
}

const NO_TERRAIN_CELL = 10;

/** Structure sizes for a scale ratio, a sleeper length and the relief's cell (mm). */
export function structureSizes(ratio: number, sleeper: number, cell = NO_TERRAIN_CELL): StructureSizes {
  const m = (metres: number) => (metres * 1000) / ratio;
  const thickness = m(1.2);
  const diagonal = cell * Math.SQRT2;
  return {
    deckWidth: 1.7 * sleeper,
    deckThickness: m(1.2),
    parapetHeight: m(1),
    parapetThickness: m(0.3),
    pierSpacing: m(18),
    pierLength: m(1.6),
    viaductSpan: m(14),
    viaductPierLength: m(3),
    portalOpening: 2.2 * sleeper,
    portalHeight: m(6.2),
    portalFrame: m(1.6),
    leastFrame: m(0.5),
    portalThickness: thickness,
    portalDepth: thickness + 2 * diagonal,
    portalSetback: diagonal,
    gap: m(1),
    minimumLength: m(3),
    viaductHeight: m(12),
    earthwork: m(5),
  };
}

export function reliefOptions(ratio: number, sleeper: number, cell = NO_TERRAIN_CELL): ReliefOptions {
  const m = (metres: number) => (metres * 1000) / ratio;
  const sizes = structureSizes(ratio, sleeper, cell);
  return {
    halfWidth: 0.8 * sleeper,
    maxDifference: m(5),
    forcedDifference: m(1),
    bankRun: 1.5,
    rounding: 0.5 * sleeper,
    topRounding: m(6),
    waterBank: m(20),
    cell,
    mouth: {
      halfOpening: sizes.portalOpening / 2,
      opening: sizes.portalHeight,
      recess: sizes.portalThickness,
      frame: sizes.portalFrame,
      leastFrame: sizes.leastFrame,
    },
  };
}

/** A stored choice that the kind does not offer counts as the automatic one. */
export function choiceFor(kind: StructureKind, stored: unknown): StructureChoice | null {
  return CHOICES[kind].includes(stored as StructureChoice) ? (stored as StructureChoice) : null;
}
