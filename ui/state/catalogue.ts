// The track catalogue as the page keeps it: loaded once when the application mounts, in one
// call, and written into the mirror as three tables.
import { invoke as bridgeInvoke } from './bridge';
import { applyUpdates } from './mirror';
import type { Invoke } from './refetch';

export interface TrackDefinition {
  id: number;
  ports?: number[];
  paths?: number[];
  [member: string]: unknown;
}

export interface CatalogueTables {
  /** Decimal definition id -> definition. */
  definitions: Record<string, TrackDefinition>;
  /** Definition id, "_" and path id -> path. */
  paths: Record<string, unknown>;
  /** Decimal port id -> port. */
  ports: Record<string, unknown>;
}

interface CatalogueReply {
  definitions?: TrackDefinition[] | null;
  paths?: ({ id: number } & Record<string, unknown>)[] | null;
  ports?: ({ id: number } & Record<string, unknown>)[] | null;
}

/** The mirror's three tables from the catalogue's records: a path is found under each of its definitions. */
export function catalogueTables(reply: CatalogueReply | null): CatalogueTables {
  const tables: CatalogueTables = { definitions: {}, paths: {}, ports: {} };
  const paths = new Map((reply?.paths ?? []).map((path) => [path.id, path]));
  for (const port of reply?.ports ?? []) tables.ports[String(port.id)] = port;
  for (const definition of reply?.definitions ?? []) {
    tables.definitions[String(definition.id)] = definition;
    for (const pathId of definition.paths ?? []) {
      const path = paths.get(pathId);
      if (path) tables.paths[`${definition.id}_${pathId}`] = path;
    }
  }
  return tables;
}

export async function loadCatalogue(invoke: Invoke = bridgeInvoke): Promise<CatalogueTables> {
  const tables = catalogueTables(await invoke<CatalogueReply | null>('get_track_catalogue', {}));
  applyUpdates([
    { path: 'infra.definitions', value: tables.definitions },
    { path: 'infra.paths', value: tables.paths },
    { path: 'infra.ports', value: tables.ports },
  ]);
  return tables;
}

let loaded: Promise<CatalogueTables> | undefined;

/** The catalogue, loaded on the first call of the page's life. */
export function loadCatalogueOnce(invoke: Invoke = bridgeInvoke): Promise<CatalogueTables> {
  loaded ??= loadCatalogue(invoke);
  return loaded;
}

/** Lets the next call load the catalogue again (tests). */
export function forgetCatalogue(): void {
  loaded = undefined;
}
