import { describe, expect, it } from 'vitest';

import { initialMirror, type ProjectMirror } from './mirror';
import { fieldsSelector } from './nameTables';

const withTrains = (entities: Record<string, unknown>): ProjectMirror => ({ ...initialMirror(), trains: { entities: entities as never } });

describe('a table of a few fields', () => {
  const names = fieldsSelector<{ name?: string }>((m) => m.trains.entities, ['name']);

  it('picks the fields and stays the same object while they do', () => {
    const first = names(withTrains({ 1: { id: 1, name: 'Express', speed: 0 }, 2: { id: 2, speed: 0 } }));
    expect(first).toEqual({ 1: { name: 'Express' }, 2: {} });
    const faster = names(withTrains({ 1: { id: 1, name: 'Express', speed: 80 }, 2: { id: 2, speed: 10 } }));
    expect(faster).toBe(first);
    const renamed = names(withTrains({ 1: { id: 1, name: 'Local', speed: 80 }, 2: { id: 2, speed: 10 } }));
    expect(renamed).toEqual({ 1: { name: 'Local' }, 2: {} });
    expect(renamed['2']).toBe(first['2']);
  });
});
