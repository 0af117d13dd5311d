// Writes the three built-in locomotive models as glTF binary files: each one node with one mesh
// of one primitive, one material, and the three painted JPEG textures.
import { Document, NodeIO } from '@gltf-transform/core';
import type { BufferGeometry } from 'three';

import { MODEL_FILES } from '../../view/vehicles/modelFiles.ts';
import { modelBodies } from './bodies.ts';
import { paintTextures, PALETTES } from './paint.ts';

export interface ModelFile {
  /** Its path under the page's root, without the leading slash. */
  fileName: string;
  bytes: Uint8Array;
}

function addBody(document: Document, id: keyof typeof PALETTES, geometry: BufferGeometry, seed: number): void {
  const buffer = document.getRoot().listBuffers()[0] ?? document.createBuffer();
  const accessor = (name: string, type: 'VEC2' | 'VEC3', array: Float32Array) =>
    document.createAccessor(name).setType(type).setArray(array).setBuffer(buffer);
  const index = geometry.getIndex();
  if (!index) throw new Error(`the ${id} model has no index`);
  const textures = paintTextures(PALETTES[id], seed);
  const texture = (name: string, image: Uint8Array) => document.createTexture(name).setImage(image).setMimeType('image/jpeg');
  const material = document
    .createMaterial(`${id}-paint`)
    .setBaseColorTexture(texture(`${id}-base-colour`, textures.baseColour))
    .setMetallicRoughnessTexture(texture(`${id}-roughness-metalness`, textures.roughnessMetalness))
    .setOcclusionTexture(texture(`${id}-occlusion`, textures.occlusion))
    .setMetallicFactor(1)
    .setRoughnessFactor(1);
  const primitive = document
    .createPrimitive()
    .setAttribute('POSITION', accessor('position', 'VEC3', new Float32Array(geometry.getAttribute('position').array)))
    .setAttribute('NORMAL', accessor('normal', 'VEC3', new Float32Array(geometry.getAttribute('normal').array)))
    .setAttribute('TEXCOORD_0', accessor('uv', 'VEC2', new Float32Array(geometry.getAttribute('uv').array)))
    .setIndices(document.createAccessor('index').setType('SCALAR').setArray(new Uint32Array(index.array)).setBuffer(buffer))
    .setMaterial(material);
  const mesh = document.createMesh(id).addPrimitive(primitive);
  const scene = document.getRoot().getDefaultScene() ?? document.createScene(id);
  document.getRoot().setDefaultScene(scene);
  scene.addChild(document.createNode(id).setMesh(mesh));
}

/** The three files, written in memory. */
export async function writeModels(): Promise<ModelFile[]> {
  const io = new NodeIO();
  const files: ModelFile[] = [];
  for (const [seed, body] of modelBodies().entries()) {
    const document = new Document();
    document.createBuffer();
    addBody(document, body.id, body.geometry, seed + 1);
    body.geometry.dispose();
    files.push({ fileName: MODEL_FILES[body.id].slice(1), bytes: await io.writeBinary(document) });
  }
  return files;
}
