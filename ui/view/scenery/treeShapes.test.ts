import { BufferGeometry, ConeGeometry, CylinderGeometry, Frustum, IcosahedronGeometry, InstancedMesh, Matrix4, MeshBasicMaterial, OrthographicCamera, Scene, Sphere, Vector3, type WebGLRenderer } from 'three';
import { describe, expect, it } from 'vitest';

import { crownParts, indexedShape, instancesFirst, shadowCulled } from './treeShapes';

/** The shape's triangles as sorted corner lists, rounded: the same set for the same surface. */
function triangles(geometry: BufferGeometry): string[] {
  const plain = geometry.index ? geometry.toNonIndexed() : geometry;
  const p = plain.attributes.position!;
  const out: string[] = [];
  for (let t = 0; t < p.count; t += 3) {
    const corners = [0, 1, 2].map((k) => [p.getX(t + k), p.getY(t + k), p.getZ(t + k)].map((v) => (Math.round(v * 1e5) / 1e5 + 0).toFixed(5)).join(','));
    // Turned to start at the least corner: the winding (which side faces out) is kept.
    const first = corners.indexOf([...corners].sort()[0]!);
    out.push([0, 1, 2].map((k) => corners[(first + k) % 3]).join(' '));
  }
  return out.sort();
}

describe('the trees shapes over shared corners', () => {
  const cone = (r: number, h: number, c: number) => new ConeGeometry(r, h, 8).rotateX(Math.PI / 2).translate(0, 0, c);
  it.each([
    ['a deciduous crown', new IcosahedronGeometry(0.32, 1).scale(1, 1, 1.05).translate(0, 0, 0.64), 42],
    ['a poplar crown', new IcosahedronGeometry(1, 0).scale(0.15, 0.15, 0.42).translate(0, 0, 0.57), 12],
    ['a cone', cone(0.26, 0.55, 0.425), 10],
    ['a trunk', new CylinderGeometry(0.03, 0.045, 0.4, 6, 1, true).rotateX(Math.PI / 2).translate(0, 0, 0.2), 12],
  ])('keeps every triangle of %s, facing the same way, on fewer corners', (_, shape, corners) => {
    const shared = indexedShape(shape);
    expect(triangles(shared)).toEqual(triangles(shape));
    expect(shared.attributes.position!.count).toBe(corners);
    // Normals stay for the shadow's offset, none of them zero.
    const n = shared.attributes.normal!;
    for (let i = 0; i < n.count; i += 1) expect(new Vector3(n.getX(i), n.getY(i), n.getZ(i)).length()).toBeCloseTo(1, 5);
  });

  it('makes the conifer one crown of both cones, and leaves the bush without a trunk', () => {
    const parts = crownParts();
    const conifer = parts.find((p) => p.variants.includes('Conifer') && p.color === 'crown')!;
    expect(triangles(conifer.geometry)).toEqual([...triangles(cone(0.26, 0.55, 0.425)), ...triangles(cone(0.18, 0.5, 0.75))].sort());
    expect(parts.map((p) => [p.variants.join('+'), p.color])).toEqual([
      ['Conifer', 'crown'],
      ['Deciduous', 'crown'],
      ['Poplar', 'crown'],
      ['Bush', 'crown'],
      ['Conifer+Deciduous+Poplar', 'trunk'],
    ]);
  });
});

/** Instances along x at the given positions, colour i / 10 each. */
function row(xs: number[]) {
  const matrices = new Float32Array(xs.length * 16);
  const colors = new Float32Array(xs.length * 3);
  xs.forEach((x, i) => {
    new Matrix4().makeTranslation(x, 0, 0).toArray(matrices, i * 16);
    colors.fill(i / 10, i * 3, i * 3 + 3);
  });
  return { matrices, colors };
}

/** An orthographic shadow camera seeing x in [-5, 5] (looking down z). */
function shadowCamera(): OrthographicCamera {
  const camera = new OrthographicCamera(-5, 5, 5, -5, 0.1, 100);
  camera.position.set(0, 0, 50);
  camera.lookAt(0, 0, 0);
  camera.updateMatrixWorld();
  return camera;
}

const seenBy = (camera: OrthographicCamera) => new Frustum().setFromProjectionMatrix(new Matrix4().multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse));

describe('the instances the shadow camera sees, first', () => {
  it.each([
    ['some seen', [-20, 3, 40, -4.5, 6.5], [3, -4.5, -20, 40, 6.5], 2],
    ['one just reaching in by its bounds', [5.75, 7], [5.75, 7], 1],
    ['none seen', [20, 30], [20, 30], 0],
    ['all seen', [1, -1], [1, -1], 2],
  ])('%s: moved first in their order, colours with them', (_, xs, order, seen) => {
    const { matrices, colors } = row(xs);
    expect(instancesFirst(matrices, colors, xs.length, new Sphere(new Vector3(), 1), seenBy(shadowCamera()))).toBe(seen);
    expect(order.map((_x, i) => matrices[i * 16 + 12])).toEqual(order);
    expect(order.map((_x, i) => colors[i * 3])).toEqual(order.map((x) => Math.fround(xs.indexOf(x) / 10)));
  });
});

describe('a batch drawn into the shadow map', () => {
  function batch(xs: number[]) {
    const mesh = new InstancedMesh(new IcosahedronGeometry(1, 0), new MeshBasicMaterial(), xs.length);
    xs.forEach((x, i) => mesh.setMatrixAt(i, new Matrix4().makeTranslation(x, 0, 0)));
    shadowCulled(mesh);
    const renderer = { info: { render: { frame: 0 } } } as unknown as WebGLRenderer;
    const camera = shadowCamera();
    const scene = new Scene();
    /** One shadow pass in a new frame: the count drawn, restored after. */
    const pass = () => {
      renderer.info.render.frame += 1;
      mesh.onBeforeShadow(renderer, scene, camera, camera, mesh.geometry, mesh.material, null as never);
      const drawn = mesh.count;
      mesh.onAfterShadow(renderer, scene, camera, camera, mesh.geometry, mesh.material, null as never);
      expect(mesh.count).toBe(xs.length);
      return drawn;
    };
    return { mesh, camera, pass };
  }

  it('draws all until the moved instances have reached the renderer, then only those seen', () => {
    const { pass } = batch([20, 1, 30, -2]);
    expect([pass(), pass(), pass()]).toEqual([4, 2, 2]);
  });

  it.each([
    ['the instances change', ({ mesh }: ReturnType<typeof batch>) => {
      mesh.setMatrixAt(2, new Matrix4().makeTranslation(0, 0, 0));
      mesh.instanceMatrix.needsUpdate = true;
    }, 3],
    ['the shadow camera moves', ({ camera }: ReturnType<typeof batch>) => {
      camera.position.set(20, 0, 50);
      camera.lookAt(20, 0, 0);
      camera.updateMatrixWorld();
    }, 1],
  ])('draws all again for one pass when %s', (_, change, after) => {
    const b = batch([20, 1, 30, -2]);
    expect([b.pass(), b.pass()]).toEqual([4, 2]);
    change(b);
    expect([b.pass(), b.pass()]).toEqual([4, after]);
  });
});
