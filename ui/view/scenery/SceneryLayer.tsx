// The scenery objects of the open project drawn in the view: houses, roads, fences and water one
// group per object, every tree (single or in a forest) in one instanced batch.
import { Line } from '@react-three/drei';
import { useFrame, type ThreeEvent } from '@react-three/fiber';
import { useContext, useLayoutEffect, useMemo, useRef } from 'react';
import {
  BufferGeometry,
  DoubleSide,
  Matrix4,
  Quaternion,
  Vector2,
  Vector3,
  type InstancedMesh,
} from 'three';

import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { sortedLevels, type LevelTable } from '../../state/levelHelpers';
import { useMirror } from '../../state/mirror';
import { SCENE_PER_MM } from '../scene';
import { ViewOptionsContext } from '../tracks/ViewOptions';
import { openingCentres, openingsPerFloor } from './house';
import { movedPose, localFootprint } from './sceneryMove';
import { useDraped } from '../relief/useDraped';
import { useSceneryDrag } from './SceneryMoveGizmo';
import { areaGeometry, fenceSegments, gableGeometry, ribbonGeometry, roadMarkings, roadSkirt, roofGeometry } from './sceneryMeshes';
import { hasPointHeights, objectOutlines, outlineStyle } from './outlines';
import { shownLine } from './shapes';
import { kindPoints, sceneryObjects, type SceneryKind, type SceneryObject } from './sceneryTypes';
import { treeInstances, type TreeInstance } from './trees';
import { crownParts, shadowCulled, type CrownPart } from './treeShapes';
import { sceneryPickable, sceneryVisible } from './visibility';
import { WATER_DRIFT, WATER_TILE, waterNormalMap } from './waterNormals';

const S = SCENE_PER_MM;
const DEG = Math.PI / 180;
/** Scene units the selection's lines float over the object's own surfaces. */
const OUTLINE_LIFT = 0.003;

const WATER_NORMAL_SCALE = new Vector2(0.35, 0.35);

/**
 * The ripples drift with the clock on every frame the view draws. The view draws on demand, so
 * water alone does not keep it drawing: the software renderer stays idle over a still layout.
 */
function useWaterDrift() {
  useFrame(({ clock }) => {
    const t = clock.getElapsedTime();
    waterNormalMap().offset.set((t * WATER_DRIFT.x) / WATER_TILE, (t * WATER_DRIFT.y) / WATER_TILE);
  });
}

export function SceneryLayer({ groundLowered = false }: { groundLowered?: boolean }) {
  useWaterDrift();
  const shown = useEditState((s) => s.isSceneryShown);
  const entities = useMirror((m) => m.scenery.objects.entities);
  const levelTable = useMirror((m) => m.infra.levels) as LevelTable | undefined;
  const hiddenLevels = useEditState((s) => s.levelView.hidden);
  const preview = useEditState((s) => s.sceneryPreview) as SceneryObject | null;
  const selectedIds = useEditState((s) => s.selectedSceneryIds);
  const hovered = useEditState((s) => (s.hoveredSelection?.type === 'scenery' ? s.hoveredSelection.id : null));
  const drag = useSceneryDrag();
  const stored = useMemo(() => {
    const view = { groundLowered, levels: sortedLevels(levelTable), hidden: hiddenLevels };
    let list = sceneryObjects(entities).filter((o) => sceneryVisible(o, view));
    if (preview && typeof preview.id === 'number') list = list.map((o) => (o.id === preview.id ? preview : o));
    const { transform, pivot } = drag;
    if (!transform) return list;
    return list.map((o) => (selectedIds.includes(o.id) ? { ...o, ...movedPose(o, pivot, transform) } : o));
  }, [entities, preview, drag, selectedIds, groundLowered, levelTable, hiddenLevels]);
  const objects = useDraped(stored);
  // Selected and hovered trees leave the batch to be drawn (and outlined) on their own.
  const single = (o: SceneryObject) => o.kind.type !== 'Tree' || selectedIds.includes(o.id) || hovered === o.id;
  const trees = useMemo(() => treeInstances(objects.filter((o) => !single(o))), [objects, selectedIds, hovered]); // eslint-disable-line react-hooks/exhaustive-deps
  if (!shown) return null;
  return (
    <group name="scenery">
      {objects.filter(single).map((o) => (
        <SceneryItem key={o.id} object={o} outline={selectedIds.includes(o.id) ? 'selected' : hovered === o.id ? 'hovered' : null} pickable />
      ))}
      <TreeBatch trees={trees} />
    </group>
  );
}

function usePicking(id: number, drawn: boolean) {
  const store = useEditStore();
  const pickable = () => sceneryPickable(store.getState());
  return {
    onClick: (event: ThreeEvent<MouseEvent>) => {
      if (!pickable() || event.nativeEvent.button !== 0) return;
      event.stopPropagation();
      const { actions } = store.getState();
      void (event.nativeEvent.shiftKey ? actions.toggleScenerySelection(id) : actions.setScenerySelection([id]));
    },
    // A double click on a drawn object opens its points for editing.
    onDoubleClick: (event: ThreeEvent<MouseEvent>) => {
      if (!pickable() || !drawn) return;
      event.stopPropagation();
      const { actions } = store.getState();
      void actions.setScenerySelection([id]).then((done) => done && actions.setEditingSceneryPointsId(id));
    },
    onPointerOver: (event: ThreeEvent<PointerEvent>) => {
      if (!pickable()) return;
      event.stopPropagation();
      store.getState().actions.setHoveredSelection({ type: 'scenery', id });
    },
    onPointerOut: () => {
      const s = store.getState();
      if (s.hoveredSelection?.type === 'scenery' && s.hoveredSelection.id === id) s.actions.setHoveredSelection(null);
    },
  };
}

function PickedItem({ object, outline }: { object: SceneryObject; outline: 'selected' | 'hovered' | null }) {
  const handlers = usePicking(object.id, kindPoints(object.kind).length > 0);
  return <SceneryItem object={object} outline={outline} handlers={handlers} />;
}

/** One object at its position and base, turned by its rotation. */
interface ItemProps {
  object: SceneryObject;
  opacity?: number;
  outline?: 'selected' | 'hovered' | null;
  pickable?: boolean;
  handlers?: ReturnType<typeof usePicking>;
}

export function SceneryItem(props: ItemProps) {
  if (props.pickable && !props.handlers) return <PickedItem object={props.object} outline={props.outline ?? null} />;
  const { object, opacity = 1, outline = null, handlers } = props;
  const base = object.on_terrain || hasPointHeights(object) ? 0 : (object.altitude ?? 0);
  return (
    <group
      name={`scenery-${object.id}`}
      position={[object.position.x * S, object.position.y * S, base * S]}
      rotation={[0, 0, (object.rotation || 0) * DEG]}
      {...(handlers ?? {})}
    >
      <KindMesh kind={object.kind} opacity={opacity} />
      {handlers && object.kind.type === 'Forest' ? <PickArea object={object} /> : null}
      {outline ? <Outline object={object} state={outline} /> : null}
    </group>
  );
}

/** Forest trees are never hit themselves: an unseen area over the outline takes the pointer. */
function PickArea({ object }: { object: SceneryObject }) {
  const geometry = useMemo(() => areaGeometry(localFootprint(object)), [object]);
  if (!geometry) return null;
  return (
    <mesh geometry={geometry}>
      <meshBasicMaterial transparent opacity={0} depthWrite={false} colorWrite={false} />
    </mesh>
  );
}

/** The object's outlines, each its own line, drawn over everything just above their heights. */
function Outline({ object, state }: { object: SceneryObject; state: 'selected' | 'hovered' }) {
  const loops = useMemo(
    () =>
      objectOutlines(object).map((loop) => {
        const line = loop.points.map((p) => new Vector3(p.x * S, p.y * S, p.z * S + OUTLINE_LIFT));
        if (loop.closed && line.length > 2) line.push(line[0]!.clone());
        return line;
      }),
    [object],
  );
  const style = outlineStyle(state, useContext(ViewOptionsContext)?.isLightMode ?? true);
  return (
    <group name="scenery-outline">
      {loops.map((points, i) =>
        points.length < 2 ? null : (
          <Line
            key={i}
            points={points}
            color={style.color}
            lineWidth={style.width}
            transparent={style.opacity < 1}
            opacity={style.opacity}
            depthTest={false}
            renderOrder={10}
            raycast={() => null}
          />
        ),
      )}
    </group>
  );
}

function KindMesh({ kind, opacity }: { kind: SceneryKind; opacity: number }) {
  const transparent = opacity < 1;
  switch (kind.type) {
    case 'House':
      return <House kind={kind} opacity={opacity} />;
    case 'Road':
      return <Road kind={kind} opacity={opacity} />;
    case 'River':
      return <Surface geometry={ribbonGeometry(shownLine(kind.points, kind.smooth, false), kind.width)} color={kind.color || '#3f7f9c'} roughness={0.12} opacity={transparent ? opacity : 0.55} water />;
    case 'Lake':
      return <Surface geometry={areaGeometry(shownLine(kind.outline, kind.smooth, true))} color={kind.color || '#3f7f9c'} roughness={0.12} opacity={transparent ? opacity : 0.55} water />;
    case 'Fence':
      return <Fence kind={kind} opacity={opacity} />;
    case 'Tree':
    case 'Forest':
      return <TreeBatch trees={treeInstances([{ id: 0, position: { x: 0, y: 0 }, rotation: 0, kind }])} opacity={opacity} />;
  }
}

const MARKING_COLOR = '#f2f2ee';

function Road({ kind, opacity }: { kind: Extract<SceneryKind, { type: 'Road' }>; opacity: number }) {
  const line = useMemo(() => shownLine(kind.points, kind.smooth, false), [kind.points, kind.smooth]);
  const surface = useMemo(() => ribbonGeometry(line, kind.width, roadSkirt(line, kind.width)), [line, kind.width]);
  const markings = useMemo(() => roadMarkings(line, kind.width, kind.center_line, kind.edge_lines), [line, kind.width, kind.center_line, kind.edge_lines]);
  return (
    <group>
      <Surface geometry={surface} color={kind.color || '#4b4f55'} roughness={0.95} opacity={opacity} />
      {markings ? (
        <mesh geometry={markings} receiveShadow>
          <meshStandardMaterial color={MARKING_COLOR} roughness={0.9} transparent={opacity < 1} opacity={opacity} polygonOffset polygonOffsetFactor={-2} side={DoubleSide} />
        </mesh>
      ) : null}
    </group>
  );
}

function Surface({ geometry, color, roughness, opacity, water }: { geometry: BufferGeometry | null; color: string; roughness: number; opacity: number; water?: boolean }) {
  if (!geometry) return null;
  return (
    <mesh geometry={geometry} receiveShadow renderOrder={water ? 2 : 0}>
      <meshStandardMaterial
        color={color}
        roughness={roughness}
        metalness={water ? 0.1 : 0}
        {...(water ? { normalMap: waterNormalMap(), normalScale: WATER_NORMAL_SCALE } : {})}
        transparent={opacity < 1}
        opacity={opacity}
        depthWrite={!water}
        polygonOffset
        polygonOffsetFactor={-1}
        side={DoubleSide}
      />
    </mesh>
  );
}

function House({ kind, opacity }: { kind: Extract<SceneryKind, { type: 'House' }>; opacity: number }) {
  const wallHeight = kind.floors * kind.floor_height;
  const eaves = 0.15 * kind.floor_height;
  const roof = useMemo(() => (kind.roof === 'Flat' ? null : roofGeometry(kind.roof, kind.width, kind.depth, kind.roof_pitch, eaves)), [kind, eaves]);
  const gables = useMemo(() => (kind.roof === 'Gable' ? gableGeometry(kind.width, kind.depth, kind.roof_pitch) : null), [kind]);
  const openings = useMemo(() => houseOpenings(kind), [kind]);
  const transparent = opacity < 1;
  const slab = Math.min(0.12 * kind.floor_height, 3);
  return (
    <group>
      <mesh position={[0, 0, (wallHeight * S) / 2]} castShadow receiveShadow>
        <boxGeometry args={[kind.width * S, kind.depth * S, wallHeight * S]} />
        <meshStandardMaterial color={kind.wall_color || '#e8dcc4'} roughness={0.85} flatShading transparent={transparent} opacity={opacity} />
      </mesh>
      {openings.map((o, i) => (
        // Upright, facing out of its wall: stood up about x, then turned to the wall about z.
        <mesh key={i} position={o.position} rotation={[Math.PI / 2, 0, o.turn, 'ZXY']}>
          <planeGeometry args={[o.width, o.height]} />
          <meshStandardMaterial color={o.door ? '#5a3a22' : '#2b3440'} roughness={0.85} side={DoubleSide} transparent={transparent} opacity={opacity} />
        </mesh>
      ))}
      {gables ? (
        <mesh geometry={gables} position={[0, 0, wallHeight * S]} castShadow>
          <meshStandardMaterial color={kind.wall_color || '#e8dcc4'} roughness={0.85} flatShading side={DoubleSide} transparent={transparent} opacity={opacity} />
        </mesh>
      ) : null}
      {roof ? (
        <mesh geometry={roof} position={[0, 0, wallHeight * S]} castShadow>
          <meshStandardMaterial color={kind.roof_color || '#a0442c'} roughness={0.85} flatShading side={DoubleSide} transparent={transparent} opacity={opacity} />
        </mesh>
      ) : (
        <mesh position={[0, 0, (wallHeight + slab / 2) * S]} castShadow>
          <boxGeometry args={[(kind.width + eaves) * S, (kind.depth + eaves) * S, slab * S]} />
          <meshStandardMaterial color={kind.roof_color || '#a0442c'} roughness={0.85} transparent={transparent} opacity={opacity} />
        </mesh>
      )}
    </group>
  );
}

interface Opening {
  position: [number, number, number];
  turn: number;
  width: number;
  height: number;
  door: boolean;
}

/** Windows on every floor of the four walls, and a door in the middle of the front ground floor. */
function houseOpenings(kind: Extract<SceneryKind, { type: 'House' }>): Opening[] {
  const a = kind.floor_height;
  const out: Opening[] = [];
  const walls = [
    { length: kind.width, normal: [0, -1], turn: 0, front: true },
    { length: kind.depth, normal: [1, 0], turn: Math.PI / 2, front: false },
    { length: kind.width, normal: [0, 1], turn: Math.PI, front: false },
    { length: kind.depth, normal: [-1, 0], turn: -Math.PI / 2, front: false },
  ];
  for (const wall of walls) {
    const n = openingsPerFloor(wall.length, a);
    const half = (wall.normal[0] !== 0 ? kind.width : kind.depth) / 2;
    const tangent = [-wall.normal[1]!, wall.normal[0]!];
    const centres = openingCentres(wall.length, n);
    for (let floor = 0; floor < kind.floors; floor++) {
      centres.forEach((c, i) => {
        const door = wall.front && floor === 0 && i === Math.floor((n - 1) / 2);
        const along = c - wall.length / 2;
        const w = (door ? 0.4 : 0.35) * a;
        const h = (door ? 0.75 : 0.42) * a;
        const bottom = door ? 0 : floor * a + 0.35 * a;
        out.push({
          position: [
            (wall.normal[0]! * half + tangent[0]! * along) * S + wall.normal[0]! * 0.002,
            (wall.normal[1]! * half + tangent[1]! * along) * S + wall.normal[1]! * 0.002,
            (bottom + h / 2) * S,
          ],
          turn: wall.turn,
          width: w * S,
          height: h * S,
          door,
        });
      });
    }
  }
  return out;
}

const FENCE_COLORS: Record<string, string> = { Wood: '#7a5634', Picket: '#efeae0', Wire: '#8c9096', Wall: '#a59a8a', Hedge: '#3f6b33' };

function Fence({ kind, opacity }: { kind: Extract<SceneryKind, { type: 'Fence' }>; opacity: number }) {
  const segments = useMemo(() => fenceSegments(kind.points), [kind.points]);
  const h = kind.height * S;
  const solid = kind.style === 'Wall' || kind.style === 'Hedge';
  // Rails: wood 0.06h thick and 0.1h high, picket 0.04h by 0.06h, wires 0.012h; walls and hedges one solid strip.
  const thickness = kind.style === 'Hedge' ? 0.6 * h : kind.style === 'Wall' ? 0.18 * h : kind.style === 'Wire' ? 0.012 * h : kind.style === 'Picket' ? 0.04 * h : 0.06 * h;
  const railHeights = solid ? [0.5] : kind.style === 'Wire' ? [0.35, 0.65, 0.95] : kind.style === 'Picket' ? [0.3, 0.7] : [0.45, 0.85];
  const railSize = solid ? h : kind.style === 'Wire' ? 0.012 * h : kind.style === 'Picket' ? 0.06 * h : 0.1 * h;
  const color = FENCE_COLORS[kind.style] ?? '#7a5634';
  return (
    <group>
      {segments.map((s, i) =>
        railHeights.map((r) => (
          <mesh key={`${i}-${r}`} position={[s.x, s.y, s.z + r * h]} rotation={[0, -s.pitch, s.heading, 'ZYX']} castShadow>
            <boxGeometry args={[s.length, thickness, railSize]} />
            <meshStandardMaterial color={color} roughness={0.9} flatShading transparent={opacity < 1} opacity={opacity} />
          </mesh>
        )),
      )}
      {solid ? null : <FencePosts kind={kind} color={color} opacity={opacity} />}
    </group>
  );
}

function FencePosts({ kind, color, opacity }: { kind: Extract<SceneryKind, { type: 'Fence' }>; color: string; opacity: number }) {
  const posts = useMemo(() => postPositions(kind.points, kind.style === 'Picket' ? kind.post_spacing / 6 : kind.post_spacing), [kind]);
  const ref = useRef<InstancedMesh>(null);
  const h = kind.height * S;
  const side = kind.style === 'Wire' ? 0.05 * h : kind.style === 'Picket' ? 0.07 * h : 0.12 * h;
  const postHeight = kind.style === 'Picket' ? 0.9 * h : h;
  useLayoutEffect(() => {
    const mesh = ref.current;
    if (!mesh) return;
    const m = new Matrix4();
    posts.forEach((p, i) => mesh.setMatrixAt(i, m.makeTranslation(p.x * S, p.y * S, (p.z ?? 0) * S + postHeight / 2)));
    mesh.instanceMatrix.needsUpdate = true;
  }, [posts, postHeight]);
  if (posts.length === 0) return null;
  return (
    <instancedMesh key={posts.length} ref={ref} args={[undefined, undefined, posts.length]} castShadow>
      <boxGeometry args={[side, side, postHeight]} />
      <meshStandardMaterial color={color} roughness={0.9} transparent={opacity < 1} opacity={opacity} />
    </instancedMesh>
  );
}

function postPositions(points: { x: number; y: number; z?: number }[], spacing: number): { x: number; y: number; z: number }[] {
  const out: { x: number; y: number; z: number }[] = [];
  if (points.length < 2 || !(spacing > 0)) return out;
  let carry = 0;
  for (let i = 1; i < points.length; i++) {
    const a = points[i - 1]!;
    const b = points[i]!;
    const length = Math.hypot(b.x - a.x, b.y - a.y);
    for (let d = carry; d < length && out.length < 5000; d += spacing) {
      const t = d / length;
      out.push({ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t, z: (a.z ?? 0) + ((b.z ?? 0) - (a.z ?? 0)) * t });
    }
    carry = Math.max(0, spacing - ((length - carry) % spacing || spacing));
  }
  const last = points[points.length - 1]!;
  out.push({ x: last.x, y: last.y, z: last.z ?? 0 });
  return out;
}

export function TreeBatch({ trees, opacity = 1 }: { trees: TreeInstance[]; opacity?: number }) {
  const parts = useMemo(crownParts, []);
  return (
    <group name="scenery-trees">
      {parts.map((part, i) => (
        <TreePart key={i} part={part} trees={trees.filter((t) => part.variants.includes(t.variant))} opacity={opacity} />
      ))}
    </group>
  );
}

const TRUNK_COLOR = '#5b4030';

function TreePart({ part, trees, opacity }: { part: CrownPart; trees: TreeInstance[]; opacity: number }) {
  const ref = useRef<InstancedMesh>(null);
  useLayoutEffect(() => {
    const mesh = ref.current;
    if (!mesh) return;
    const m = new Matrix4();
    const q = new Quaternion();
    const axis = new Vector3(0, 0, 1);
    const p = new Vector3();
    const s = new Vector3();
    trees.forEach((t, i) => {
      const height = t.height * S;
      m.compose(p.set(t.x * S, t.y * S, t.z * S), q.setFromAxisAngle(axis, t.yaw), s.set(height, height, height));
      mesh.setMatrixAt(i, m);
      if (part.color === 'crown') mesh.setColorAt(i, t.color);
    });
    mesh.instanceMatrix.needsUpdate = true;
    if (mesh.instanceColor) mesh.instanceColor.needsUpdate = true;
    mesh.computeBoundingSphere();
    shadowCulled(mesh);
  }, [trees, part]);
  if (trees.length === 0) return null;
  return (
    <instancedMesh key={trees.length} ref={ref} args={[part.geometry, undefined, trees.length]} castShadow raycast={() => null}>
      <meshStandardMaterial color={part.color === 'trunk' ? TRUNK_COLOR : '#ffffff'} roughness={0.9} flatShading transparent={opacity < 1} opacity={opacity} />
    </instancedMesh>
  );
}
