// Every tree drawn by shape, whatever their number: per crown shape (and the trunks) one
// instanced mesh of the trees seen up close, one of a coarser shape for those a few pixels tall,
// and one that only casts their shadows. Which tree goes where is worked out again when the
// camera moves, before the renderer draws, so a frame draws only the trees it sees.
import { useThree } from '@react-three/fiber';
import { useEffect, useMemo } from 'react';
import { InstancedBufferAttribute, InstancedMesh, Matrix4, MeshStandardMaterial, Quaternion, Vector2, Vector3, type BufferGeometry, type Camera, type Sphere, type WebGLRenderer } from 'three';

import { onSceneRender } from '../beforeRender';
import { SCENE_PER_MM } from '../scene';
import { partitionTrees, treeSet, viewOf, type TreeSet } from './treeLod';
import type { TreeInstance } from './trees';
import { crownParts, shadowCulled, type CrownPart } from './treeShapes';

const S = SCENE_PER_MM;
const TRUNK_COLOR = '#5b4030';

export function TreeBatch({ trees, opacity = 1 }: { trees: TreeInstance[]; opacity?: number }) {
  const parts = useMemo(crownParts, []);
  return (
    <group name="scenery-trees">
      {parts.map((part, i) => (
        <TreePart key={i} part={part} trees={trees} opacity={opacity} />
      ))}
    </group>
  );
}

/** The matrices (and crown colours) of the part's trees: each shape of unit height scaled by the tree's. */
function partInstances(part: CrownPart, trees: readonly TreeInstance[]): { matrices: Float32Array; colors: Float32Array | null } {
  const own = trees.filter((t) => part.variants.includes(t.variant));
  const matrices = new Float32Array(own.length * 16);
  const colors = part.color === 'crown' ? new Float32Array(own.length * 3) : null;
  const m = new Matrix4();
  const q = new Quaternion();
  const axis = new Vector3(0, 0, 1);
  const p = new Vector3();
  const s = new Vector3();
  own.forEach((t, i) => {
    const height = t.height * S;
    m.compose(p.set(t.x * S, t.y * S, t.z * S), q.setFromAxisAngle(axis, t.yaw), s.set(height, height, height)).toArray(matrices, i * 16);
    colors?.set([t.color.r, t.color.g, t.color.b], i * 3);
  });
  return { matrices, colors };
}

function instanced(geometry: BufferGeometry, material: MeshStandardMaterial, count: number, colored: boolean, name: string): InstancedMesh {
  const mesh = new InstancedMesh(geometry, material, Math.max(1, count));
  mesh.name = name;
  if (colored) mesh.instanceColor = new InstancedBufferAttribute(new Float32Array(Math.max(1, count) * 3), 3);
  mesh.raycast = () => {};
  return mesh;
}

interface PartMeshes {
  meshes: InstancedMesh[];
  update: (renderer: WebGLRenderer, camera: Camera) => void;
  dispose: () => void;
}

const size = new Vector2();

/** The part's three meshes over its trees, and the update that shares the trees out for a camera. */
function partMeshes(part: CrownPart, trees: readonly TreeInstance[], opacity: number): PartMeshes {
  const { matrices, colors } = partInstances(part, trees);
  if (!part.geometry.boundingSphere) part.geometry.computeBoundingSphere();
  const set: TreeSet = treeSet(matrices, colors, part.geometry.boundingSphere as Sphere);
  const material = new MeshStandardMaterial({ color: part.color === 'trunk' ? TRUNK_COLOR : '#ffffff', roughness: 0.9, flatShading: true, transparent: opacity < 1, opacity });
  const colored = colors !== null;
  const fine = instanced(part.geometry, material, set.count, colored, 'trees-fine');
  const coarse = part.coarse ? instanced(part.coarse, material, set.count, colored, 'trees-coarse') : null;
  // The shadows of every tree, seen or not, fall where the view may look: every tree casts one,
  // of its coarse shape, the shadow map's texels being coarser than the shape's faces.
  const shadow = instanced(part.coarse ?? part.geometry, material, set.count, false, 'trees-shadow');
  shadow.instanceMatrix.array.set(matrices);
  shadow.count = set.count;
  shadow.castShadow = true;
  shadow.computeBoundingSphere();
  shadowCulled(shadow);
  // Drawn into the shadow map only: in the view's own pass it draws no instance.
  shadow.onBeforeRender = () => {
    shadow.userData.count = shadow.count;
    shadow.count = 0;
  };
  shadow.onAfterRender = () => {
    shadow.count = shadow.userData.count as number;
  };
  for (const mesh of [fine, coarse]) {
    if (!mesh) continue;
    mesh.frustumCulled = false;
    mesh.count = 0;
  }
  let key: number[] = [];
  const update = (renderer: WebGLRenderer, camera: Camera) => {
    const height = renderer.getDrawingBufferSize(size).y;
    const view = viewOf(camera, height);
    const next = [...view.viewProjection.elements, height];
    if (next.every((v, i) => v === key[i])) return;
    key = next;
    const targetFine = { matrices: fine.instanceMatrix.array as Float32Array, colors: (fine.instanceColor?.array as Float32Array | undefined) ?? null };
    const targetCoarse = coarse
      ? { matrices: coarse.instanceMatrix.array as Float32Array, colors: (coarse.instanceColor?.array as Float32Array | undefined) ?? null }
      : { matrices: new Float32Array(set.count * 16), colors: null };
    const counts = partitionTrees(set, view, targetFine, targetCoarse);
    for (const [mesh, count] of [[fine, counts.fine], [coarse, counts.coarse]] as const) {
      if (!mesh) continue;
      // A mesh of no instance is not drawn: the renderer skips it, and what hides it stays in charge.
      mesh.count = count;
      mesh.instanceMatrix.clearUpdateRanges();
      mesh.instanceMatrix.addUpdateRange(0, count * 16);
      mesh.instanceMatrix.needsUpdate = true;
      if (mesh.instanceColor) {
        mesh.instanceColor.clearUpdateRanges();
        mesh.instanceColor.addUpdateRange(0, count * 3);
        mesh.instanceColor.needsUpdate = true;
      }
    }
  };
  const meshes = [fine, ...(coarse ? [coarse] : []), shadow];
  return {
    meshes,
    update,
    dispose: () => {
      material.dispose();
      for (const mesh of meshes) mesh.dispose();
    },
  };
}

function TreePart({ part, trees, opacity }: { part: CrownPart; trees: TreeInstance[]; opacity: number }) {
  const scene = useThree((s) => s.scene);
  const invalidate = useThree((s) => s.invalidate);
  const drawn = useMemo(() => (trees.some((t) => part.variants.includes(t.variant)) ? partMeshes(part, trees, opacity) : null), [part, trees, opacity]);
  useEffect(() => {
    if (!drawn) return undefined;
    const stop = onSceneRender(scene, drawn.update);
    invalidate();
    return () => {
      stop();
      drawn.dispose();
    };
  }, [scene, drawn, invalidate]);
  if (!drawn) return null;
  return (
    <group>
      {drawn.meshes.map((mesh) => (
        <primitive key={mesh.uuid} object={mesh} />
      ))}
    </group>
  );
}
