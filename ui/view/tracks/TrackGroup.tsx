// Every visible placed track: the batch draws them all at once; what one track shows on its own
// (halo, labels, flash, block names) and a track being dragged are drawn per track.
import type { ThreeEvent } from '@react-three/fiber';
import { useFrame, useThree } from '@react-three/fiber';
import { memo, useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import {
  BufferGeometry,
  Color,
  DoubleSide,
  InstancedMesh,
  MeshStandardMaterial,
  ShaderMaterial,
  type Mesh,
} from 'three';

import { useShallow } from 'zustand/react/shallow';

import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { drawnCurve, worldPerPixel, type PlacedTrack, type TrackCurve, type ViewCatalogue } from '../geometry';
import { RailDims, trackProfile, type TrackProfile } from '../scene';
import { TrackLabels } from './TrackLabels';
import { TrackOverlays, TurnoutFlash } from './TrackOverlays';
import { BlockNameAtlas } from './batch/BlockNameAtlas';
import { MarkerBatch, SensorBatch } from './batch/OverlayBatch';
import { TrackBatch } from './batch/TrackBatch';
import { clickTrack, pointerOutOfTrack, pointerOverTrack, pressTrack, type PressedAt } from './trackPointer';
import { useViewOptions } from './ViewOptions';
import { haloColour, haloVariant, railLook, sleeperDensity, sleeperLook, type HaloVariant } from './trackLook';
import { useGroupDrag } from '../placement/groupDrag';
import { tracksShown, type TrackShown } from './trackShown';
import { haloGeometry, hitGeometry, railGeometries, sleeperLayout } from './trackGeometry';

export interface TrackGroupProps {
  tracks: PlacedTrack[];
  infra: ViewCatalogue;
  isLightMode: boolean;
  projectScale?: unknown;
  onToggleTurnout?: (trackId: number) => void;
}

const NO_SHOWN: TrackShown = {
  selected: false,
  preview: false,
  hovered: false,
  hoverable: false,
  blockSelected: false,
  blockHovered: false,
  sensors: [],
  markers: [],
  startingBlocks: [],
  snapshot: 0,
};

/** The mirror and edit state read once for all tracks; each track gets only its own part. */
function useTracksShown(tracks: PlacedTrack[], infra: ViewCatalogue): Map<number, TrackShown> {
  const mirror = useMirror(
    useShallow((m) => ({
      trackToBlock: m.infra.trackToBlock,
      blocks: m.infra.blocks.entities,
      sensors: m.infra.sensors.entities,
      sensorSegments: m.sensorSegments,
      connections: m.infra.connections,
      connectivityIssues: m.infra.connectivityIssues,
      speedLimits: m.infra.speedLimits,
      snapshotVersion: m.snapshotVersion,
    })),
  );
  const edit = useEditState(
    useShallow((s) => ({
      appMode: s.appMode,
      creationMode: s.creationMode,
      selection: s.selection,
      hoveredSelection: s.hoveredSelection,
      selectedTrackIds: s.selectedTrackIds,
      boxPreviewTrackIds: s.boxPreviewTrackIds,
      editingBlockId: s.editingBlockId,
      editingSensorId: s.editingSensorId,
    })),
  );
  const shapes = useMemo(
    () =>
      tracks.map((track) => {
        const definition = infra.definitions?.[String(track.definition)];
        return { id: track.id, turnout: definition?.track_type === 'Turnout', ports: definition?.ports ?? [] };
      }),
    [tracks, infra],
  );
  const previous = useRef(new Map<number, TrackShown>());
  return useMemo(() => {
    const shown = tracksShown(shapes, mirror, edit, previous.current);
    previous.current = shown;
    return shown;
  }, [shapes, mirror, edit]);
}

export function TrackGroup({ tracks, infra, isLightMode, projectScale, onToggleTurnout }: TrackGroupProps) {
  const shown = useTracksShown(tracks, infra);
  const { labels, metadata } = useViewOptions();
  // Only which tracks are dragged splits the layout; their poses move them on their own.
  const draggedKey = useGroupDrag((s) => [...s.poses.keys()].sort((a, b) => a - b).join(','));
  const { batched, dragged } = useMemo(() => {
    const ids = new Set(draggedKey === '' ? [] : draggedKey.split(',').map(Number));
    return { batched: ids.size === 0 ? tracks : tracks.filter((t) => !ids.has(t.id)), dragged: tracks.filter((t) => ids.has(t.id)) };
  }, [tracks, draggedKey]);
  const everyLabel = labels.trackReference || labels.trackId || labels.ports || labels.paths;
  const diverging = Boolean(metadata?.diverging_speed);
  return (
    <group name="tracks">
      <TrackBatch tracks={batched} shown={shown} infra={infra} isLightMode={isLightMode} projectScale={projectScale} {...(onToggleTurnout ? { onToggleTurnout } : {})} />
      <SensorBatch tracks={batched} shown={shown} infra={infra} projectScale={projectScale} />
      <MarkerBatch tracks={batched} shown={shown} infra={infra} />
      <BlockNameAtlas tracks={batched} shown={shown} infra={infra} />
      {batched.map((track) => {
        const s = shown.get(track.id) ?? NO_SHOWN;
        const definition = infra.definitions?.[String(track.definition)];
        if (!definition) return null;
        const turnout = definition.track_type === 'Turnout';
        const halo = haloVariant(s.selected, s.preview, s.hoverable && s.hovered);
        const signs = labels.speedLimits && (s.trackLimit !== undefined || s.startingBlocks.some((b) => b.limit !== undefined) || (turnout && (diverging || s.divergingLimit !== undefined)));
        if (!halo && !turnout && !everyLabel && !signs) return null;
        return (
          <TrackExtras
            key={track.id}
            track={track}
            shown={s}
            infra={infra}
            halo={halo}
            light={isLightMode}
            profile={trackProfile(definition.scale, projectScale)}
            turnout={turnout}
            labelled={everyLabel || Boolean(signs)}
          />
        );
      })}
      {dragged.map((track) => (
        <TrackItem
          key={track.id}
          track={track}
          shown={shown.get(track.id) ?? NO_SHOWN}
          infra={infra}
          isLightMode={isLightMode}
          projectScale={projectScale}
          {...(onToggleTurnout ? { onToggleTurnout } : {})}
        />
      ))}
    </group>
  );
}

interface ExtrasProps {
  track: PlacedTrack;
  shown: TrackShown;
  infra: ViewCatalogue;
  halo: HaloVariant | null;
  light: boolean;
  profile: TrackProfile;
  turnout: boolean;
  labelled: boolean;
}

/** What a batched track draws on its own: its halo, its labels and signs, its flash. */
const TrackExtras = memo(function TrackExtras({ track, shown, infra, halo, light, profile, turnout, labelled }: ExtrasProps) {
  const definition = infra.definitions?.[String(track.definition)];
  return (
    <group position={[track.position.x * 0.01, track.position.y * 0.01, 0]} rotation={[0, 0, (track.rotation * Math.PI) / 180]}>
      {halo
        ? (definition?.paths ?? []).map((pathId) => (
            <PathHalo key={pathId} track={track} pathId={pathId} infra={infra} profile={profile} colour={haloColour(halo, light)} />
          ))
        : null}
      {turnout ? <TurnoutFlash track={track} infra={infra} profile={profile} snapshot={shown.snapshot} /> : null}
      {labelled ? <TrackLabels track={track} shown={shown} infra={infra} /> : null}
    </group>
  );
});

function PathHalo({ track, pathId, infra, profile, colour }: { track: PlacedTrack; pathId: number; infra: ViewCatalogue; profile: TrackProfile; colour: string }) {
  const curve = useMemo(() => drawnCurve(track, pathId, infra), [track, pathId, infra]);
  const geometry = useMemo(() => (curve ? haloGeometry(curve, curve.lengthMm() * 0.01) : null), [curve]);
  useEffect(() => () => geometry?.dispose(), [geometry]);
  if (!curve || !geometry) return null;
  return <Halo geometry={geometry} curve={curve} profile={profile} colour={colour} />;
}

interface TrackItemProps {
  track: PlacedTrack;
  shown: TrackShown;
  infra: ViewCatalogue;
  isLightMode: boolean;
  projectScale?: unknown;
  onToggleTurnout?: (trackId: number) => void;
}

const TrackItem = memo(function TrackItem({ track, shown, infra, isLightMode, projectScale, onToggleTurnout }: TrackItemProps) {
  const definition = infra.definitions?.[String(track.definition)];
  const store = useEditStore();
  const { selected, preview, hovered, hoverable } = shown;
  const pressed: PressedAt = useRef(null);
  // Drawn where the group drag has it, until the move is stored.
  const dragged = useGroupDrag((s) => s.poses.get(track.id));
  if (!definition) return null;

  const turnout = definition.track_type === 'Turnout';
  const profile = trackProfile(definition.scale, projectScale);

  const target = { id: track.id, turnout };
  const onClick = (event: ThreeEvent<MouseEvent>) => clickTrack(store, target, pressed, event, onToggleTurnout);
  const onPointerOver = (event: ThreeEvent<PointerEvent>) => pointerOverTrack(store, target, event);
  const onPointerOut = () => pointerOutOfTrack(store, track.id);

  const halo = haloVariant(selected, preview, hoverable && hovered);
  return (
    <group
      name={`track-${track.id}`}
      position={dragged ? [dragged.x, dragged.y, 0] : [track.position.x * 0.01, track.position.y * 0.01, 0]}
      rotation={[0, 0, dragged ? dragged.rotation : (track.rotation * Math.PI) / 180]}
      onClick={onClick}
      onPointerDown={(event) => pressTrack(pressed, event)}
      onPointerOver={onPointerOver}
      onPointerOut={onPointerOut}
    >
      {(definition.paths ?? []).map((pathId) => {
        const active = !turnout || track.active_path_id === pathId;
        return (
          <PathItem
            key={pathId}
            track={track}
            pathId={pathId}
            infra={infra}
            profile={profile}
            state={{ selected, hovered, activeTurnoutPath: turnout && active, translucent: false, light: isLightMode }}
            halo={halo}
          />
        );
      })}
      <TrackOverlays track={track} shown={shown} infra={infra} profile={profile} />
      <TrackLabels track={track} shown={shown} infra={infra} />
    </group>
  );
});

interface PathItemProps {
  track: PlacedTrack;
  pathId: number;
  infra: ViewCatalogue;
  profile: TrackProfile;
  state: Parameters<typeof railLook>[0];
  halo: HaloVariant | null;
}

function PathItem({ track, pathId, infra, profile, state, halo }: PathItemProps) {
  const definition = infra.definitions?.[String(track.definition)];
  const path = infra.paths?.[`${track.definition}_${pathId}`];
  const curve = useMemo(() => drawnCurve(track, pathId, infra), [track, pathId, infra]);
  const density = useMemo(() => sleeperDensity(track, definition, path), [track, definition, path]);
  const built = useMemo(() => {
    if (!curve) return null;
    const length = curve.plan.getLength() * 1;
    const scene = curve.lengthMm() * 0.01;
    return {
      rails: railGeometries(curve, scene, profile),
      sleepers: sleeperLayout(curve, scene, profile, density.scale),
      halo: haloGeometry(curve, scene),
      hit: hitGeometry(curve, scene, profile),
      length,
    };
  }, [curve, profile, density.scale]);

  useEffect(
    () => () => {
      if (!built) return;
      for (const g of [...built.rails, built.halo, built.hit]) g.dispose();
    },
    [built],
  );

  const rail = railLook(state);
  const sleeper = sleeperLook(state, density.beyond);
  const railMaterial = useMemo(() => new MeshStandardMaterial({ metalness: 0.4, roughness: 0.6 }), []);
  const sleeperMaterial = useMemo(() => new MeshStandardMaterial({ roughness: 0.9 }), []);
  useLayoutEffect(() => {
    railMaterial.color.set(rail.color);
    railMaterial.emissive.set(rail.emissive);
    railMaterial.emissiveIntensity = rail.intensity;
    sleeperMaterial.color.set(sleeper.color);
    sleeperMaterial.emissive.set(sleeper.emissive);
    sleeperMaterial.emissiveIntensity = sleeper.intensity;
  }, [railMaterial, sleeperMaterial, rail.color, rail.emissive, rail.intensity, sleeper.color, sleeper.emissive, sleeper.intensity]);
  useEffect(
    () => () => {
      railMaterial.dispose();
      sleeperMaterial.dispose();
    },
    [railMaterial, sleeperMaterial],
  );

  if (!built || !curve) return null;
  return (
    <group name={`path-segment-${track.id}-${pathId}`}>
      <mesh name="rail-left" geometry={built.rails[0]} material={railMaterial} castShadow />
      <mesh name="rail-right" geometry={built.rails[1]} material={railMaterial} castShadow />
      <Sleepers layout={built.sleepers} profile={profile} material={sleeperMaterial} />
      {halo ? <Halo geometry={built.halo} curve={curve} profile={profile} colour={haloColour(halo, state.light)} /> : null}
      <mesh name="track-hitbox" geometry={built.hit} visible={false} />
    </group>
  );
}

function Sleepers({ layout, profile, material }: { layout: ReturnType<typeof sleeperLayout>; profile: TrackProfile; material: MeshStandardMaterial }) {
  const mesh = useRef<InstancedMesh>(null);
  useLayoutEffect(() => {
    const instanced = mesh.current;
    if (!instanced) return;
    layout.matrices.forEach((matrix, i) => instanced.setMatrixAt(i, matrix));
    instanced.instanceMatrix.needsUpdate = true;
    instanced.computeBoundingBox();
    instanced.computeBoundingSphere();
  }, [layout]);
  return (
    <instancedMesh ref={mesh} name="track-sleepers" args={[undefined, material, layout.count]} castShadow raycast={() => null}>
      <boxGeometry args={[layout.width, profile.sleeperLength, RailDims.SLEEPER_THICKNESS]} />
    </instancedMesh>
  );
}

const haloVertex = /* glsl */ `
  attribute vec3 side;
  uniform float halfWidth;
  void main() {
    vec3 moved = position + side * halfWidth;
    gl_Position = projectionMatrix * modelViewMatrix * vec4(moved, 1.0);
  }
`;
const haloFragment = /* glsl */ `
  uniform vec3 colour;
  void main() { gl_FragColor = vec4(colour, 1.0); }
`;

/** The halo never gets thinner than 8 pixels on screen. */
function Halo({ geometry, curve, profile, colour }: { geometry: BufferGeometry; curve: TrackCurve; profile: TrackProfile; colour: string }) {
  const mesh = useRef<Mesh>(null);
  const { camera, size } = useThree();
  const material = useMemo(
    () =>
      new ShaderMaterial({
        uniforms: { halfWidth: { value: profile.sleeperLength * 0.675 }, colour: { value: new Color(colour) } },
        vertexShader: haloVertex,
        fragmentShader: haloFragment,
        side: DoubleSide,
        polygonOffset: true,
        polygonOffsetFactor: -1,
        polygonOffsetUnits: -1,
      }),
    [profile.sleeperLength, colour],
  );
  useEffect(() => () => material.dispose(), [material]);
  const centre = useMemo(() => curve.getPoint(0.5), [curve]);
  useFrame(() => {
    const m = mesh.current;
    if (!m) return;
    const world = m.localToWorld(centre.clone());
    const pixel = worldPerPixel(camera as never, size.height, world);
    material.uniforms.halfWidth!.value = Math.max(profile.sleeperLength * 1.35, 8 * pixel) / 2;
  });
  return <mesh ref={mesh} name="track-selection-halo" geometry={geometry} material={material} frustumCulled={false} raycast={() => null} />;
}
