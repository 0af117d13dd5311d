// The chosen catalogue piece following the pointer on the working level, snapping one of its
// ports onto a free port of the layout; a click (or Enter when snapped) lays it. Near the free end
// the suggestions continue, it shows the current suggestion instead, and a click lays that.
import { useFrame, useThree } from '@react-three/fiber';
import { useEffect, useMemo, useRef, useState } from 'react';
import { Group, MeshBasicMaterial, MeshStandardMaterial, Plane, Vector2, Vector3, type InstancedMesh } from 'three';

import { invoke } from '../../state/bridge';
import { useEditState } from '../../state/edit/EditProvider';
import { workingLevel } from '../../state/edit/levelView';
import type { LevelTable } from '../../state/levelHelpers';
import { useMirror } from '../../state/mirror';
import { useSuggestionStore } from '../../state/suggestions';
import { drawnCurve, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { Colors, RailDims, SCENE_PER_MM, trackProfile } from '../scene';
import { railGeometries, sleeperLayout } from '../tracks/trackGeometry';
import { altHeld, trackAltKey } from './altKey';
import { ghostPin, ghostPointer, pageToNdc } from './ghostPin';
import { placeTrack, type PlaceableDefinition } from './placeTrack';
import { freePorts, snapToFreePort, turned, type Connection, type FreePort } from './snapping';

interface GhostProps {
  tracks: PlacedTrack[];
  infra: ViewCatalogue;
  visibleTrackIds: Set<number> | null;
}

const CLICK_SLOP_PX = 5;
const DEG = Math.PI / 180;

/** Shown while a piece is chosen in edit mode, and no flexible track is being shaped before it. */
export function TrackGhost(props: GhostProps) {
  const chosen = useEditState((s) => (s.appMode === 'Edit' ? s.selectedTrackDef : null)) as PlaceableDefinition | null;
  const shaping = useSuggestionStore((s) => s.shapingTrackId !== null);
  const shown = chosen !== null && !shaping && props.infra.definitions?.[String(chosen.id)] !== undefined;
  useEffect(() => {
    if (shown) return undefined;
    ghostPointer.snapped = false;
    if (useSuggestionStore.getState().pinned) useSuggestionStore.getState().setPinned(false);
    return undefined;
  }, [shown]);
  if (!shown || !chosen) return null;
  return <Ghost key={chosen.id} definition={chosen} {...props} />;
}

interface Pose {
  position: Vector3;
  rotation: number;
  target: FreePort | null;
  movingPort: number | null;
}

function isTextField(element: Element | null): boolean {
  return element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement || (element instanceof HTMLElement && element.isContentEditable);
}

function Ghost({ definition, tracks, infra, visibleTrackIds }: GhostProps & { definition: PlaceableDefinition }) {
  const { gl, camera, raycaster, pointer, invalidate, size } = useThree();
  const group = useRef<Group>(null);
  const ports = useMemo(() => definition.ports ?? [], [definition]);
  const [activeIndex, setActiveIndex] = useState(0);
  const pose = useRef<Pose>({ position: new Vector3(), rotation: 0, target: null, movingPort: null });

  const connections = useMirror((m) => m.infra.connections) as unknown as Connection[];
  const levels = useMirror((m) => m.infra.levels) as LevelTable | undefined;
  const levelView = useEditState((s) => s.levelView);
  const workingAltitude = (workingLevel(levelView, levels) as { altitude?: number } | null)?.altitude ?? 0;
  const free = useMemo(
    () => freePorts(tracks, infra, connections ?? [], { levelVisibility: visibleTrackIds }),
    [tracks, infra, connections, visibleTrackIds],
  );

  useEffect(() => trackAltKey(), []);

  const plane = useMemo(() => new Plane(new Vector3(0, 0, 1), -workingAltitude * SCENE_PER_MM), [workingAltitude]);
  const activePort = ports[activeIndex % Math.max(1, ports.length)];

  // Where the ghost is for a pointer place (device coordinates): the current suggestion while it
  // keeps to it, else under the pointer, snapped to a free port near it.
  const follow = (at: { x: number; y: number }) => {
    const g = group.current;
    if (!g || activePort === undefined) return;
    const pin = pinnedSuggestion();
    if (pin) {
      pose.current = pin;
      ghostPointer.snapped = false;
      g.position.copy(pin.position);
      g.rotation.set(0, 0, pin.rotation);
      return;
    }
    raycaster.setFromCamera(new Vector2(at.x, at.y), camera);
    const hit = raycaster.ray.intersectPlane(plane, new Vector3());
    if (!hit) return;
    const local = infra.ports?.[String(activePort)];
    const current = pose.current;
    const localActive = new Vector3((local?.position.x ?? 0) * SCENE_PER_MM, (local?.position.y ?? 0) * SCENE_PER_MM, 0);
    const origin = hit.clone().sub(turned(localActive, current.rotation));
    const snap = altHeld() ? null : snapToFreePort(ports, origin, current.rotation, free, infra, undefined, 20, true);
    if (snap) {
      pose.current = { position: snap.pos, rotation: snap.rotation, target: snap.target, movingPort: snap.movingPortId };
    } else {
      pose.current = {
        position: new Vector3(origin.x, origin.y, workingAltitude * SCENE_PER_MM + 0.05),
        rotation: current.rotation,
        target: null,
        movingPort: null,
      };
    }
    ghostPointer.snapped = pose.current.target !== null;
    g.position.copy(pose.current.position);
    g.rotation.set(0, 0, pose.current.rotation);
  };
  const followLatest = useRef(follow);
  followLatest.current = follow;
  useFrame(() => follow(pointer));

  /** The current suggestion's pose when it is for this piece and the pointer keeps the ghost to it. */
  function pinnedSuggestion(): Pose | null {
    const s = useSuggestionStore.getState();
    const current = s.candidates[s.index];
    const at = s.anchor;
    const target = current?.defId === definition.id && at ? latest.current.free.find((f) => f.pr.track === at.track && f.pr.port === at.port) : undefined;
    let pinned = false;
    if (current && target) {
      const projected = target.worldPos.clone().project(camera);
      const inView = projected.z > -1 && projected.z < 1;
      const anchor = inView ? { x: ((projected.x + 1) / 2) * size.width, y: ((1 - projected.y) / 2) * size.height } : null;
      const result = ghostPin({ pointer: ghostPointer.pointer, anchor, remembered: ghostPointer.remembered });
      ghostPointer.remembered = result.remembered;
      pinned = result.pinned;
    }
    if (s.pinned !== pinned) s.setPinned(pinned);
    if (!pinned || !current || !target) return null;
    return {
      position: current.pos.clone().setZ(current.altitude * SCENE_PER_MM),
      rotation: current.rotation,
      target,
      movingPort: current.ghostPortId,
    };
  }

  // The newest values for the handlers below, which stay installed while the piece is chosen.
  const latest = useRef({ free, workingAltitude, activePort });
  latest.current = { free, workingAltitude, activePort };

  useEffect(() => {
    const lay = () => {
      const { position, rotation, target, movingPort } = pose.current;
      const { free: targets, workingAltitude: altitude, activePort: active } = latest.current;
      void placeTrack(invoke, definition, infra, targets, {
        position: position.clone(),
        rotation,
        target,
        movingPort: target ? movingPort : (active ?? null),
        altitudeMm: target ? Math.round((position.z / SCENE_PER_MM) * 1000) / 1000 : altitude,
      });
    };
    const canvas = gl.domElement;
    let pressed: { x: number; y: number } | null = null;
    const onDown = (event: PointerEvent) => {
      if (event.button !== 0) return;
      pressed = { x: event.clientX, y: event.clientY };
      if (isTextField(document.activeElement)) (document.activeElement as HTMLElement).blur();
    };
    const onUp = (event: PointerEvent) => {
      const start = pressed;
      pressed = null;
      if (!start || event.button !== 0) return;
      if (Math.hypot(event.clientX - start.x, event.clientY - start.y) > CLICK_SLOP_PX) return;
      // The ghost is put where the click is before it is laid: the frame that would have followed
      // the pointer there may not be drawn yet on a busy machine.
      const rect = canvas.getBoundingClientRect();
      ghostPointer.pointer = { x: event.clientX - rect.left, y: event.clientY - rect.top };
      followLatest.current(pageToNdc({ x: event.clientX, y: event.clientY }, rect));
      const suggestions = useSuggestionStore.getState();
      if (suggestions.pinned) suggestions.place?.();
      else lay();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      if (event.key === 'Tab') {
        event.preventDefault();
        setActiveIndex((i) => (i + 1) % Math.max(1, ports.length));
      } else if (event.key === 'Enter' && !event.metaKey && !event.ctrlKey && !event.altKey && !isTextField(document.activeElement)) {
        if (!pose.current.target) return;
        event.preventDefault();
        lay();
      }
    };
    // The piece follows the pointer: each move asks for a frame.
    const onMove = (event: PointerEvent) => {
      const rect = canvas.getBoundingClientRect();
      ghostPointer.pointer = { x: event.clientX - rect.left, y: event.clientY - rect.top };
      invalidate();
    };
    // A new suggestion or a key taken by the suggestions shows at once.
    const unsubscribe = useSuggestionStore.subscribe(() => invalidate());
    canvas.addEventListener('pointermove', onMove);
    canvas.addEventListener('pointerdown', onDown);
    canvas.addEventListener('pointerup', onUp);
    window.addEventListener('keydown', onKey);
    return () => {
      canvas.removeEventListener('pointermove', onMove);
      canvas.removeEventListener('pointerdown', onDown);
      canvas.removeEventListener('pointerup', onUp);
      window.removeEventListener('keydown', onKey);
      unsubscribe();
    };
  }, [gl, definition, infra, ports.length, invalidate]);

  return (
    <group ref={group} name="track-ghost">
      <GhostBody definition={definition} infra={infra} />
      {ports.map((port) => (
        <PortRing key={port} infra={infra} port={port} active={port === activePort} />
      ))}
    </group>
  );
}

/** Each path of the piece as rails and sleepers, see-through in the selection colour. */
function GhostBody({ definition, infra }: { definition: PlaceableDefinition; infra: ViewCatalogue }) {
  const profile = trackProfile(definition.scale);
  const built = useMemo(() => {
    const bare: PlacedTrack = { id: -1, definition: definition.id, position: { x: 0, y: 0 }, rotation: 0 };
    return (definition.paths ?? []).flatMap((pathId) => {
      const curve = drawnCurve(bare, pathId, infra);
      if (!curve) return [];
      const length = curve.lengthMm() * SCENE_PER_MM;
      return [{ pathId, rails: railGeometries(curve, length, profile), sleepers: sleeperLayout(curve, length, profile, 1) }];
    });
  }, [definition, infra, profile]);
  const material = useMemo(() => new MeshStandardMaterial({ color: Colors.SELECTION, emissive: Colors.SELECTION, emissiveIntensity: 0.4, transparent: true, opacity: 0.8, depthWrite: false }), []);
  useEffect(
    () => () => {
      material.dispose();
      for (const part of built) part.rails.forEach((g) => g.dispose());
    },
    [material, built],
  );
  return (
    <>
      {built.map((part) => (
        <group key={part.pathId} name={`ghost-path-${part.pathId}`}>
          <mesh geometry={part.rails[0]} material={material} raycast={() => null} />
          <mesh geometry={part.rails[1]} material={material} raycast={() => null} />
          <GhostSleepers layout={part.sleepers} length={profile.sleeperLength} material={material} />
        </group>
      ))}
    </>
  );
}

function GhostSleepers({ layout, length, material }: { layout: ReturnType<typeof sleeperLayout>; length: number; material: MeshStandardMaterial }) {
  const mesh = useRef<InstancedMesh>(null);
  useEffect(() => {
    const instanced = mesh.current;
    if (!instanced) return;
    layout.matrices.forEach((matrix, i) => instanced.setMatrixAt(i, matrix));
    instanced.instanceMatrix.needsUpdate = true;
  }, [layout]);
  return (
    <instancedMesh ref={mesh} args={[undefined, material, layout.count]} raycast={() => null}>
      <boxGeometry args={[layout.width, length, RailDims.SLEEPER_THICKNESS]} />
    </instancedMesh>
  );
}

function PortRing({ infra, port, active }: { infra: ViewCatalogue; port: number; active: boolean }) {
  const at = infra.ports?.[String(port)];
  const material = useMemo(
    () => new MeshBasicMaterial({ color: active ? Colors.GHOST_ACTIVE : '#ffffff', transparent: true, opacity: active ? 1 : 0.2, toneMapped: false }),
    [active],
  );
  useEffect(() => () => material.dispose(), [material]);
  if (!at) return null;
  return (
    <mesh name={active ? 'ghost-port-active' : 'ghost-port'} position={[at.position.x * SCENE_PER_MM, at.position.y * SCENE_PER_MM, 0.06]} rotation={[0, 0, at.rotation * DEG]} material={material} raycast={() => null}>
      <ringGeometry args={[0.02, 0.035, 16]} />
    </mesh>
  );
}
