// Every vehicle of a set drawn in a few calls: one instanced mesh per shared shape for the solid
// parts and one for the translucent ones, the looks in per-instance attributes, and one unseen
// instanced box per vehicle for the pointer. A vehicle that only moved rewrites its instances'
// matrices; a change of what is drawn or how it looks lays the instances out again.
import {
  Box3,
  BufferGeometry,
  Euler,
  Group,
  InstancedBufferAttribute,
  InstancedMesh,
  Matrix4,
  PointLight,
  Mesh,
  Quaternion,
  Ray,
  Vector3,
  type Intersection,
  type Material,
  type MeshStandardMaterial,
  type Raycaster,
} from 'three';

import { lampLights, lookValues, type ShapeKey, type VehicleLook, type VehiclePart } from './vehicleParts';
import { stretchedDepthMaterial } from './lookMaterial';

export interface DrawnVehicle {
  /** The vehicle's name in the scene, unique in the set. */
  name: string;
  position: Vector3;
  rotation: Euler;
  /** Equal for two vehicles (or two moments) drawn with the same parts and looks. */
  partsKey: string;
  parts: () => VehiclePart[];
  /** Clicked and hovered through the set's pointer box; a ghost is not. */
  pickable: boolean;
  /** What a click selects: the locomotive, or a wagon's train. */
  target: { type: 'locomotive' | 'train'; id: number };
  faded: boolean;
  /** A running procedural locomotive's lamps, which light the track ahead and behind. */
  lamps: { lengthMm: number | undefined; scale: unknown; look: VehicleLook } | null;
}

/**
 * Lamps that cast light, at most: every light costs each lit pixel of the scene, so only a few
 * running locomotives carry theirs, the selected and hovered ones first.
 */
export const LIT_LOCOMOTIVES = 4;

interface Lit {
  vehicle: number;
  head: Vector3;
  tail: Vector3;
}

interface Shape {
  geometry: BufferGeometry;
  material: MeshStandardMaterial;
  /** Names the set gives when it draws this shape (a file model's). */
  drawnName?: string;
}

interface Meshes {
  solid: InstancedMesh | null;
  clear: InstancedMesh | null;
}

interface Slot {
  vehicle: number;
  part: VehiclePart;
  mesh: InstancedMesh;
  index: number;
}

const LOOK_FLOATS = 7;

function instancedGeometry(base: BufferGeometry, capacity: number): BufferGeometry {
  const geometry = new BufferGeometry();
  for (const [name, attribute] of Object.entries(base.attributes)) geometry.setAttribute(name, attribute);
  geometry.setIndex(base.getIndex());
  geometry.setAttribute('lookColor', new InstancedBufferAttribute(new Float32Array(capacity * 3), 3));
  geometry.setAttribute('lookEmissive', new InstancedBufferAttribute(new Float32Array(capacity * 3), 3));
  geometry.setAttribute('lookOpacity', new InstancedBufferAttribute(new Float32Array(capacity), 1));
  geometry.setAttribute('stretch', new InstancedBufferAttribute(new Float32Array(capacity), 1));
  return geometry;
}

const world = new Matrix4();
const placed = new Matrix4();
const look = new Float32Array(LOOK_FLOATS);

export class VehicleBatch {
  readonly group = new Group();
  private shapes = new Map<ShapeKey, Shape>();
  private meshes = new Map<ShapeKey, Meshes>();
  private depth = stretchedDepthMaterial();
  private clearMaterials = new Map<ShapeKey, Material>();
  private slots: Slot[] = [];
  private vehicles: DrawnVehicle[] = [];
  private layoutKey: string | null = null;
  private partsCache = new Map<string, { parts: VehiclePart[]; box: Box3 }>();
  private pickable: number[] = [];
  private pickBoxes: Matrix4[] = [];
  private lights: PointLight[] = [];
  private lit: Lit[] = [];
  /** Unseen: the pointer's hits on the vehicles' boxes, each named by `instanceId`. */
  readonly pick = new Mesh();

  constructor(name: string) {
    this.group.name = name;
    this.group.userData.drawnTracks = () => this.names();
    this.pick.name = `${name}-pointer`;
    this.pick.visible = false;
    this.pick.raycast = (raycaster, hits) => this.raycastBoxes(raycaster, hits);
    for (let i = 0; i < LIT_LOCOMOTIVES * 2; i += 1) {
      const light = new PointLight(i % 2 === 0 ? '#fef08a' : '#ff2020', 0, 1);
      light.visible = false;
      this.lights.push(light);
      this.group.add(light);
    }
  }

  /** A shape the parts can name; a file model's arrives once its file is loaded. The set owns its material. */
  setShape(key: ShapeKey, shape: Shape): void {
    const before = this.shapes.get(key);
    if (before && before.material !== shape.material) before.material.dispose();
    this.shapes.set(key, shape);
    this.disposeMeshes(key);
    this.layoutKey = null;
    this.partsCache.clear();
  }

  hasShape(key: ShapeKey): boolean {
    return this.shapes.has(key);
  }

  /** The vehicles to draw now, in place of those drawn before. */
  draw(vehicles: DrawnVehicle[]): void {
    this.vehicles = vehicles;
    const key = vehicles.map((v) => `${v.name}#${v.partsKey}#${v.pickable ? 1 : 0}`).join('|');
    if (key !== this.layoutKey) {
      this.layOut();
      this.layoutKey = key;
    }
    this.writeMatrices();
  }

  /** The vehicle under a hit on the pointer box. */
  vehicleAt(instanceId: number | undefined): DrawnVehicle | undefined {
    const index = instanceId === undefined ? undefined : this.pickable[instanceId];
    return index === undefined ? undefined : this.vehicles[index];
  }

  names(): string[] {
    const names = this.vehicles.map((v) => v.name);
    const models = new Set<string>();
    for (const slot of this.slots) {
      const drawn = this.shapes.get(slot.part.shape)?.drawnName;
      if (drawn) models.add(drawn);
    }
    return [...names, ...models];
  }

  dispose(): void {
    for (const key of [...this.meshes.keys()]) this.disposeMeshes(key);
    for (const material of this.clearMaterials.values()) material.dispose();
    // The geometries are shared by every set; the materials are this set's own.
    for (const shape of this.shapes.values()) shape.material.dispose();
    this.depth.dispose();
    // A set drawn again after this (a remount of the same component) lays out anew.
    this.layoutKey = null;
    this.slots = [];
  }

  private entry(vehicle: DrawnVehicle): { parts: VehiclePart[]; box: Box3 } {
    let held = this.partsCache.get(vehicle.partsKey);
    if (!held) {
      const parts = vehicle.parts().filter((p) => this.shapes.has(p.shape));
      const box = new Box3();
      for (const part of parts) {
        const shape = this.shapes.get(part.shape) as Shape;
        shape.geometry.boundingBox ?? shape.geometry.computeBoundingBox();
        const own = (shape.geometry.boundingBox as Box3).clone();
        own.min.x -= part.stretch;
        own.max.x += part.stretch;
        box.union(own.applyMatrix4(part.matrix));
      }
      held = { parts, box };
      this.partsCache.set(vehicle.partsKey, held);
    }
    return held;
  }

  private layOut(): void {
    const wanted = new Map<ShapeKey, { solid: number; clear: number }>();
    const entries = this.vehicles.map((v) => this.entry(v));
    // Only the parts of the vehicles drawn now are kept.
    const used = new Set(this.vehicles.map((v) => v.partsKey));
    for (const key of [...this.partsCache.keys()]) if (!used.has(key)) this.partsCache.delete(key);
    for (const { parts } of entries) {
      for (const part of parts) {
        const count = wanted.get(part.shape) ?? { solid: 0, clear: 0 };
        if (part.look.opacity < 1) count.clear += 1;
        else count.solid += 1;
        wanted.set(part.shape, count);
      }
    }
    for (const [key, meshes] of this.meshes) {
      const count = wanted.get(key) ?? { solid: 0, clear: 0 };
      meshes.solid = this.fit(key, meshes.solid, count.solid, false);
      meshes.clear = this.fit(key, meshes.clear, count.clear, true);
    }
    for (const [key, count] of wanted) {
      if (this.meshes.has(key)) continue;
      this.meshes.set(key, { solid: this.fit(key, null, count.solid, false), clear: this.fit(key, null, count.clear, true) });
    }
    const filled = new Map<InstancedMesh, number>();
    this.slots = [];
    entries.forEach(({ parts }, vehicle) => {
      for (const part of parts) {
        const meshes = this.meshes.get(part.shape) as Meshes;
        const mesh = (part.look.opacity < 1 ? meshes.clear : meshes.solid) as InstancedMesh;
        const index = filled.get(mesh) ?? 0;
        filled.set(mesh, index + 1);
        this.slots.push({ vehicle, part, mesh, index });
        this.writeLook(mesh, index, part);
      }
    });
    for (const meshes of this.meshes.values()) {
      for (const mesh of [meshes.solid, meshes.clear]) {
        if (!mesh) continue;
        mesh.count = filled.get(mesh) ?? 0;
        mesh.visible = mesh.count > 0;
        for (const name of ['lookColor', 'lookEmissive', 'lookOpacity', 'stretch']) mesh.geometry.getAttribute(name).needsUpdate = true;
      }
    }
    this.layOutLights();
    this.pickable = this.vehicles.flatMap((v, i) => (v.pickable ? [i] : []));
    while (this.pickBoxes.length < this.pickable.length) this.pickBoxes.push(new Matrix4());
  }

  private layOutLights(): void {
    const emphasised = (v: DrawnVehicle) => (v.lamps && (v.lamps.look.selected || v.lamps.look.hovered) ? 0 : 1);
    const running = this.vehicles.flatMap((v, i) => (v.lamps ? [i] : []));
    running.sort((a, b) => emphasised(this.vehicles[a] as DrawnVehicle) - emphasised(this.vehicles[b] as DrawnVehicle));
    this.lit = [];
    this.lights.forEach((light) => (light.visible = false));
    for (const vehicle of running.slice(0, LIT_LOCOMOTIVES)) {
      const { lengthMm, scale, look: lamps } = (this.vehicles[vehicle] as DrawnVehicle).lamps as NonNullable<DrawnVehicle['lamps']>;
      const at = lampLights(lengthMm, scale, lamps);
      if (!at) continue;
      const [head, tail] = this.lights.slice(this.lit.length * 2) as [PointLight, PointLight];
      head.intensity = at.headIntensity;
      tail.intensity = at.tailIntensity;
      head.visible = true;
      tail.visible = true;
      this.lit.push({ vehicle, head: at.head, tail: at.tail });
    }
  }

  /** A mesh with room for `count` instances: the one there is, a larger one, or none. */
  private fit(key: ShapeKey, mesh: InstancedMesh | null, count: number, clear: boolean): InstancedMesh | null {
    if (count === 0 && !mesh) return null;
    if (mesh && mesh.instanceMatrix.count >= count) return mesh;
    if (mesh) {
      this.group.remove(mesh);
      mesh.geometry.dispose();
      mesh.dispose();
    }
    const shape = this.shapes.get(key) as Shape;
    const capacity = Math.max(8, count * 2);
    const material = clear ? this.clearMaterial(key, shape) : shape.material;
    const made = new InstancedMesh(instancedGeometry(shape.geometry, capacity), material, capacity);
    made.frustumCulled = false;
    made.castShadow = !clear;
    made.receiveShadow = !clear;
    made.customDepthMaterial = this.depth;
    made.raycast = () => {};
    made.name = `${this.group.name}-${key}${clear ? '-clear' : ''}`;
    this.group.add(made);
    return made;
  }

  private clearMaterial(key: ShapeKey, shape: Shape): Material {
    let material = this.clearMaterials.get(key);
    if (!material) {
      const clear = shape.material.clone();
      clear.onBeforeCompile = shape.material.onBeforeCompile;
      clear.customProgramCacheKey = shape.material.customProgramCacheKey;
      clear.transparent = true;
      clear.depthWrite = false;
      material = clear;
      this.clearMaterials.set(key, material);
    }
    return material;
  }

  private writeLook(mesh: InstancedMesh, index: number, part: VehiclePart): void {
    lookValues(part.look, look, 0);
    const geometry = mesh.geometry;
    (geometry.getAttribute('lookColor') as InstancedBufferAttribute).setXYZ(index, look[0] as number, look[1] as number, look[2] as number);
    (geometry.getAttribute('lookEmissive') as InstancedBufferAttribute).setXYZ(index, look[3] as number, look[4] as number, look[5] as number);
    (geometry.getAttribute('lookOpacity') as InstancedBufferAttribute).setX(index, look[6] as number);
    (geometry.getAttribute('stretch') as InstancedBufferAttribute).setX(index, part.stretch);
  }

  private writeMatrices(): void {
    let vehicle = -1;
    for (const slot of this.slots) {
      if (slot.vehicle !== vehicle) {
        vehicle = slot.vehicle;
        const v = this.vehicles[vehicle] as DrawnVehicle;
        world.makeRotationFromEuler(v.rotation).setPosition(v.position);
      }
      slot.mesh.setMatrixAt(slot.index, placed.multiplyMatrices(world, slot.part.matrix));
    }
    for (const meshes of this.meshes.values()) {
      if (meshes.solid) meshes.solid.instanceMatrix.needsUpdate = true;
      if (meshes.clear) meshes.clear.instanceMatrix.needsUpdate = true;
    }
    this.lit.forEach(({ vehicle, head, tail }, i) => {
      const v = this.vehicles[vehicle] as DrawnVehicle;
      world.makeRotationFromEuler(v.rotation).setPosition(v.position);
      this.lights[i * 2]?.position.copy(head).applyMatrix4(world);
      this.lights[i * 2 + 1]?.position.copy(tail).applyMatrix4(world);
    });
    this.pickable.forEach((index, i) => {
      const v = this.vehicles[index] as DrawnVehicle;
      const { box } = this.entry(v);
      const matrix = this.pickBoxes[i] as Matrix4;
      if (box.isEmpty()) {
        matrix.makeScale(0, 0, 0);
        return;
      }
      world.makeRotationFromEuler(v.rotation).setPosition(v.position);
      matrix.compose(box.getCenter(centre), NO_TURN, box.getSize(size)).premultiply(world);
    });
  }

  /** The ray against each pickable vehicle's box, in the box's own frame. */
  private raycastBoxes(raycaster: Raycaster, hits: Intersection[]): void {
    this.pickable.forEach((_, i) => {
      const matrix = this.pickBoxes[i] as Matrix4;
      if (matrix.determinant() === 0) return;
      const local = localRay.copy(raycaster.ray).applyMatrix4(inverse.copy(matrix).invert());
      const at = local.intersectBox(UNIT_BOX, hitPoint);
      if (!at) return;
      const point = at.clone().applyMatrix4(matrix);
      const distance = raycaster.ray.origin.distanceTo(point);
      if (distance < raycaster.near || distance > raycaster.far) return;
      hits.push({ distance, point, object: this.pick, instanceId: i });
    });
  }

  private disposeMeshes(key: ShapeKey): void {
    const meshes = this.meshes.get(key);
    if (!meshes) return;
    for (const mesh of [meshes.solid, meshes.clear]) {
      if (!mesh) continue;
      this.group.remove(mesh);
      mesh.geometry.dispose();
      mesh.dispose();
    }
    this.meshes.delete(key);
    this.clearMaterials.get(key)?.dispose();
    this.clearMaterials.delete(key);
  }
}

const NO_TURN = new Quaternion();
const UNIT_BOX = new Box3(new Vector3(-0.5, -0.5, -0.5), new Vector3(0.5, 0.5, 0.5));
const localRay = new Ray();
const inverse = new Matrix4();
const hitPoint = new Vector3();
const size = new Vector3();
const centre = new Vector3();
