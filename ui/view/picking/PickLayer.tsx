// While a block or a sensor is being placed: a pick strip over the active path of every shown
// track, which turns clicks into the block's ends or the sensor's stretch (each click taken where
// it was pressed), and the preview of what the clicks so far make.
import { useThree, type ThreeEvent } from '@react-three/fiber';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { MeshStandardMaterial, type BufferGeometry, type Group } from 'three';

import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { drawnCurve, measuringCurve, portPose, type NetworkPosition, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { Colors, trackProfile, ZLayers } from '../scene';
import { boxStrip, framePoints, stripBetween } from '../tracks/trackGeometry';
import { hitPointCount, sensorStripLook } from '../tracks/trackLook';
import { blockPreviewTracks, firstBlockEnd, newBlockName, secondBlockEnd, type BlockPickContext, type PortReference } from './blockPicking';
import { activePathId, measuredPathLength, nearestPort, positionAt } from './pickGeometry';
import { releasedPick, type Press } from './pressedPick';

export interface PickLayerProps {
  tracks: PlacedTrack[];
  infra: ViewCatalogue;
}

const LIFT = 0.004;

const isTurnout = (track: PlacedTrack, infra: ViewCatalogue) => infra.definitions?.[String(track.definition)]?.track_type === 'Turnout';

export function PickLayer({ tracks, infra }: PickLayerProps) {
  const mode = useEditState((s) => (s.appMode === 'Edit' && (s.creationMode === 'block' || s.creationMode === 'sensor') ? s.creationMode : null));
  if (mode === 'block') return <BlockPicker tracks={tracks} infra={infra} />;
  if (mode === 'sensor') return <SensorPicker tracks={tracks} infra={infra} />;
  return null;
}

interface TargetHandlers {
  onPick: (track: PlacedTrack, point: { x: number; y: number }) => void;
  onHover: (track: PlacedTrack, point: { x: number; y: number }) => void;
  onLeave: (track: PlacedTrack) => void;
}

type StripPress = Press<{ track: PlacedTrack; point: { x: number; y: number } }>;

/** An invisible strip over a track's active path, a little above its rails, that takes the pointer first. */
function PickTarget({ track, infra, handlers, onPress }: { track: PlacedTrack; infra: ViewCatalogue; handlers: TargetHandlers; onPress: (press: StripPress) => void }) {
  const pathId = activePathId(track, infra);
  const geometry = useMemo(() => {
    const curve = pathId === null ? null : drawnCurve(track, pathId, infra);
    if (!curve) return null;
    const profile = trackProfile(infra.definitions?.[String(track.definition)]?.scale);
    const frames = framePoints(curve, hitPointCount(curve.lengthMm() * 0.01));
    return boxStrip(frames, 0, profile.sleeperLength, ZLayers.RAIL_MAX + LIFT, ZLayers.RAIL_MAX + LIFT);
  }, [track, pathId, infra]);
  useEffect(() => () => geometry?.dispose(), [geometry]);
  if (!geometry) return null;
  return (
    <group position={[track.position.x * 0.01, track.position.y * 0.01, 0]} rotation={[0, 0, (track.rotation * Math.PI) / 180]}>
      <mesh
        name={`pick-target-${track.id}`}
        geometry={geometry}
        visible={false}
        onPointerDown={(event: ThreeEvent<PointerEvent>) => {
          event.stopPropagation();
          const { button, clientX, clientY } = event.nativeEvent;
          onPress({ target: { track, point: event.point.clone() }, button, x: clientX, y: clientY });
        }}
        onPointerMove={(event: ThreeEvent<PointerEvent>) => {
          event.stopPropagation();
          handlers.onHover(track, event.point);
        }}
        onPointerOut={() => handlers.onLeave(track)}
      />
    </group>
  );
}

function PickTargets({ tracks, infra, handlers, skip }: PickLayerProps & { handlers: TargetHandlers; skip?: (t: PlacedTrack) => boolean }) {
  const group = useRef<Group>(null);
  const invalidate = useThree((s) => s.invalidate);
  // The view draws on demand and a strip's world matrix is only worked out when a frame is drawn:
  // until then the strips would all sit at the scene's origin, and a click made as soon as the
  // guide shows would meet none. Placed now, they take that first click.
  useLayoutEffect(() => {
    group.current?.updateWorldMatrix(true, true);
    invalidate();
  });
  const pressed = useRef<StripPress | null>(null);
  const latestHandlers = useRef(handlers);
  latestHandlers.current = handlers;
  useEffect(() => {
    const onUp = (event: PointerEvent) => {
      const picked = releasedPick(pressed.current, { button: event.button, x: event.clientX, y: event.clientY });
      pressed.current = null;
      if (picked) latestHandlers.current.onPick(picked.track, picked.point);
    };
    window.addEventListener('pointerup', onUp);
    return () => window.removeEventListener('pointerup', onUp);
  }, []);
  const onPress = useCallback((press: StripPress) => {
    pressed.current = press;
  }, []);
  return (
    <group ref={group} name="pick-targets">
      {tracks.filter((t) => !skip?.(t)).map((track) => (
        <PickTarget key={track.id} track={track} infra={infra} handlers={handlers} onPress={onPress} />
      ))}
    </group>
  );
}

function useStripMaterial(color: string, intensity: number) {
  const material = useMemo(() => new MeshStandardMaterial({ metalness: 0.5, roughness: 0.5, color, emissive: color, emissiveIntensity: intensity }), [color, intensity]);
  useEffect(() => () => material.dispose(), [material]);
  return material;
}

function PlacedStrip({ track, geometry, material, name }: { track: PlacedTrack; geometry: BufferGeometry; material: MeshStandardMaterial; name: string }) {
  useEffect(() => () => geometry.dispose(), [geometry]);
  return (
    <group position={[track.position.x * 0.01, track.position.y * 0.01, 0]} rotation={[0, 0, (track.rotation * Math.PI) / 180]}>
      <mesh name={name} geometry={geometry} material={material} raycast={() => null} />
    </group>
  );
}

/** A marker on a picked end, so that the first click shows where it landed. */
function EndMarker({ track, at, name }: { track: PlacedTrack; at: { x: number; y: number; z: number }; name: string }) {
  return (
    <group position={[track.position.x * 0.01, track.position.y * 0.01, 0]} rotation={[0, 0, (track.rotation * Math.PI) / 180]}>
      <mesh name={name} position={[at.x, at.y, at.z + ZLayers.UI_INDICATOR]} raycast={() => null}>
        <sphereGeometry args={[0.035, 20, 20]} />
        <meshStandardMaterial color={Colors.SELECTION} emissive={Colors.SELECTION} emissiveIntensity={Colors.INTENSITY_SELECTED} />
      </mesh>
    </group>
  );
}

const findPath = (from: PortReference, to: PortReference) => invoke<[number, number][]>('find_track_path', { from, to, allowTurnouts: false });

function BlockPicker({ tracks, infra }: PickLayerProps) {
  const { t } = useTranslation();
  const store = useEditStore();
  const first = useEditState((s) => s.blockCreationState) as PortReference | null;
  const boundaries = useEditState((s) => s.pendingBlockBoundaries) as { from: PortReference; to: PortReference } | null;
  const editingBlockId = useEditState((s) => s.editingBlockId);
  const trackToBlock = useMirror((m) => m.infra.trackToBlock);
  const blocks = useMirror((m) => m.infra.blocks.entities) as Record<string, { name?: string }>;
  const [hovered, setHovered] = useState<number | null>(null);
  const [preview, setPreview] = useState<number[]>([]);
  const byId = useMemo(() => new Map(tracks.map((track) => [track.id, track])), [tracks]);

  const context = useMemo<BlockPickContext>(
    () => ({
      trackToBlock: trackToBlock ?? {},
      editingBlockId,
      portsOf: (id) => infra.definitions?.[String(byId.get(id)?.definition)]?.ports ?? [],
      findPath,
    }),
    [trackToBlock, editingBlockId, infra, byId],
  );

  const asked = useRef(0);
  useEffect(() => {
    const ask = ++asked.current;
    const hoveredTrack = hovered === null ? undefined : byId.get(hovered);
    void blockPreviewTracks({ first, boundaries, hovered, hoveredIsTurnout: hoveredTrack ? isTurnout(hoveredTrack, infra) : false }, context).then(
      (ids) => {
        if (ask === asked.current) setPreview(ids);
      },
    );
  }, [first, boundaries, hovered, context, byId, infra]);

  const handlers = useMemo<TargetHandlers>(
    () => ({
      onPick: (track, point) => {
        const port = nearestPort(track, point, infra);
        if (port === null) return;
        const s = store.getState();
        const clicked = { track: track.id, port };
        const start = s.blockCreationState as PortReference | null;
        if (!start) {
          const picked = firstBlockEnd(clicked, context);
          if (picked) s.actions.setBlockCreationState(picked);
          return;
        }
        secondBlockEnd(start, clicked, context).then(
          (ends) => {
            if (!ends) return;
            const now = store.getState();
            const edited = now.editingBlockId === null ? undefined : blocks[String(now.editingBlockId)];
            now.actions.setPendingBlockBoundaries(ends);
            now.actions.setPendingBlockName(edited ? (edited.name ?? '') : newBlockName(t('block.new_block_default_name'), Date.now()));
            now.actions.setBlockCreationState(null);
          },
          (failure: unknown) => console.error('Failed to finalize block selection:', failure),
        );
      },
      onHover: (track) => {
        document.body.style.cursor = 'crosshair';
        setHovered((h) => (h === track.id ? h : track.id));
      },
      onLeave: (track) => {
        document.body.style.cursor = 'default';
        setHovered((h) => (h === track.id ? null : h));
      },
    }),
    [infra, store, context, blocks, t],
  );

  const band = useStripMaterial(Colors.RESERVED, 0.8);
  const firstTrack = first ? byId.get(first.track) : undefined;
  const firstPose = firstTrack && first ? portPose(firstTrack, first.port, infra) : null;
  return (
    <>
      <PickTargets tracks={tracks} infra={infra} handlers={handlers} skip={(track) => isTurnout(track, infra)} />
      <group name="block-pick-preview">
        {preview.map((id) => {
          const track = byId.get(id);
          const pathId = track ? activePathId(track, infra) : null;
          const curve = track && pathId !== null ? drawnCurve(track, pathId, infra) : null;
          if (!track || !curve) return null;
          const profile = trackProfile(infra.definitions?.[String(track.definition)]?.scale);
          const geometry = stripBetween(curve, 0, 1, 40, 2.1 * profile.gauge, ZLayers.BLOCK_MAX + 0.002, 0.012);
          return <PlacedStrip key={`${id}-${pathId}`} track={track} geometry={geometry} material={band} name={`block-preview-${id}`} />;
        })}
      </group>
      {firstTrack && firstPose ? <EndMarker track={firstTrack} at={firstPose.position} name="block-pick-first-end" /> : null}
    </>
  );
}

type Segment = [number, number, number, number];

function SensorPicker({ tracks, infra }: PickLayerProps) {
  const store = useEditStore();
  const first = useEditState((s) => s.sensorCreationState) as NetworkPosition | null;
  const pending = useEditState((s) => s.pendingSensorBoundaries) as { from: NetworkPosition; to: NetworkPosition } | null;
  const [hovered, setHovered] = useState<NetworkPosition | null>(null);
  const [segments, setSegments] = useState<Segment[]>([]);
  const byId = useMemo(() => new Map(tracks.map((track) => [track.id, track])), [tracks]);

  const from = pending?.from ?? first;
  const to = pending?.to ?? hovered;
  const asked = useRef(0);
  useEffect(() => {
    const ask = ++asked.current;
    if (!from || !to) {
      setSegments([]);
      return;
    }
    invoke<Segment[]>('find_simple_path', { from, to }).then(
      (found) => {
        if (ask === asked.current) setSegments(Array.isArray(found) ? found : []);
      },
      () => {
        if (ask === asked.current) setSegments([]);
      },
    );
  }, [from, to]);

  const handlers = useMemo<TargetHandlers>(
    () => ({
      onPick: (track, point) => {
        if (isTurnout(track, infra)) return;
        const position = positionAt(track, point, infra);
        if (!position) return;
        const s = store.getState();
        const start = s.sensorCreationState as NetworkPosition | null;
        if (!start) {
          s.actions.setSensorCreationState(position);
          return;
        }
        s.actions.setPendingSensorBoundaries({ from: start, to: position });
        s.actions.setSensorCreationState(null);
      },
      onHover: (track, point) => {
        if (isTurnout(track, infra)) {
          document.body.style.cursor = 'not-allowed';
          return;
        }
        document.body.style.cursor = 'crosshair';
        const position = positionAt(track, point, infra);
        // Whole millimetres: a pointer that barely moves asks no new path.
        if (position) position.abscissa = Math.round(position.abscissa);
        setHovered((h) => (h && position && h.track_id === position.track_id && h.abscissa === position.abscissa ? h : position));
      },
      onLeave: () => {
        document.body.style.cursor = 'default';
      },
    }),
    [infra, store],
  );

  const look = sensorStripLook(false, false, false);
  const strip = useStripMaterial(look.color, look.intensity);
  const firstTrack = from ? byId.get(from.track_id) : undefined;
  const firstAt = useMemo(() => {
    if (!firstTrack || !from) return null;
    const curve = measuringCurve(firstTrack, from.path_id, infra);
    const length = measuredPathLength(firstTrack, from.path_id, infra);
    if (!curve || !length) return null;
    return curve.getPoint(Math.min(1, Math.max(0, from.abscissa / length)));
  }, [firstTrack, from, infra]);
  return (
    <>
      <PickTargets tracks={tracks} infra={infra} handlers={handlers} />
      <group name="sensor-pick-preview">
        {segments.map(([trackId, pathId, a, b], i) => {
          const track = byId.get(trackId);
          const curve = track ? measuringCurve(track, pathId, infra) : null;
          const length = track ? measuredPathLength(track, pathId, infra) : null;
          if (!track || !curve || !length) return null;
          const gauge = trackProfile(infra.definitions?.[String(track.definition)]?.scale).gauge;
          const geometry = stripBetween(curve, a / length, b / length, 20, 0.5 * gauge, ZLayers.SENSOR_MAX + 0.002, 0.012);
          return <PlacedStrip key={`${i}-${trackId}-${pathId}-${a}-${b}`} track={track} geometry={geometry} material={strip} name={`sensor-preview-${trackId}`} />;
        })}
      </group>
      {firstTrack && firstAt ? <EndMarker track={firstTrack} at={firstAt} name="sensor-pick-first-end" /> : null}
    </>
  );
}
