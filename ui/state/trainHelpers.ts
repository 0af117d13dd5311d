// Trains and locomotives as the lists, inspectors and the layout view read them.
import type { Translate } from './errors';
import { formatLengthWithUnit, type LengthUnit } from './units';

export interface LocomotiveVehicle {
  type: 'Locomotive';
  id: number;
  reversed?: boolean;
}

export interface WagonVehicle {
  type: 'Wagon';
  length_mm?: number;
  [member: string]: unknown;
}

export type Vehicle = LocomotiveVehicle | WagonVehicle;

export interface TrainLike {
  id: number;
  composition?: Vehicle[];
  length_mm?: number;
  overhangs_block?: boolean;
  status?: unknown;
}

export interface LocomotiveLike {
  id: number;
  name?: string;
  address?: number;
  target_speed?: number;
  decoder_reversed?: boolean;
  speed_steps?: number;
  max_speed?: number;
  calibration_table?: unknown;
}

type Table<T> = Record<string, T>;

export const locomotivesOf = (train: TrainLike) =>
  (train.composition ?? []).filter((v): v is LocomotiveVehicle => v.type === 'Locomotive');

export function leadLocomotiveId(train: TrainLike): number | null {
  return locomotivesOf(train)[0]?.id ?? null;
}

export function trainOfLocomotive<T extends TrainLike>(trains: Table<T> | T[], locomotiveId: number): T | null {
  const list = Array.isArray(trains) ? trains : Object.values(trains);
  return list.find((train) => locomotivesOf(train).some((v) => v.id === locomotiveId)) ?? null;
}

export function runningTrainIds(trains: Table<TrainLike> | TrainLike[], locomotives: Table<LocomotiveLike>): number[] {
  const list = Array.isArray(trains) ? trains : Object.values(trains);
  return list
    .filter((train) => locomotivesOf(train).some((v) => (locomotives[String(v.id)]?.target_speed ?? 0) !== 0))
    .map((train) => train.id);
}

/** A status is a bare name ("Running") or an object keyed by its name ({"Derailed": reason}). */
function statusName(status: unknown): unknown {
  return typeof status === 'object' && status !== null ? Object.keys(status)[0] : status;
}

export function overhangWarning(train: TrainLike): boolean {
  return train.overhangs_block === true && statusName(train.status) !== 'Running';
}


export function trainSummary(
  train: TrainLike,
  t: Translate,
  locomotives: Table<LocomotiveLike> | null,
  unit: LengthUnit,
  language: string,
): string {
  const parts: string[] = [];
  const locos = locomotivesOf(train);
  if (locomotives) {
    parts.push(locos.map((v) => locomotives[String(v.id)]?.name ?? `#${v.id}`).join(' + '));
  } else if (locos.length > 1) {
    parts.push(t('train.summary_locos', { count: locos.length }));
  }
  const wagons = (train.composition ?? []).filter((v) => v.type === 'Wagon').length;
  parts.push(
    t('train.composition.summary', { count: wagons, length: formatLengthWithUnit(train.length_mm ?? 0, unit, language) }),
  );
  return parts.join(' · ');
}

export interface AddressConflict {
  address: number;
  locomotives: LocomotiveLike[];
  directionConflict: boolean;
  speedConflict: boolean;
}

/** Locomotives of one composition that answer to the same DCC address, and what then clashes. */
export function addressConflicts(composition: Vehicle[], locomotives: Table<LocomotiveLike>): AddressConflict[] {
  const groups = new Map<number, { vehicle: LocomotiveVehicle; locomotive: LocomotiveLike }[]>();
  for (const vehicle of composition) {
    if (vehicle.type !== 'Locomotive') continue;
    const locomotive = locomotives[String(vehicle.id)];
    if (!locomotive || locomotive.address === undefined) continue;
    const group = groups.get(locomotive.address) ?? [];
    group.push({ vehicle, locomotive });
    groups.set(locomotive.address, group);
  }
  const conflicts: AddressConflict[] = [];
  for (const [address, members] of groups) {
    if (members.length < 2) continue;
    const directions = new Set(members.map((m) => (m.vehicle.reversed === true) !== (m.locomotive.decoder_reversed === true)));
    const driving = new Set(
      members.map((m) => JSON.stringify([m.locomotive.speed_steps, m.locomotive.max_speed, m.locomotive.calibration_table])),
    );
    conflicts.push({
      address,
      locomotives: members.map((m) => m.locomotive),
      directionConflict: directions.size > 1,
      speedConflict: driving.size > 1,
    });
  }
  return conflicts;
}
