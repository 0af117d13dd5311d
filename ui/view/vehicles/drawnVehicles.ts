// A posed vehicle with its look, as a vehicle set draws it: its name in the scene, the key of
// its parts (the same while it only moves), and its parts, built when the set first needs them.
import { fileModelPart, proceduralLocomotiveParts, wagonParts, type VehicleLook, type VehiclePart } from './vehicleParts';
import { loadedModel } from './fileModels';
import { modelPlacement } from './modelPlacement';
import { builtinModel, DEFAULT_LOCOMOTIVE_COLOUR } from './vehicleLook';
import type { DrawnVehicle } from './vehicleBatch';
import type { VehiclePose } from './vehiclePoses';

export function vehicleParts(pose: Pick<VehiclePose, 'kind' | 'representation' | 'lengthMm' | 'scale'>, look: VehicleLook): VehiclePart[] {
  if (pose.kind === 'wagon') return wagonParts(pose.representation, pose.lengthMm, pose.scale, look);
  if (pose.representation.type === 'Glb') {
    const id = builtinModel(pose.representation.model).id;
    const model = loadedModel(id);
    // Nothing is drawn of a model before its file is loaded.
    return model ? [fileModelPart(id, look, modelPlacement(model.box, id, pose.scale))] : [];
  }
  return proceduralLocomotiveParts(pose.representation.color ?? DEFAULT_LOCOMOTIVE_COLOUR, pose.lengthMm, pose.scale, look);
}

/** The file model a pose is drawn with, if any. */
export function fileModelOf(pose: Pick<VehiclePose, 'kind' | 'representation'>): string | null {
  return pose.kind === 'locomotive' && pose.representation.type === 'Glb' ? builtinModel(pose.representation.model).id : null;
}

export function drawnVehicle(pose: VehiclePose, look: VehicleLook): DrawnVehicle {
  const modelKey = fileModelOf(pose);
  return {
    name: `${pose.kind}-${look.ghost ? 'ghost-' : ''}${pose.key}`,
    position: pose.position,
    rotation: pose.rotation,
    partsKey: JSON.stringify([pose.kind, pose.representation, pose.lengthMm ?? null, pose.scale ?? null, look, modelKey && loadedModel(modelKey) ? 1 : 0]),
    parts: () => vehicleParts(pose, look),
    pickable: !look.ghost && !look.inert,
    target: { type: pose.kind === 'locomotive' ? 'locomotive' : 'train', id: pose.id },
    faded: look.faded,
    lamps: pose.kind === 'locomotive' && pose.representation.type !== 'Glb' && look.running ? { lengthMm: pose.lengthMm, scale: pose.scale, look } : null,
  };
}
