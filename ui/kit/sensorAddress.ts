// The hardware addresses a sensor can have, their number ranges and the last numbers entered.
import { readInteger, writeText } from '../state/storage';

export type SensorAddressType = 'Wio' | 'RBus' | 'S88' | 'RS';

export interface AddressMember {
  name: string;
  labelKey: string;
  min: number;
  max: number;
  storageKey: string;
  errorKey: string;
}

export interface AddressKind {
  type: SensorAddressType;
  labelKey: string;
  hintKey?: string;
  members: [AddressMember, AddressMember];
}

const member = (name: string, labelKey: string, min: number, max: number, storageKey: string, errorKey: string) => ({
  name,
  labelKey,
  min,
  max,
  storageKey,
  errorKey: `sensor.range_error.${errorKey}`,
});

export const SENSOR_ADDRESS_KINDS: readonly AddressKind[] = [
  {
    type: 'Wio',
    labelKey: 'sensor.wio',
    members: [
      member('node', 'sensor.node', 0, 255, 'last_wio_node', 'wio_node'),
      member('pin', 'sensor.pin', 0, 255, 'last_wio_pin', 'wio_pin'),
    ],
  },
  {
    type: 'RBus',
    labelKey: 'sensor.rbus',
    hintKey: 'sensor.rbus_hint',
    members: [
      member('address', 'sensor.module', 1, 20, 'last_rbus_address', 'rbus_module'),
      member('input', 'sensor.input', 1, 8, 'last_rbus_input', 'rbus_input'),
    ],
  },
  {
    type: 'S88',
    labelKey: 'sensor.s88',
    members: [
      member('module', 'sensor.module', 1, 32, 'last_s88_module', 's88_module'),
      member('port', 'sensor.port', 1, 16, 'last_s88_port', 's88_port'),
    ],
  },
  {
    type: 'RS',
    labelKey: 'sensor.rs',
    hintKey: 'sensor.rs_hint',
    members: [
      member('module', 'sensor.module', 1, 128, 'last_rs_module', 'rs_module'),
      member('input', 'sensor.input', 1, 8, 'last_rs_input', 'rs_input'),
    ],
  },
];

export type SensorAddress = { type: SensorAddressType } & Record<string, number | string>;

export function addressKind(type: unknown): AddressKind | undefined {
  return SENSOR_ADDRESS_KINDS.find((k) => k.type === type);
}

function lastEntered(m: AddressMember): number {
  const stored = readInteger(m.storageKey);
  if (stored === null) return m.min;
  return Math.min(m.max, Math.max(m.min, stored));
}

/** A new address of the type, numbered with the last values entered for it. */
export function freshAddress(type: SensorAddressType): SensorAddress | null {
  const kind = addressKind(type);
  if (!kind) return null;
  const address: SensorAddress = { type };
  for (const m of kind.members) address[m.name] = lastEntered(m);
  return address;
}

export function rememberEntered(m: AddressMember, value: number): void {
  writeText(m.storageKey, String(value));
}

export function memberInvalid(m: AddressMember, value: unknown): boolean {
  return typeof value !== 'number' || !Number.isInteger(value) || value < m.min || value > m.max;
}

/** The address a new sensor starts with: the kind of the newest sensor, or none. */
export function defaultSensorAddress(sensors: Record<string, { id: number; address?: { type?: unknown } }>): SensorAddress | null {
  let newest: { id: number; address?: { type?: unknown } } | undefined;
  for (const sensor of Object.values(sensors)) if (!newest || sensor.id > newest.id) newest = sensor;
  const kind = addressKind(newest?.address?.type);
  return kind ? freshAddress(kind.type) : null;
}
