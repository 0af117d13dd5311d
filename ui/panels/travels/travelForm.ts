// The travel form's memory: what was last sent, brought back while it still exists.
export type Side = 'Start' | 'End' | null;

export interface TravelChoices {
  trainId: number | null;
  exitSide: Side;
  blockId: number | null;
  targetSide: Side;
}

/** The remembered train and block when still offered, else the first of each list (sorted by name). */
export function initialChoice(remembered: TravelChoices, trainIds: number[], blockIds: number[]): TravelChoices {
  return {
    trainId: remembered.trainId !== null && trainIds.includes(remembered.trainId) ? remembered.trainId : (trainIds[0] ?? null),
    exitSide: remembered.exitSide,
    blockId: remembered.blockId !== null && blockIds.includes(remembered.blockId) ? remembered.blockId : (blockIds[0] ?? null),
    targetSide: remembered.targetSide,
  };
}
