// The built-in models' files once loaded: each file's one mesh with its node's placement baked
// in, and its bounding box as authored. A file is loaded once for the page; each vehicle set
// that draws it takes its own copy of the material, brightened by the model's factor.
import type { Box3, BufferGeometry, Material, Mesh, MeshStandardMaterial, Object3D } from 'three';

import { builtinModel } from './vehicleLook';
import { lookMaterial } from './lookMaterial';

export interface LoadedModel {
  geometry: BufferGeometry;
  material: MeshStandardMaterial;
  box: Box3;
}

const loaded = new Map<string, LoadedModel>();

function firstMesh(root: Object3D): Mesh | null {
  let found: Mesh | null = null;
  root.traverse((object) => {
    if (!found && (object as Mesh).isMesh) found = object as Mesh;
  });
  return found;
}

/** Takes a loaded file's scene for a model id; the first time only. */
export function modelLoaded(id: string, scene: Object3D): LoadedModel | null {
  const held = loaded.get(id);
  if (held) return held;
  scene.updateMatrixWorld(true);
  const mesh = firstMesh(scene);
  if (!mesh) return null;
  const geometry = mesh.geometry.clone().applyMatrix4(mesh.matrixWorld);
  geometry.computeBoundingBox();
  const material = (Array.isArray(mesh.material) ? mesh.material[0] : mesh.material) as Material;
  const model = { geometry, material: material as MeshStandardMaterial, box: geometry.boundingBox as Box3 };
  loaded.set(id, model);
  return model;
}

export function loadedModel(id: string): LoadedModel | undefined {
  return loaded.get(id);
}

/** A set's own copy of the model's material: its colours times the model's brightness. */
export function modelMaterial(id: string, model: LoadedModel): MeshStandardMaterial {
  const material = model.material.clone();
  const brightness = builtinModel(id).brightness;
  if (brightness !== 1) material.color.multiplyScalar(brightness);
  material.emissive.setRGB(0, 0, 0);
  return lookMaterial(material, `model-${id}`);
}
