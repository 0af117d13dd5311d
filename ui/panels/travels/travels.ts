// The travels panel's rules: names of trains and blocks, the notice of a queued request and of
// a travel ended on a fault, the route steps of an active travel, the actions each card offers, and the times shown.
import type { Translate } from '../../state/errors';
import { resolveMessageParams } from '../../state/errors';

export interface TravelRequest {
  id: number;
  locomotive_id: number;
  exit_side?: string | null;
  target_block_id: number;
  target_side?: string | null;
  submitted_at?: string | null;
  status?: { key: string; params?: Record<string, string> } | null;
}

export interface Travel {
  id: number;
  from: { block_id: number; side?: string | null };
  to: { block_id: number; side?: string | null };
  routes?: number[];
  current_route_index?: number;
  original_request?: TravelRequest | null;
  start_time?: string | null;
  end_time?: string | null;
  paused?: boolean;
}

export interface Named {
  name?: string;
}

export interface BlockInfo extends Named {
  id: number;
  reserved_by?: number | null;
}

export function sideText(side: string | null | undefined, t: Translate): string {
  if (side === 'Start') return t('travel.start', {});
  if (side === 'End') return t('travel.end', {});
  return t('travel.any', {});
}

/** A train by its name, else the locomotive of that id, else its number. */
export function trainName(id: number, trains: Record<string, Named>, locomotives: Record<string, Named>, t: Translate): string {
  return trains[String(id)]?.name || locomotives[String(id)]?.name || t('locomotive.default_name', { id });
}

export function blockName(id: number | null | undefined, blocks: Record<string, Named>): string {
  if (id === null || id === undefined) return '';
  return blocks[String(id)]?.name || `#${id}`;
}

/** What a queued card says under its lines. */
export function queuedNotice(
  request: TravelRequest,
  active: Record<string, Travel>,
  blocks: Record<string, BlockInfo>,
  t: Translate,
): string {
  const travelling = active[String(request.locomotive_id)];
  if (request.status?.key === 'travel.status.queued' && travelling) {
    return t('travel.error.already_travelling_to', { target_block: blockName(travelling.to.block_id, blocks) });
  }
  if (!Object.values(blocks).some((b) => b.reserved_by === request.locomotive_id)) return t('travel.error.loco_not_in_block', {});
  if (!request.status) return '';
  return t(request.status.key, resolveMessageParams(request.status.params, t) ?? {});
}

/** What a finished card says of a travel that ended on a fault (its train left its route); else nothing. */
export function finishedNotice(travel: Travel, t: Translate): string {
  const status = travel.original_request?.status;
  if (status?.key !== 'travel.error.train_off_route') return '';
  return t(status.key, resolveMessageParams(status.params, t) ?? {});
}

/** The steps of an active travel that the route table knows, each with its place in the travel. */
export function routeLines<R>(travel: Travel, routes: Record<string, R>): { index: number; route: R; current: boolean }[] {
  const out: { index: number; route: R; current: boolean }[] = [];
  (travel.routes ?? []).forEach((id, index) => {
    const route = routes[String(id)];
    if (route) out.push({ index, route, current: index === (travel.current_route_index ?? 0) });
  });
  return out;
}

export type CardKind = 'queued' | 'active' | 'finished';

export interface CardActions {
  cancel: boolean;
  pause: boolean;
  resume: boolean;
  /** Resume is shown but cannot be pressed outside Auto. */
  resumeEnabled: boolean;
  resubmit: boolean;
  remove: boolean;
}

export function cardActions(kind: CardKind, paused: boolean, autoMode: boolean): CardActions {
  return {
    cancel: kind !== 'finished',
    pause: kind === 'active' && !paused,
    resume: kind === 'active' && paused,
    resumeEnabled: kind === 'active' && paused && autoMode,
    resubmit: kind === 'finished' && autoMode,
    remove: kind === 'finished',
  };
}

const two = (n: number) => String(n).padStart(2, '0');

/** A time of today as hh:mm:ss, of another day with dd/mm/yyyy first; null when unreadable. */
export function formatTime(text: string | null | undefined, now: Date, language: string): string | null {
  if (!text) return null;
  const time = new Date(text);
  if (Number.isNaN(time.getTime())) return null;
  let clock: string;
  try {
    clock = time.toLocaleTimeString(language, { hour: '2-digit', minute: '2-digit', second: '2-digit' });
  } catch {
    clock = `${two(time.getHours())}:${two(time.getMinutes())}:${two(time.getSeconds())}`;
  }
  const sameDay = time.getFullYear() === now.getFullYear() && time.getMonth() === now.getMonth() && time.getDate() === now.getDate();
  if (sameDay) return clock;
  return `${two(time.getDate())}/${two(time.getMonth() + 1)}/${time.getFullYear()} ${clock}`;
}
