// Scenery objects drawn part by part: the walls of every house are one mesh, their roofs another,
// and so on for openings, fences, roads, markings and water, each vertex painted its object's
// colour. The pointer finds the object under it through each object's bounds, so clicks, hover
// and the selection stay per object. A changed object builds its own pieces again; the others
// keep theirs, and only the merge is redone.
import type { ThreeEvent } from '@react-three/fiber';
import { useEffect, useMemo } from 'react';
import { Box3, DoubleSide, FrontSide, Matrix4, Mesh, MeshStandardMaterial, Sphere, Vector2, type BufferGeometry } from 'three';

import { useEditStore } from '../../state/edit/EditProvider';
import { lazily, raycastPieces, type PickPiece } from '../tracks/batch/pick';
import { areaGeometry } from './sceneryMeshes';
import { localFootprint } from './sceneryMove';
import { mergePieces, objectMatrix, objectPieces, SCENERY_PARTS, type Piece, type SceneryPart } from './sceneryPieces';
import { kindPoints, type SceneryObject } from './sceneryTypes';
import { sceneryPickable } from './visibility';
import { waterNormalMap } from './waterNormals';

const WATER_NORMAL_SCALE = new Vector2(0.35, 0.35);

interface Built {
  pieces: Piece[];
  matrix: Matrix4;
}

// An object is a new value whenever it changes: its pieces are kept with it.
const built = lazily((object: SceneryObject): Built => ({ pieces: objectPieces(object), matrix: objectMatrix(object) }));

/** How each part is lit and shaded, and whether it casts or takes shadows. */
const PART_LOOKS: Record<SceneryPart, { cast: boolean; receive: boolean; order?: number; material: (opacity: number) => MeshStandardMaterial }> = {
  wall: { cast: true, receive: true, material: (o) => standard(o, { roughness: 0.85, flatShading: true, side: FrontSide }) },
  roof: { cast: true, receive: false, material: (o) => standard(o, { roughness: 0.85, flatShading: true, side: DoubleSide }) },
  opening: { cast: false, receive: false, material: (o) => standard(o, { roughness: 0.85, side: DoubleSide }) },
  fence: { cast: true, receive: false, material: (o) => standard(o, { roughness: 0.9, flatShading: true }) },
  road: { cast: false, receive: true, material: (o) => standard(o, { roughness: 0.95, side: DoubleSide, polygonOffset: true, polygonOffsetFactor: -1 }) },
  marking: { cast: false, receive: true, material: (o) => standard(o, { roughness: 0.9, side: DoubleSide, polygonOffset: true, polygonOffsetFactor: -2 }) },
  // Water is seen through: drawn after the solid parts, writing no depth.
  water: {
    cast: false,
    receive: true,
    order: 2,
    material: (o) =>
      new MeshStandardMaterial({
        vertexColors: true,
        roughness: 0.12,
        metalness: 0.1,
        normalMap: waterNormalMap(),
        normalScale: WATER_NORMAL_SCALE,
        transparent: true,
        opacity: o < 1 ? o : 0.55,
        depthWrite: false,
        polygonOffset: true,
        polygonOffsetFactor: -1,
        side: DoubleSide,
      }),
  },
};

function standard(opacity: number, parameters: ConstructorParameters<typeof MeshStandardMaterial>[0]): MeshStandardMaterial {
  return new MeshStandardMaterial({ vertexColors: true, transparent: opacity < 1, opacity, ...parameters });
}

/** The merged geometry of each part over the objects. */
function mergedParts(objects: readonly SceneryObject[]): Map<SceneryPart, BufferGeometry> {
  const byPart = new Map<SceneryPart, { geometry: BufferGeometry; color: string; matrix: Matrix4 }[]>();
  for (const object of objects) {
    const { pieces, matrix } = built(object);
    for (const piece of pieces) {
      const list = byPart.get(piece.part) ?? [];
      list.push({ geometry: piece.geometry, color: piece.color, matrix });
      byPart.set(piece.part, list);
    }
  }
  const out = new Map<SceneryPart, BufferGeometry>();
  for (const [part, list] of byPart) {
    const geometry = mergePieces(list, part === 'water');
    if (geometry) out.set(part, geometry);
  }
  return out;
}

/** The object's shape in the scene for the pointer: its pieces, or a forest's ground area. */
const pickShape = lazily((object: SceneryObject): BufferGeometry | null => {
  const { pieces, matrix } = built(object);
  if (object.kind.type === 'Forest') return areaGeometry(localFootprint(object))?.applyMatrix4(matrix) ?? null;
  return mergePieces(pieces.map((p) => ({ geometry: p.geometry, color: '#ffffff', matrix })));
});

function pickPieces(objects: readonly SceneryObject[]): PickPiece[] {
  const out: PickPiece[] = [];
  objects.forEach((object, slot) => {
    const geometry = pickShape(object);
    if (!geometry) return;
    if (!geometry.boundingSphere) geometry.computeBoundingSphere();
    out.push({ slot, sphere: geometry.boundingSphere ?? new Box3().getBoundingSphere(new Sphere()), geometry: () => geometry });
  });
  return out;
}

interface Props {
  objects: readonly SceneryObject[];
  opacity?: number;
  /** Answers the pointer (the stored objects); a ghost does not. */
  pickable?: boolean;
}

export function SceneryBatch({ objects, opacity = 1, pickable = false }: Props) {
  const materials = useMemo(() => new Map(SCENERY_PARTS.map((part) => [part, PART_LOOKS[part].material(opacity)])), [opacity]);
  useEffect(() => () => materials.forEach((m) => m.dispose()), [materials]);
  const parts = useMemo(() => mergedParts(objects), [objects]);
  useEffect(() => () => parts.forEach((g) => g.dispose()), [parts]);
  return (
    <group name="scenery-batch" userData={{ drawnTracks: () => (pickable ? objects.map((o) => `scenery-${o.id}`) : []) }}>
      {SCENERY_PARTS.map((part) => {
        const geometry = parts.get(part);
        const look = PART_LOOKS[part];
        return geometry ? (
          <mesh
            key={part}
            name={`scenery-${part}s`}
            geometry={geometry}
            material={materials.get(part) as MeshStandardMaterial}
            castShadow={look.cast}
            receiveShadow={look.receive}
            renderOrder={look.order ?? 0}
            raycast={() => {}}
          />
        ) : null;
      })}
      {pickable ? <ScenerySelector objects={objects} /> : null}
    </group>
  );
}

/** The objects' handlers: one invisible object whose ray test finds the object hit. */
function ScenerySelector({ objects }: { objects: readonly SceneryObject[] }) {
  const store = useEditStore();
  const pieces = useMemo(() => pickPieces(objects), [objects]);
  const object = useMemo(() => {
    const mesh = new Mesh();
    mesh.visible = false;
    mesh.name = 'scenery-hitbox';
    return mesh;
  }, []);
  object.raycast = (raycaster, hits) => raycastPieces(object, pieces, raycaster, hits);
  const hit = (event: { instanceId?: number | undefined }) => (event.instanceId === undefined ? undefined : objects[event.instanceId]);
  const pickable = () => sceneryPickable(store.getState());
  return (
    <primitive
      object={object}
      onClick={(event: ThreeEvent<MouseEvent>) => {
        const target = hit(event);
        if (!target || !pickable() || event.nativeEvent.button !== 0) return;
        event.stopPropagation();
        const { actions } = store.getState();
        void (event.nativeEvent.shiftKey ? actions.toggleScenerySelection(target.id) : actions.setScenerySelection([target.id]));
      }}
      // A double click on a drawn object opens its points for editing.
      onDoubleClick={(event: ThreeEvent<MouseEvent>) => {
        const target = hit(event);
        if (!target || !pickable() || kindPoints(target.kind).length === 0) return;
        event.stopPropagation();
        const { actions } = store.getState();
        void actions.setScenerySelection([target.id]).then((done) => done && actions.setEditingSceneryPointsId(target.id));
      }}
      onPointerOver={(event: ThreeEvent<PointerEvent>) => {
        const target = hit(event);
        if (!target || !pickable()) return;
        event.stopPropagation();
        store.getState().actions.setHoveredSelection({ type: 'scenery', id: target.id });
      }}
      onPointerOut={(event: ThreeEvent<PointerEvent>) => {
        const target = hit(event);
        const s = store.getState();
        if (target && s.hoveredSelection?.type === 'scenery' && s.hoveredSelection.id === target.id) s.actions.setHoveredSelection(null);
      }}
    />
  );
}
