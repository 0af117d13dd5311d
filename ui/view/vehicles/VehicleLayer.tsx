// The vehicles on the layout where the back end says they are, their labels, the preview of a
// train being composed, the routes of the active travels, and the pointer's picks of a place
// (positioning a locomotive, assigning it to a block, a travel's target).
import { useThree } from '@react-three/fiber';
import { useEffect, useMemo } from 'react';
import { CatmullRomCurve3, Quaternion, Vector3 } from 'three';
import { useShallow } from 'zustand/react/shallow';

import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { sameEntity, type Entity } from '../../state/edit/editState';
import { useMirror } from '../../state/mirror';
import type { NetworkPosition, PlacedTrack, ViewCatalogue } from '../geometry';
import { Colors, ZLayers } from '../scene';
import { PositionPicker } from './PositionPicker';
import { connectionIndex, routeSteps, shortenedEnd, stepPoints, type BlockLike, type RouteLike } from './travelRoutes';
import { Vehicle } from './Vehicle';
import { GHOST_LOOK, PENDING_PLACE_COLOUR, representationOf, speedFraction, statusName } from './vehicleLook';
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
      <PositionPicker tracks={tracks} table={table} infra={infra} visible={visibleTrackIds} />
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
      positioning: s.isLocoPositioning,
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
  // While a place is being picked, the ghost under the pointer stands for it instead.
  const placed = useMemo(() => {
    if (!edit.placing || edit.positioning) return null;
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
  }, [edit.placing, edit.positioning, edit.placingLook, edit.placingScale, edit.placingLength, edit.selection, edit.scale, tracks, infra]);
  const previewing = edit.preview?.id ?? null;
  const selectedLoco = edit.selection?.type === 'locomotive' ? Number(edit.selection.id) : null;
  // While a locomotive's place is edited, or its train's composition, the vehicle where it
  // stands now is only a ghost of itself beside the edited one.
  const ghostNow = (pose: VehiclePose) =>
    (pose.kind === 'locomotive' && pose.id === selectedLoco && (edit.placing !== null || edit.positioning)) || (previewing !== null && pose.trainId === previewing);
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
            ghost: ghostNow(pose),
            faded: pose.faded,
            selected: selectedWith(pose, edit.selection),
            hovered: selectedWith(pose, edit.hovered),
            running: statusName(pose.status) === 'Running',
          }}
        />
      ))}
      {placed ? <Vehicle pose={placed} name={null} speed={0} look={{ ...GHOST_LOOK, ghostColour: PENDING_PLACE_COLOUR }} /> : null}
      {ghosts.map((pose) => (
        <Vehicle key={`ghost-${pose.key}`} pose={pose} name={null} speed={0} look={{ ghost: false, inert: true, faded: false, selected: false, hovered: true, running: false }} />
      ))}
    </>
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
