import { describe, expect, it } from 'vitest';

import { limitNoteKey, reserverName, textCollator } from './lists';

describe('sidebar lists', () => {
  it('sorts names in a language the engine does not know without failing', () => {
    expect(['b', 'a', 'C'].sort(textCollator('C').compare)).toEqual(['a', 'b', 'C']);
    expect(['é', 'e', 'f'].sort(textCollator('fr').compare)).toEqual(['e', 'é', 'f']);
  });

  it('names who reserved a block: the train, else the locomotive, else its number', () => {
    const trains = { 3: { name: 'Express' } };
    const locomotives = { 5: { name: 'BR 218' }, 6: {} };
    expect(reserverName(3, trains, locomotives)).toBe('Express');
    expect(reserverName(5, trains, locomotives)).toBe('BR 218');
    expect(reserverName(6, trains, locomotives)).toBe('Loco #6');
    expect(reserverName(9, trains, locomotives)).toBe('Loco #9');
    expect(reserverName(null, trains, locomotives)).toBeNull();
  });

  it('names the limit note by the source and where the train is', () => {
    expect(limitNoteKey({ type: 'Limit', source: { type: 'DivergingTrack', id: 2 }, ahead: true })).toBe('train.auto_speed.explain_limit_divergingtrack_ahead');
    expect(limitNoteKey({ type: 'Limit', source: { type: 'Block', id: 2 }, ahead: false })).toBe('train.auto_speed.explain_limit_block_under');
  });
});
