// A set of vehicles drawn by one batch: the built-in shapes, the file models its vehicles use
// (each loaded once for the page, shown once loaded, nothing before), and the pointer's box.
import { useGLTF } from '@react-three/drei';
import { useThree, type ThreeEvent } from '@react-three/fiber';
import { Suspense, useEffect, useLayoutEffect, useMemo, useState } from 'react';

import { fileModelOf } from './drawnVehicles';
import { modelLoaded, modelMaterial } from './fileModels';
import { MODEL_FILES, type BuiltinModelId } from './modelFiles';
import { VehicleBatch, type DrawnVehicle } from './vehicleBatch';
import { builtinShapes } from './vehicleShapes';
import type { VehiclePose } from './vehiclePoses';

export interface PickHandlers {
  onClick?: (vehicle: DrawnVehicle, event: ThreeEvent<MouseEvent>) => void;
  onHover?: (vehicle: DrawnVehicle, on: boolean, event: ThreeEvent<PointerEvent>) => void;
}

/** A batch for the life of the component, with the built-in shapes. */
export function useVehicleBatch(name: string): VehicleBatch {
  const batch = useMemo(() => {
    const made = new VehicleBatch(name);
    for (const [key, shape] of builtinShapes()) made.setShape(key, shape);
    return made;
  }, [name]);
  useEffect(() => () => batch.dispose(), [batch]);
  return batch;
}

/** The file models among some poses. */
export function modelsOf(poses: Pick<VehiclePose, 'kind' | 'representation'>[]): BuiltinModelId[] {
  const ids = new Set<BuiltinModelId>();
  for (const pose of poses) {
    const id = fileModelOf(pose);
    if (id) ids.add(id as BuiltinModelId);
  }
  return [...ids].sort();
}

function FileModel({ id, batch, onLoaded }: { id: BuiltinModelId; batch: VehicleBatch; onLoaded: () => void }) {
  const gltf = useGLTF(MODEL_FILES[id], false, false);
  useLayoutEffect(() => {
    const model = modelLoaded(id, gltf.scene);
    if (!model || batch.hasShape(`model:${id}`)) return;
    batch.setShape(`model:${id}`, { geometry: model.geometry, material: modelMaterial(id, model), drawnName: `model-${id}` });
    onLoaded();
  }, [id, gltf, batch, onLoaded]);
  return null;
}

/** The batch's objects in the scene; `onLoaded` asks the owner to draw again once a file model can show. */
export function BatchObjects({ batch, models, onLoaded, handlers }: { batch: VehicleBatch; models: BuiltinModelId[]; onLoaded: () => void; handlers?: PickHandlers }) {
  const events = handlers
    ? {
        onClick: (event: ThreeEvent<MouseEvent>) => {
          const vehicle = batch.vehicleAt(event.instanceId);
          if (vehicle) handlers.onClick?.(vehicle, event);
        },
        onPointerOver: (event: ThreeEvent<PointerEvent>) => {
          const vehicle = batch.vehicleAt(event.instanceId);
          if (vehicle) handlers.onHover?.(vehicle, true, event);
        },
        onPointerOut: (event: ThreeEvent<PointerEvent>) => {
          const vehicle = batch.vehicleAt(event.instanceId);
          if (vehicle) handlers.onHover?.(vehicle, false, event);
        },
      }
    : {};
  return (
    <>
      <primitive object={batch.group} />
      <primitive object={batch.pick} {...events} />
      {models.map((id) => (
        <Suspense key={id} fallback={null}>
          <FileModel id={id} batch={batch} onLoaded={onLoaded} />
        </Suspense>
      ))}
    </>
  );
}

/** A few vehicles drawn as React gives them: ghosts and previews. */
export function VehicleSet({ name, vehicles, poses, handlers }: { name: string; vehicles: DrawnVehicle[]; poses: VehiclePose[]; handlers?: PickHandlers }) {
  const batch = useVehicleBatch(name);
  const invalidate = useThree((s) => s.invalidate);
  const [loads, setLoads] = useState(0);
  const onLoaded = useMemo(() => () => setLoads((n) => n + 1), []);
  useLayoutEffect(() => {
    batch.draw(vehicles);
    invalidate();
  }, [batch, vehicles, loads, invalidate]);
  const models = modelsOf(poses);
  return <BatchObjects batch={batch} models={models} onLoaded={onLoaded} {...(handlers ? { handlers } : {})} />;
}
