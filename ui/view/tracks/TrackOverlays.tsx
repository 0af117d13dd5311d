// What sits on the rails of one track: block bands by occupancy and reservation, sensor
// segments, connection markers (pulsing where the check found a fault) and the flash of a
// turnout that changed its path.
import type { ThreeEvent } from '@react-three/fiber';
import { useFrame, useThree } from '@react-three/fiber';
import { useEffect, useMemo, useRef, useState } from 'react';
import { DoubleSide, MeshStandardMaterial, Vector3, type Mesh, type MeshBasicMaterial } from 'three';

import { useEditStore } from '../../state/edit/EditProvider';
import { drawnCurve, measuringCurve, portPose, worldPerPixel, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { ZLayers, type TrackProfile } from '../scene';
import { blockBandLook, faultPulse, FLASH_MS, flashFrame, sensorStripLook, type BlockLike } from './trackLook';
import { stripBetween } from './trackGeometry';
import { BlockNames } from './BlockName';
import { clickBlock, clickSensor, pointerOutOfOverlay, pointerOverBlock, pointerOverSensor } from './trackPointer';
import type { PortMarker, SensorPiece, TrackShown } from './trackShown';

interface OverlayProps {
  track: PlacedTrack;
  infra: ViewCatalogue;
  profile: TrackProfile;
}

export function TrackOverlays({ shown, ...props }: OverlayProps & { shown: TrackShown }) {
  return (
    <>
      {shown.block ? <BlockBands {...props} block={shown.block} selected={shown.blockSelected} hovered={shown.blockHovered} /> : null}
      <BlockNames track={props.track} infra={props.infra} blocks={shown.startingBlocks} />
      {shown.sensors.map((piece, i) => (
        <SensorStrip key={`${piece.sensorId}-${i}`} {...props} piece={piece} />
      ))}
      <ConnectionMarkers {...props} markers={shown.markers} />
      <TurnoutFlash {...props} snapshot={shown.snapshot} />
    </>
  );
}

function useLitMaterial(color: string, intensity: number) {
  const [material] = useState(() => new MeshStandardMaterial({ metalness: 0.5, roughness: 0.5 }));
  useEffect(() => {
    material.color.set(color);
    material.emissive.set(color);
    material.emissiveIntensity = intensity;
  }, [material, color, intensity]);
  useEffect(() => () => material.dispose(), [material]);
  return material;
}

interface BandProps extends OverlayProps {
  block: BlockLike;
  selected: boolean;
  hovered: boolean;
}

function BlockBands(props: BandProps) {
  const definition = props.infra.definitions?.[String(props.track.definition)];
  return (
    <>
      {(definition?.paths ?? []).map((pathId) => (
        <BlockBand key={pathId} {...props} pathId={pathId} />
      ))}
    </>
  );
}

function BlockBand({ track, infra, profile, pathId, block, selected, hovered }: BandProps & { pathId: number }) {
  const store = useEditStore();
  const curve = useMemo(() => drawnCurve(track, pathId, infra), [track, pathId, infra]);
  const geometry = useMemo(
    () => (curve ? stripBetween(curve, 0, 1, 40, 2.1 * profile.gauge, ZLayers.BLOCK_MAX, 0.01) : null),
    [curve, profile.gauge],
  );
  useEffect(() => () => geometry?.dispose(), [geometry]);
  const look = blockBandLook(block, selected, hovered);
  const material = useLitMaterial(look.color, look.intensity);
  if (!geometry) return null;
  return (
    <mesh
      name={`block-strip-${block.id}`}
      geometry={geometry}
      material={material}
      onClick={(event: ThreeEvent<MouseEvent>) => clickBlock(store, block.id, event)}
      onPointerOver={(event: ThreeEvent<PointerEvent>) => pointerOverBlock(store, block.id, event)}
      onPointerOut={() => pointerOutOfOverlay(store)}
    />
  );
}

function SensorStrip({ track, infra, profile, piece }: OverlayProps & { piece: SensorPiece }) {
  const store = useEditStore();
  const { sensorId, pathId, from, to, active, selected, hovered } = piece;
  const path = infra.paths?.[`${track.definition}_${pathId}`];
  const curve = useMemo(() => measuringCurve(track, pathId, infra), [track, pathId, infra]);
  const geometry = useMemo(() => {
    if (!curve || !path) return null;
    const length = track.flexible_data?.length ?? path.length;
    if (!(length > 0)) return null;
    return stripBetween(curve, from / length, to / length, 20, 0.5 * profile.gauge, ZLayers.SENSOR_MAX, 0.01);
  }, [curve, path, track, from, to, profile.gauge]);
  useEffect(() => () => geometry?.dispose(), [geometry]);
  const look = sensorStripLook(active, selected, hovered);
  const material = useLitMaterial(look.color, look.intensity);
  if (!geometry) return null;
  return (
    <mesh
      name={`sensor-strip-${sensorId}`}
      geometry={geometry}
      material={material}
      onClick={(event: ThreeEvent<MouseEvent>) => clickSensor(store, sensorId, event)}
      onPointerOver={(event: ThreeEvent<PointerEvent>) => pointerOverSensor(store, sensorId, event)}
      onPointerOut={() => pointerOutOfOverlay(store)}
    />
  );
}

function ConnectionMarkers({ track, infra, markers }: OverlayProps & { markers: PortMarker[] }) {
  const placed = useMemo(() => {
    const list: { port: number; faulty: boolean; position: Vector3 }[] = [];
    for (const { port, faulty } of markers) {
      const pose = portPose(track, port, infra);
      if (!pose) continue;
      list.push({ port, faulty, position: pose.position.clone().add(new Vector3(0, 0, faulty ? ZLayers.UI_INDICATOR : 0.02)) });
    }
    return list;
  }, [markers, track, infra]);
  return (
    <>
      {placed.map((m) => (m.faulty ? <FaultMarker key={m.port} position={m.position} /> : <LinkMarker key={m.port} position={m.position} />))}
    </>
  );
}

function LinkMarker({ position }: { position: Vector3 }) {
  return (
    <mesh name="connection-marker" position={position}>
      <sphereGeometry args={[0.02, 24, 24]} />
      <meshStandardMaterial color="#94a3b8" emissive="#94a3b8" emissiveIntensity={0.3} />
    </mesh>
  );
}

function FaultMarker({ position }: { position: Vector3 }) {
  const mesh = useRef<Mesh>(null);
  useFrame(({ clock, invalidate }) => {
    const m = mesh.current;
    if (!m) return;
    invalidate();
    const pulse = faultPulse(clock.getElapsedTime());
    m.scale.setScalar(pulse.scale);
    const material = m.material as MeshStandardMaterial;
    material.opacity = pulse.opacity;
    material.emissiveIntensity = pulse.intensity;
  });
  return (
    <mesh ref={mesh} name="connection-fault" position={position}>
      <sphereGeometry args={[0.06, 24, 24]} />
      <meshStandardMaterial color="#dc2626" emissive="#dc2626" emissiveIntensity={0.5} transparent depthWrite={false} />
    </mesh>
  );
}

/** A ring and a disc over a turnout that just changed its path; a reload does not flash. */
export function TurnoutFlash({ track, infra, snapshot }: OverlayProps & { snapshot: number }) {
  const definition = infra.definitions?.[String(track.definition)];
  const seen = useRef<{ path: unknown; snapshot: number } | null>(null);
  const started = useRef<number | null>(null);
  const ring = useRef<Mesh>(null);
  const disc = useRef<Mesh>(null);
  const { camera, size, invalidate } = useThree();

  const turnout = definition?.track_type === 'Turnout';
  useEffect(() => {
    const previous = seen.current;
    seen.current = { path: track.active_path_id, snapshot };
    if (turnout && previous && previous.snapshot === snapshot && previous.path !== track.active_path_id) {
      started.current = performance.now();
      invalidate();
    }
  }, [turnout, track.active_path_id, snapshot, invalidate]);

  const { centre, radius } = useMemo(() => {
    const points = (definition?.ports ?? [])
      .map((id) => portPose(track, id, infra)?.position)
      .filter((p): p is Vector3 => Boolean(p));
    if (points.length === 0) return { centre: new Vector3(), radius: 0 };
    const min = points.reduce((a, p) => a.min(p), points[0]!.clone());
    const max = points.reduce((a, p) => a.max(p), points[0]!.clone());
    const mid = min.add(max).multiplyScalar(0.5);
    const reach = Math.max(...points.map((p) => Math.hypot(p.x - mid.x, p.y - mid.y)));
    return { centre: mid.add(new Vector3(0, 0, ZLayers.UI_INDICATOR)), radius: 1.15 * reach };
  }, [definition, track, infra]);

  useFrame(() => {
    const r = ring.current;
    const d = disc.current;
    if (!r || !d) return;
    const start = started.current;
    const elapsed = start === null ? FLASH_MS : performance.now() - start;
    if (elapsed < FLASH_MS) invalidate();
    const frame = flashFrame(elapsed);
    const world = r.parent ? r.parent.localToWorld(centre.clone()) : centre;
    const size28 = 28 * worldPerPixel(camera as never, size.height, world);
    const scale = Math.max(radius, size28);
    r.scale.setScalar(scale * frame.ringScale);
    d.scale.setScalar(scale);
    (r.material as MeshBasicMaterial).opacity = frame.ringOpacity;
    (d.material as MeshBasicMaterial).opacity = frame.discOpacity;
    r.visible = frame.ringOpacity > 0;
    d.visible = frame.discOpacity > 0;
  });

  if (!turnout) return null;
  return (
    <group position={centre}>
      <mesh ref={disc} name="turnout-flash-disc" renderOrder={999} raycast={() => null} visible={false}>
        <circleGeometry args={[1, 64]} />
        <meshBasicMaterial color="#22d3ee" transparent depthTest={false} depthWrite={false} toneMapped={false} side={DoubleSide} />
      </mesh>
      <mesh ref={ring} name="turnout-flash-ring" renderOrder={1000} raycast={() => null} visible={false}>
        <ringGeometry args={[0.82, 1, 64]} />
        <meshBasicMaterial color="#22d3ee" transparent depthTest={false} depthWrite={false} toneMapped={false} side={DoubleSide} />
      </mesh>
    </group>
  );
}

