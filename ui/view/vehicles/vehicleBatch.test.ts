import { describe, expect, it, vi } from 'vitest';
import { Euler, InstancedMesh, Raycaster, Vector3, type BufferAttribute, type Intersection } from 'three';

import { drawnVehicle } from './drawnVehicles';
import { VehicleBatch } from './vehicleBatch';
import type { VehicleLook } from './vehicleParts';
import type { VehiclePose } from './vehiclePoses';
import { builtinShapes } from './vehicleShapes';

const STILL: VehicleLook = { ghost: false, faded: false, selected: false, hovered: false, running: false };

function pose(id: number, x: number, kind: VehiclePose['kind'] = 'locomotive'): VehiclePose {
  return {
    key: `${kind}-${id}`,
    kind,
    id,
    trainId: null,
    position: new Vector3(x, 0, 0),
    rotation: new Euler(),
    status: 'Stopped',
    scale: 'HO',
    lengthMm: 200,
    representation: { type: 'Default', color: '#ff0000' },
    faded: false,
  };
}

function batch(): VehicleBatch {
  const made = new VehicleBatch('test');
  for (const [key, shape] of builtinShapes()) made.setShape(key, shape);
  return made;
}

const drawnMeshes = (b: VehicleBatch) => b.group.children.filter((c): c is InstancedMesh => c instanceof InstancedMesh && c.visible);

describe('vehicle batch', () => {
  it('draws any number of vehicles with the same few meshes', () => {
    const few = batch();
    few.draw([pose(1, 0), pose(2, 5, 'wagon')].map((p) => drawnVehicle(p, STILL)));
    const many = batch();
    many.draw(Array.from({ length: 300 }, (_, i) => drawnVehicle(pose(i, i * 5, i % 2 ? 'wagon' : 'locomotive'), STILL)));
    expect(drawnMeshes(many).length).toBe(drawnMeshes(few).length);
    expect(drawnMeshes(many).length).toBeLessThanOrEqual(6);
  });

  it('puts translucent looks apart from solid ones', () => {
    const b = batch();
    b.draw([drawnVehicle(pose(1, 0), STILL), drawnVehicle(pose(2, 5), { ...STILL, faded: true })]);
    const clear = drawnMeshes(b).filter((m) => m.name.endsWith('-clear'));
    expect(clear.length).toBeGreaterThan(0);
    for (const mesh of clear) expect((mesh.material as { transparent: boolean }).transparent).toBe(true);
  });

  it('moves a vehicle by its matrices only, and lays out again when its look changes', () => {
    const b = batch();
    const parts = vi.fn();
    const at = (x: number, look: VehicleLook) => {
      const v = drawnVehicle(pose(1, x), look);
      return { ...v, parts: () => (parts(), v.parts()) };
    };
    b.draw([at(0, STILL)]);
    const body = drawnMeshes(b).find((m) => m.name.endsWith('locomotiveBody')) as InstancedMesh;
    const colour = body.geometry.getAttribute('lookColor') as BufferAttribute;
    const [colourVersion, matrixVersion] = [colour.version, body.instanceMatrix.version];
    b.draw([at(3, STILL)]);
    expect(parts).toHaveBeenCalledTimes(1);
    expect(colour.version).toBe(colourVersion);
    expect(body.instanceMatrix.version).toBeGreaterThan(matrixVersion);
    b.draw([at(3, { ...STILL, selected: true })]);
    expect(parts).toHaveBeenCalledTimes(2);
    expect(colour.version).toBeGreaterThan(colourVersion);
  });

  it('names the vehicle under the pointer, and lets a ghost be passed through', () => {
    const b = batch();
    b.draw([drawnVehicle(pose(1, 0), STILL), drawnVehicle(pose(2, 3), { ...STILL, ghost: true })]);
    const hitsAt = (x: number) => {
      const hits: Intersection[] = [];
      b.pick.raycast(new Raycaster(new Vector3(x, 0, 5), new Vector3(0, 0, -1)), hits);
      return hits.map((h) => b.vehicleAt(h.instanceId)?.name);
    };
    expect(hitsAt(0)).toEqual(['locomotive-locomotive-1']);
    expect(hitsAt(3)).toEqual([]);
    expect(hitsAt(1.5)).toEqual([]);
  });
});
