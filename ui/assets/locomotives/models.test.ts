import { NodeIO } from '@gltf-transform/core';
import { describe, expect, it } from 'vitest';
import { Vector3 } from 'three';

import { modelBodies } from './bodies';
import { writeModels } from './writeModels';

describe('built-in locomotive model files', () => {
  // Authored y up: length along x, height along y, width along z.
  it.each([
    ['BB67000', [17.09, 4.14, 2.94]],
    ['EAD-X', [21.2, 3.74, 2.85]],
    ['141-R', [24.13, 4.28, 3.1]],
  ] as const)('authors the %s at its real size', (id, [length, height, width]) => {
    const body = modelBodies().find((b) => b.id === id);
    body?.geometry.computeBoundingBox();
    const size = body?.geometry.boundingBox?.getSize(new Vector3());
    expect(size?.x).toBeCloseTo(length, 2);
    expect(size?.y).toBeCloseTo(height, 2);
    expect(size?.z).toBeCloseTo(width, 2);
  });

  it('writes each as one mesh of one material with three JPEG textures, a few hundred KB', async () => {
    const files = await writeModels();
    expect(files.map((f) => f.fileName)).toEqual(['assets/BB67000-35PAqRgq.glb', 'assets/EAD-X-BPvlFnSO.glb', 'assets/141-R-DObyo9lD.glb']);
    for (const file of files) {
      expect(file.bytes.length).toBeLessThan(600_000);
      const document = await new NodeIO().readBinary(file.bytes);
      const root = document.getRoot();
      expect(root.listMeshes()).toHaveLength(1);
      expect(root.listMeshes()[0]?.listPrimitives()).toHaveLength(1);
      expect(root.listMaterials()).toHaveLength(1);
      const material = root.listMaterials()[0];
      expect([material?.getBaseColorTexture(), material?.getMetallicRoughnessTexture(), material?.getOcclusionTexture()].map((t) => t?.getMimeType())).toEqual([
        'image/jpeg',
        'image/jpeg',
        'image/jpeg',
      ]);
      expect(root.listTextures()).toHaveLength(3);
    }
  });
});
