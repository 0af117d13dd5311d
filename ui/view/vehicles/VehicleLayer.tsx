// The vehicles on the layout where the back end says they are, their labels, the preview of a
// train being composed, the routes of the active travels, and the pointer's pick of a place
// while a locomotive is being positioned.
import { Html } from '../ViewHtml';
import { useThree, type ThreeEvent } from '@react-three/fiber';
import { useEffect, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { CatmullRomCurve3, Quaternion, Vector2, Vector3 } from 'three';
import { useShallow } from 'zustand/react/shallow';

import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { sameEntity, type Entity } from '../../state/edit/editState';
import { useMirror } from '../../state/mirror';
import type { NetworkPosition, PlacedTrack, ViewCatalogue } from '../geometry';
import { Colors, ZLayers } from '../scene';
import { blockSideAt, nearestHit, type BlockEnds } from './pickPosition';
import { connectionIndex, routeSteps, shortenedEnd, stepPoints, type BlockLike, type RouteLike } from './travelRoutes';
import { BuiltinLocomotive, ProceduralLocomotive, Wagon, type VehicleLook } from './VehicleModels';
import { representationOf, speedFraction, statusColour, statusName } from './vehicleLook';
import './vehicles.css';
import { poseAt, previewPoses, vehiclePoses, type MirroredLocomotive, type MirroredTrain, type VehiclePose } from './vehiclePoses';

interface LayerProps {
  tracks: PlacedTrack[];
  infra: ViewCatalogue;
  visibleTrackIds: Set<number> | null;
}

const EMPTY = {};

function useTrackTable(tracks: PlacedTrack[]) {
  return useMemo(() => Object.fromEntries(tracks.map((t) => [String(t.id), t])) as Record<string, PlacedTrack>, [tracks]);
}

export function VehicleLayer({ tracks, infra, visibleTrackIds }: LayerProps) {
  const table = useTrackTable(tracks);
  // The labels are placed when a frame is drawn: a view that changed size draws one at once.
  const { size, invalidate } = useThree();
  useEffect(() => invalidate(), [size.width, size.height, invalidate]);
  return (
    <group name="vehicles">
      <Vehicles tracks={table} infra={infra} visible={visibleTrackIds} />
      <TravelRoutes tracks={table} infra={infra} visible={visibleTrackIds} />
      <PositionPicker tracks={tracks} infra={infra} visible={visibleTrackIds} />
    </group>
  );
}

interface TableProps {
  tracks: Record<string, PlacedTrack>;
  infra: ViewCatalogue;
  visible: Set<number> | null;
}

function Vehicles({ tracks, infra, visible }: TableProps) {
  const locomotives = useMirror((m) => m.locomotives.entities) as unknown as Record<string, MirroredLocomotive>;
  const trains = useMirror((m) => m.trains.entities) as unknown as Record<string, MirroredTrain>;
  const edit = useEditState(
    useShallow((s) => ({
      execMode: s.execMode,
      selection: s.selection,
      hovered: s.hoveredSelection,
      preview: s.editingTrainPreview as MirroredTrain | null,
      placing: s.editingLocoPosition as (NetworkPosition & { forward?: boolean }) | null,
      placingLook: s.editingLocoRepresentation,
      placingScale: s.editingLocoScale,
      placingLength: s.editingLocoLengthMm as number | null,
      scale: s.projectMetadata?.scale,
    })),
  );
  const poses = useMemo(
    () => vehiclePoses({ locomotives, trains, tracks, catalogue: infra, visible, normalExecution: edit.execMode === 'Normal', projectScale: edit.scale }),
    [locomotives, trains, tracks, infra, visible, edit.execMode, edit.scale],
  );
  const ghosts = useMemo(
    () => (edit.preview ? previewPoses(edit.preview, locomotives, tracks, infra, visible, edit.scale) : []),
    [edit.preview, locomotives, tracks, infra, visible, edit.scale],
  );
  const placed = useMemo(() => {
    if (!edit.placing) return null;
    const pose = poseAt(edit.placing, edit.placing.forward === false ? 1 : 0, tracks, infra);
    if (!pose) return null;
    const selected = edit.selection?.type === 'locomotive' ? Number(edit.selection.id) : -1;
    return {
      key: `placing-${selected}`,
      kind: 'locomotive' as const,
      id: selected,
      trainId: null,
      ...pose,
      status: 'Stopped',
      scale: edit.placingScale ?? edit.scale,
      lengthMm: edit.placingLength ?? undefined,
      representation: representationOf(edit.placingLook),
      faded: false,
    };
  }, [edit.placing, edit.placingLook, edit.placingScale, edit.placingLength, edit.selection, edit.scale, tracks, infra]);
  const previewing = edit.preview?.id ?? null;
  const selectedWith = (pose: VehiclePose, entity: Entity | null) =>
    (pose.kind === 'locomotive' && sameEntity(entity, { type: 'locomotive', id: pose.id })) ||
    (pose.trainId !== null && pose.trainId !== previewing && sameEntity(entity, { type: 'train', id: pose.trainId }));
  return (
    <>
      {poses.map((pose) => (
        <Vehicle
          key={pose.key}
          pose={pose}
          name={pose.kind === 'locomotive' ? (locomotives[String(pose.id)]?.name ?? `#${pose.id}`) : null}
          speed={pose.kind === 'locomotive' ? speedFraction(locomotives[String(pose.id)]?.speed, locomotives[String(pose.id)]?.max_speed) : 0}
          look={{
            ghost: false,
            faded: pose.faded,
            selected: selectedWith(pose, edit.selection),
            hovered: selectedWith(pose, edit.hovered),
            running: statusName(pose.status) === 'Running',
          }}
        />
      ))}
      {placed ? <Vehicle pose={placed} name={null} speed={0} look={{ ghost: true, faded: false, selected: false, hovered: false, running: false }} /> : null}
      {ghosts.map((pose) => (
        <Vehicle key={`ghost-${pose.key}`} pose={pose} name={null} speed={0} look={{ ghost: true, faded: false, selected: false, hovered: false, running: false }} />
      ))}
    </>
  );
}

function Vehicle({ pose, name, speed, look }: { pose: VehiclePose; name: string | null; speed: number; look: VehicleLook }) {
  const store = useEditStore();
  const { t } = useTranslation();
  const target: Entity = pose.kind === 'locomotive' ? { type: 'locomotive', id: pose.id } : { type: 'train', id: pose.id };
  const interactive = !look.ghost;
  const select = (event: { stopPropagation(): void }) => {
    const s = store.getState();
    if (!interactive || s.creationMode !== null || s.isLocoPositioning) return;
    event.stopPropagation();
    void s.actions.setSelection(target);
  };
  const hover = (on: boolean) => (event: ThreeEvent<PointerEvent>) => {
    if (!interactive) return;
    event.stopPropagation();
    store.getState().actions.setHoveredSelection(on ? target : null);
    document.body.style.cursor = on ? 'pointer' : 'default';
  };
  const model =
    pose.kind === 'wagon' ? (
      <Wagon representation={pose.representation} lengthMm={pose.lengthMm} scale={pose.scale} look={look} />
    ) : pose.representation.type === 'Glb' ? (
      <BuiltinLocomotive model={pose.representation.model} scale={pose.scale} look={look} />
    ) : (
      <ProceduralLocomotive colour={pose.representation.color ?? '#6b7280'} lengthMm={pose.lengthMm} scale={pose.scale} look={look} />
    );
  const colour = statusColour(pose.status);
  return (
    <group position={pose.position}>
      <group
        name={`${pose.kind}-${look.ghost ? 'ghost-' : ''}${pose.key}`}
        rotation={pose.rotation}
        onClick={select}
        onPointerOver={hover(true)}
        onPointerOut={hover(false)}
        {...(look.ghost ? { raycast: () => null } : {})}
      >
        {model}
      </group>
      {name !== null ? (
        <Html position={[0, 0, ZLayers.TRAIN_LABELS]} center zIndexRange={[20, 0]}>
          <div
            className={look.ghost ? 'vehicle-label is-ghost' : 'vehicle-label'}
            data-testid={`vehicle-label-${pose.id}`}
            style={{ borderColor: colour }}
            title={look.faded ? t('locomotive.position_lost') : undefined}
            // The label is over the canvas, whose controls take the pointer on a press: the press
            // itself selects, and goes no further.
            onPointerDown={(event) => {
              if (event.button === 0) select(event);
            }}
            onPointerUp={(event) => event.stopPropagation()}
            onClick={(event) => event.stopPropagation()}
          >
            <span className="vehicle-label__name">{name}</span>
            {look.running ? (
              <span className="vehicle-label__bar">
                <span style={{ width: `${speed * 100}%`, background: colour }} />
              </span>
            ) : null}
          </div>
        </Html>
      ) : null}
    </group>
  );
}

interface Tube {
  key: string;
  curve: CatmullRomCurve3;
  arrow: { position: Vector3; quaternion: Quaternion } | null;
  hoverId: string;
}

const UP = new Vector3(0, 1, 0);

function TravelRoutes({ tracks, infra, visible }: TableProps) {
  const store = useEditStore();
  const active = useMirror((m) => m.travels.active.entities) as unknown as Record<string, { routes?: number[] }>;
  const routes = useMirror((m) => m.infra.routes.entities) as unknown as Record<string, RouteLike>;
  const blocks = useMirror((m) => m.infra.blocks.entities) as unknown as Record<string, BlockLike>;
  const connections = useMirror((m) => m.infra.connections);
  const hovered = useEditState((s) => (s.hoveredSelection?.type === 'travelRequest' ? String(s.hoveredSelection.id) : null));
  const tubes = useMemo(() => {
    const connected = connectionIndex(connections);
    const out: Tube[] = [];
    for (const [trainId, travel] of Object.entries(active ?? EMPTY)) {
      (travel.routes ?? []).forEach((routeId, w) => {
        const route = routes[String(routeId)];
        if (!route) return;
        const steps = routeSteps(route, blocks, connected, tracks, infra);
        const lift = ZLayers.TRAVEL_ARROW_BASE + 0.03 * w;
        steps.forEach((step, i) => {
          if (visible && !visible.has(step.trackId)) return;
          let points = stepPoints(step, tracks, infra, lift);
          let arrow: Tube['arrow'] = null;
          if (i === steps.length - 1) {
            const end = shortenedEnd(points);
            if (end) {
              points = end.points;
              arrow = { position: end.tip, quaternion: new Quaternion().setFromUnitVectors(UP, end.direction) };
            }
          }
          if (points.length < 2) return;
          out.push({ key: `${trainId}-${w}-${i}`, curve: new CatmullRomCurve3(points), arrow, hoverId: `active-${trainId}` });
        });
      });
    }
    return out;
  }, [active, routes, blocks, connections, tracks, infra, visible]);
  return (
    <>
      {tubes.map((tube) => (
        <group
          key={tube.key}
          name={`travel-route-${tube.key}`}
          onPointerOver={(event) => {
            event.stopPropagation();
            store.getState().actions.setHoveredSelection({ type: 'travelRequest', id: tube.hoverId });
            document.body.style.cursor = 'pointer';
          }}
          onPointerOut={() => {
            store.getState().actions.setHoveredSelection(null);
            document.body.style.cursor = 'default';
          }}
        >
          <mesh>
            <tubeGeometry args={[tube.curve, 64, 0.016, 8, false]} />
            <meshStandardMaterial color={Colors.TRAVEL} emissive={Colors.TRAVEL} emissiveIntensity={hovered === tube.hoverId ? 1.5 : 0.5} />
          </mesh>
          {tube.arrow ? (
            <mesh position={tube.arrow.position} quaternion={tube.arrow.quaternion}>
              <coneGeometry args={[0.05, 0.2, 12]} />
              <meshStandardMaterial color={Colors.TRAVEL} emissive={Colors.TRAVEL} emissiveIntensity={hovered === tube.hoverId ? 1.5 : 0.5} />
            </mesh>
          ) : null}
        </group>
      ))}
    </>
  );
}

/**
 * While a locomotive is being positioned, a click in the view picks the track point nearest the
 * pointer; while a travel's target is being picked, the block under it and the end clicked near.
 * The click goes no further, so it neither selects the track nor ends the creation.
 */
function PositionPicker({ tracks, infra, visible }: { tracks: PlacedTrack[]; infra: ViewCatalogue; visible: Set<number> | null }) {
  const store = useEditStore();
  const positioning = useEditState((s) => s.isLocoPositioning);
  const pickingTarget = useEditState((s) => s.isPickingTravelTarget);
  const { gl, camera, raycaster } = useThree();
  useEffect(() => {
    if (!positioning && !pickingTarget) return undefined;
    const canvas = gl.domElement;
    const table = Object.fromEntries(tracks.map((t) => [String(t.id), t])) as Record<string, PlacedTrack>;
    const onClick = (event: MouseEvent) => {
      if (event.target !== canvas || event.button !== 0) return;
      event.stopPropagation();
      const box = canvas.getBoundingClientRect();
      const pointer = new Vector2(((event.clientX - box.left) / box.width) * 2 - 1, -((event.clientY - box.top) / box.height) * 2 + 1);
      raycaster.setFromCamera(pointer, camera);
      const hit = nearestHit(raycaster.ray, tracks, infra, visible);
      if (!hit) return;
      const { actions } = store.getState();
      if (positioning) {
        actions.setPendingLocoPosition(hit.position);
        return;
      }
      const { infra: mirrored } = useMirror.getState();
      const entry = mirrored.trackToBlock[String(hit.position.track_id)] as unknown;
      const blockId = Array.isArray(entry) ? entry[0] : entry;
      const block = blockId !== undefined && blockId !== null ? (mirrored.blocks.entities[String(blockId)] as unknown as BlockEnds | undefined) : undefined;
      if (!block) return;
      actions.setPickedTravelTarget({ block_id: Number(blockId), side: blockSideAt(hit.point, block, table, infra) });
    };
    window.addEventListener('click', onClick, true);
    return () => window.removeEventListener('click', onClick, true);
  }, [positioning, pickingTarget, gl, camera, raycaster, tracks, infra, visible, store]);
  return null;
}
