// The track catalogue as the page keeps it: loaded once when the application mounts, one call
// after another, and written into the mirror as three tables.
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

export async function loadCatalogue(invoke: Invoke = bridgeInvoke): Promise<CatalogueTables> {
  const tables: CatalogueTables = { definitions: {}, paths: {}, ports: {} };
  const ids = (await invoke<number[] | null>('get_track_definitions', {})) ?? [];
  const fetchedPaths = new Set<number>();
  const fetchedPorts = new Set<number>();
  for (const id of ids) {
    const definition = await invoke<TrackDefinition | null>('get_track_definition', { id });
    if (!definition) continue;
    tables.definitions[String(id)] = definition;
    for (const pathId of definition.paths ?? []) {
      if (fetchedPaths.has(pathId)) continue;
      fetchedPaths.add(pathId);
      const path = await invoke('get_path', { id: pathId });
      if (path !== null && path !== undefined) tables.paths[`${id}_${pathId}`] = path;
    }
    for (const portId of definition.ports ?? []) {
      if (fetchedPorts.has(portId)) continue;
      fetchedPorts.add(portId);
      const port = await invoke('get_port', { id: portId });
      if (port !== null && port !== undefined) tables.ports[String(portId)] = port;
    }
  }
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
