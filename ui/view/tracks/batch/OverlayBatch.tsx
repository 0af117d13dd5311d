// The sensor strips and the connection markers of every batched track, each kind in one draw:
// strips merged and coloured from their own look table, markers as instanced spheres.
import type { ThreeEvent } from '@react-three/fiber';
import { useFrame, useThree } from '@react-three/fiber';
import { useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import { InstancedMesh, Matrix4, MeshStandardMaterial, SphereGeometry, Vector3, type BufferGeometry } from 'three';

import { useEditStore } from '../../../state/edit/EditProvider';
import { measuringCurve, portPose, type PlacedTrack, type ViewCatalogue } from '../../geometry';
import { trackProfile, ZLayers } from '../../scene';
import { faultPulse, sensorStripLook } from '../trackLook';
import { stripBetween } from '../trackGeometry';
import { clickSensor, pointerOutOfOverlay, pointerOverSensor } from '../trackPointer';
import type { SensorPiece, TrackShown } from '../trackShown';
import { batchedMaterial, LookTable, pointAtTable } from './lookTable';
import { mergeSlots } from './merge';
import { lazily, pickGeometry, raycastPieces, type PickPiece } from './pick';
import { trackMatrix, worldBuffers, type Buffers } from './trackParts';
import { Sphere } from 'three';

interface Placed<T> {
  track: PlacedTrack;
  item: T;
}

/** The same list when every entry is the same track and an equal item: nothing to rebuild. */
function useStableList<T>(list: Placed<T>[], same: (a: T, b: T) => boolean): Placed<T>[] {
  const held = useRef<Placed<T>[]>(list);
  const before = held.current;
  const equal = before.length === list.length && before.every((e, i) => e.track === list[i]?.track && same(e.item, list[i]!.item));
  if (!equal) held.current = list;
  return held.current;
}

const sensorShape = lazily((_track: PlacedTrack) => new Map<string, { buffers: Buffers; sphere: Sphere } | null>());

function sensorBuffers(track: PlacedTrack, piece: SensorPiece, infra: ViewCatalogue, projectScale: unknown) {
  const shapes = sensorShape(track);
  const key = `${piece.pathId}:${piece.from}:${piece.to}`;
  if (shapes.has(key)) return shapes.get(key) ?? null;
  const definition = infra.definitions?.[String(track.definition)];
  const path = infra.paths?.[`${track.definition}_${piece.pathId}`];
  const curve = measuringCurve(track, piece.pathId, infra);
  const length = track.flexible_data?.length ?? path?.length ?? 0;
  let built = null;
  if (curve && path && length > 0) {
    const gauge = trackProfile(definition?.scale, projectScale).gauge;
    const matrix = trackMatrix(track);
    const geometry = stripBetween(curve, piece.from / length, piece.to / length, 20, 0.5 * gauge, ZLayers.SENSOR_MAX, 0.01);
    geometry.computeBoundingSphere();
    const sphere = (geometry.boundingSphere ?? new Sphere()).clone().applyMatrix4(matrix);
    built = { buffers: worldBuffers([geometry], matrix), sphere };
  }
  shapes.set(key, built);
  return built;
}

const sameShape = (a: SensorPiece, b: SensorPiece) => a.sensorId === b.sensorId && a.pathId === b.pathId && a.from === b.from && a.to === b.to;

export function SensorBatch({ tracks, shown, infra, projectScale }: { tracks: PlacedTrack[]; shown: Map<number, TrackShown>; infra: ViewCatalogue; projectScale?: unknown }) {
  const store = useEditStore();
  const { invalidate } = useThree();
  const all = useMemo(() => tracks.flatMap((track) => (shown.get(track.id)?.sensors ?? []).map((item) => ({ track, item }))), [tracks, shown]);
  const pieces = useStableList(all, sameShape);
  const materials = useMemo(() => {
    const table = new LookTable();
    return { table, strip: batchedMaterial(table, 'rail', { metalness: 0.5, roughness: 0.5 }) };
  }, []);
  useEffect(() => () => {
    materials.strip.dispose();
    materials.table.dispose();
  }, [materials]);
  const built = useMemo(() => {
    const shapes = pieces.map(({ track, item }) => sensorBuffers(track, item, infra, projectScale));
    const geometry = mergeSlots(shapes.flatMap((shape, slot) => (shape ? [{ slot, buffers: shape.buffers }] : [])));
    const pick: PickPiece[] = shapes.flatMap((shape, slot) => {
      if (!shape) return [];
      const geometryOf = lazily((b: Buffers) => pickGeometry(b));
      return [{ slot, sphere: shape.sphere, geometry: () => geometryOf(shape.buffers) }];
    });
    return { geometry, pick };
  }, [pieces, infra, projectScale]);
  useEffect(() => () => built.geometry?.dispose(), [built]);
  useLayoutEffect(() => {
    materials.table.reserve(all.length);
    pointAtTable(materials.strip, materials.table);
    let changed = false;
    all.forEach(({ item }, slot) => {
      const look = sensorStripLook(item.active, item.selected, item.hovered);
      changed = materials.table.set(slot, 'rail', { color: look.color, emissive: look.color, intensity: look.intensity }) || changed;
    });
    if (changed) invalidate();
  }, [all, materials, invalidate]);
  const hit = useMemo(() => {
    const object = new InstancedMesh(undefined, undefined, 0);
    object.visible = false;
    object.name = 'sensor-strip-hitbox';
    return object;
  }, []);
  hit.raycast = (raycaster, hits) => raycastPieces(hit, built.pick, raycaster, hits);
  const sensorAt = (event: { instanceId?: number | undefined }) => (event.instanceId === undefined ? undefined : pieces[event.instanceId]?.item.sensorId);
  if (!built.geometry) return null;
  return (
    <group name="sensor-strips" userData={{ drawnTracks: () => pieces.map(({ item }) => `sensor-strip-${item.sensorId}`) }}>
      <mesh name="sensor-strips-batch" geometry={built.geometry as BufferGeometry} material={materials.strip} frustumCulled={false} raycast={() => {}} />
      <primitive
        object={hit}
        onClick={(event: ThreeEvent<MouseEvent>) => {
          const id = sensorAt(event);
          if (id !== undefined) clickSensor(store, id, event);
        }}
        onPointerOver={(event: ThreeEvent<PointerEvent>) => {
          const id = sensorAt(event);
          if (id !== undefined) pointerOverSensor(store, id, event);
        }}
        onPointerOut={() => pointerOutOfOverlay(store)}
      />
    </group>
  );
}

interface Marker {
  port: number;
  faulty: boolean;
}

const sameMarker = (a: Marker, b: Marker) => a.port === b.port && a.faulty === b.faulty;

function markerPositions(list: Placed<Marker>[], infra: ViewCatalogue, faulty: boolean): Vector3[] {
  const out: Vector3[] = [];
  for (const { track, item } of list) {
    if (item.faulty !== faulty) continue;
    const pose = portPose(track, item.port, infra);
    if (!pose) continue;
    const local = pose.position.clone().add(new Vector3(0, 0, faulty ? ZLayers.UI_INDICATOR : 0.02));
    out.push(local.applyMatrix4(trackMatrix(track)));
  }
  return out;
}

function useSpheres(radius: number, segments: [number, number], material: MeshStandardMaterial, positions: Vector3[], name: string): InstancedMesh | null {
  const mesh = useMemo(() => {
    if (positions.length === 0) return null;
    const instanced = new InstancedMesh(new SphereGeometry(radius, ...segments), material, positions.length);
    const m = new Matrix4();
    positions.forEach((p, i) => instanced.setMatrixAt(i, m.makeTranslation(p.x, p.y, p.z)));
    instanced.name = name;
    instanced.frustumCulled = false;
    instanced.raycast = () => {};
    return instanced;
  }, [radius, segments, material, positions, name]);
  useEffect(() => () => {
    mesh?.geometry.dispose();
    mesh?.dispose();
  }, [mesh]);
  return mesh;
}

const LINK_SEGMENTS: [number, number] = [12, 8];
const FAULT_SEGMENTS: [number, number] = [24, 24];

/** The connected ports (edit mode) and the faulty ones (pulsing) of every batched track. */
export function MarkerBatch({ tracks, shown, infra }: { tracks: PlacedTrack[]; shown: Map<number, TrackShown>; infra: ViewCatalogue }) {
  const all = useMemo(() => tracks.flatMap((track) => (shown.get(track.id)?.markers ?? []).map((item) => ({ track, item }))), [tracks, shown]);
  const markers = useStableList(all, sameMarker);
  const links = useMemo(() => markerPositions(markers, infra, false), [markers, infra]);
  const faults = useMemo(() => markerPositions(markers, infra, true), [markers, infra]);
  const materials = useMemo(
    () => ({
      link: new MeshStandardMaterial({ color: '#94a3b8', emissive: '#94a3b8', emissiveIntensity: 0.3 }),
      fault: new MeshStandardMaterial({ color: '#dc2626', emissive: '#dc2626', emissiveIntensity: 0.5, transparent: true, depthWrite: false }),
    }),
    [],
  );
  useEffect(() => () => {
    materials.link.dispose();
    materials.fault.dispose();
  }, [materials]);
  // A connected port's dot is 2 mm across, a few pixels on screen: 12 by 8 faces draw it as
  // round as 24 by 24 did, and a layout has two of them per track.
  const linkMesh = useSpheres(0.02, LINK_SEGMENTS, materials.link, links, 'connection-marker');
  const faultMesh = useSpheres(0.06, FAULT_SEGMENTS, materials.fault, faults, 'connection-fault');
  const scratch = useMemo(() => new Matrix4(), []);
  useFrame(({ clock, invalidate }) => {
    if (!faultMesh) return;
    invalidate();
    const pulse = faultPulse(clock.getElapsedTime());
    faults.forEach((p, i) => faultMesh.setMatrixAt(i, scratch.makeScale(pulse.scale, pulse.scale, pulse.scale).setPosition(p.x, p.y, p.z)));
    faultMesh.instanceMatrix.needsUpdate = true;
    materials.fault.opacity = pulse.opacity;
    materials.fault.emissiveIntensity = pulse.intensity;
  });
  return (
    <>
      {linkMesh ? <primitive object={linkMesh} /> : null}
      {faultMesh ? <primitive object={faultMesh} /> : null}
    </>
  );
}
