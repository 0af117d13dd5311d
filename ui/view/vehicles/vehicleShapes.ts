// The shapes every vehicle set shares: one geometry each, made once for the page. A set makes
// its own materials (a look material per shape), so that it can be disposed on its own.
import { BoxGeometry, CylinderGeometry, MeshStandardMaterial, SphereGeometry, type BufferGeometry } from 'three';
import { RoundedBoxGeometry } from 'three/examples/jsm/geometries/RoundedBoxGeometry.js';

import { lookMaterial } from './lookMaterial';
import { ROUNDED, type ShapeKey } from './vehicleParts';

let geometries: Record<string, BufferGeometry> | null = null;

function rounded({ length, width, height, radius }: { length: number; width: number; height: number; radius: number }): BufferGeometry {
  return new RoundedBoxGeometry(length, width, height, 2, radius);
}

function builtinGeometries(): Record<string, BufferGeometry> {
  geometries ??= {
    box: new BoxGeometry(1, 1, 1),
    wheel: new CylinderGeometry(0.035, 0.035, 0.015, 16),
    lamp: new SphereGeometry(0.02, 12, 8),
    locomotiveBody: rounded(ROUNDED.locomotiveBody),
    cabin: rounded(ROUNDED.cabin),
    wagonBody: rounded(ROUNDED.wagonBody),
  };
  return geometries;
}

const FINISH: Record<string, { roughness: number; metalness: number }> = {
  wheel: { roughness: 0.4, metalness: 0.7 },
  lamp: { roughness: 0.3, metalness: 0 },
};

/** The built-in shapes with fresh materials. */
export function builtinShapes(): [ShapeKey, { geometry: BufferGeometry; material: MeshStandardMaterial }][] {
  return Object.entries(builtinGeometries()).map(([key, geometry]) => [
    key as ShapeKey,
    { geometry, material: lookMaterial(new MeshStandardMaterial({ color: '#ffffff', ...(FINISH[key] ?? { roughness: 0.6, metalness: 0.1 }) }), key) },
  ]);
}
