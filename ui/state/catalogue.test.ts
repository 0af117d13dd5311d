import { describe, expect, it } from 'vitest';

import { catalogueTables } from './catalogue';

describe('the catalogue tables from the one reply', () => {
  it('keys paths by definition and path, under every definition that has them', () => {
    const tables = catalogueTables({
      definitions: [
        { id: 1, ports: [11, 12], paths: [5] },
        { id: 2, ports: [21, 22], paths: [5, 6] },
      ],
      paths: [
        { id: 5, from_port: 11, to_port: 12 },
        { id: 6, from_port: 21, to_port: 22 },
      ],
      ports: [{ id: 11 }, { id: 12 }, { id: 21 }, { id: 22 }],
    });
    expect(Object.keys(tables.definitions)).toEqual(['1', '2']);
    expect(Object.keys(tables.paths).sort()).toEqual(['1_5', '2_5', '2_6']);
    expect(Object.keys(tables.ports)).toEqual(['11', '12', '21', '22']);
  });

  it.each([
    ['no reply', null],
    ['empty lists', { definitions: [], paths: [], ports: [] }],
    ['null lists', { definitions: null, paths: null, ports: null }],
  ])('gives empty tables for %s', (_case, reply) => {
    expect(catalogueTables(reply)).toEqual({ definitions: {}, paths: {}, ports: {} });
  });

  it('leaves out a path that the reply lacks', () => {
    const tables = catalogueTables({ definitions: [{ id: 1, paths: [5, 9] }], paths: [{ id: 5 }], ports: [] });
    expect(Object.keys(tables.paths)).toEqual(['1_5']);
  });
});
