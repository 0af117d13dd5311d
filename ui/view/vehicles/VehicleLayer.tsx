// The vehicles on the layout where the back end says they are, their labels, the preview of a
// train being composed, the routes of the active travels, and the pointer's picks of a place
// (positioning a locomotive, assigning it to a block, a travel's target).
//
// The vehicles on the network are drawn from the mirror outside React: a train that moves
// rewrites its instances' matrices and its label's place, and nothing renders again; only a
// change of what the labels say renders them.
import { useThree, type ThreeEvent } from '@react-three/fiber';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Vector3 } from 'three';
import { useShallow } from 'zustand/react/shallow';

import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { sameEntity, type Entity } from '../../state/edit/editState';
import { useMirror, type ProjectMirror } from '../../state/mirror';
import type { NetworkPosition, PlacedTrack, ViewCatalogue } from '../geometry';
import { drawnVehicle } from './drawnVehicles';
import { PositionPicker } from './PositionPicker';
import { TravelRoutes } from './TravelRoutes';
import type { BuiltinModelId } from './modelFiles';
import type { DrawnVehicle } from './vehicleBatch';
import { VehicleLabels, type VehicleLabel } from './VehicleLabels';
import { GHOST_LOOK, PENDING_PLACE_COLOUR, representationOf, speedFraction, statusColour, statusName } from './vehicleLook';
import type { VehicleLook } from './vehicleParts';
import { BatchObjects, modelsOf, useVehicleBatch, VehicleSet, type PickHandlers } from './VehicleSet';
import './vehicles.css';
import { poseAt, previewPoses, vehiclePoses, type MirroredLocomotive, type MirroredTrain, type VehiclePose } from './vehiclePoses';

interface LayerProps {
  tracks: PlacedTrack[];
  infra: ViewCatalogue;
  visibleTrackIds: Set<number> | null;
}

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
      <NetworkVehicles tracks={table} infra={infra} visible={visibleTrackIds} />
      <EditedVehicles tracks={table} infra={infra} visible={visibleTrackIds} />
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

type EditView = ReturnType<typeof useEditView>;

function useEditView() {
  return useEditState(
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
}

/** How a vehicle on the network looks with the editing state as it is. */
function networkLook(pose: VehiclePose, edit: EditView): VehicleLook {
  const previewing = edit.preview?.id ?? null;
  const selectedLoco = edit.selection?.type === 'locomotive' ? Number(edit.selection.id) : null;
  // While a locomotive's place is edited, or its train's composition, the vehicle where it
  // stands now is only a ghost of itself beside the edited one.
  const ghost =
    (pose.kind === 'locomotive' && pose.id === selectedLoco && (edit.placing !== null || edit.positioning)) || (previewing !== null && pose.trainId === previewing);
  const picked = (entity: Entity | null) =>
    (pose.kind === 'locomotive' && sameEntity(entity, { type: 'locomotive', id: pose.id })) ||
    (pose.trainId !== null && pose.trainId !== previewing && sameEntity(entity, { type: 'train', id: pose.trainId }));
  return { ghost, faded: pose.faded, selected: picked(edit.selection), hovered: picked(edit.hovered), running: statusName(pose.status) === 'Running' };
}

function sameList<T>(a: T[], b: T[]): boolean {
  return a.length === b.length && JSON.stringify(a) === JSON.stringify(b);
}

/** Clicking a vehicle (or its label) selects it, unless the view is picking something else. */
function useSelect() {
  const store = useEditStore();
  return useCallback(
    (target: Entity, event?: { stopPropagation(): void }) => {
      const s = store.getState();
      if (s.creationMode !== null || s.isLocoPositioning || s.assigningLocoId !== null) return;
      event?.stopPropagation();
      void s.actions.setSelection(target);
    },
    [store],
  );
}

function NetworkVehicles({ tracks, infra, visible }: TableProps) {
  const store = useEditStore();
  const { t } = useTranslation();
  const canvas = useThree((s) => s.gl.domElement);
  const invalidate = useThree((s) => s.invalidate);
  const edit = useEditView();
  const batch = useVehicleBatch('vehicles-network');
  const anchors = useRef(new Map<number, Vector3>());
  const [labels, setLabels] = useState<VehicleLabel[]>([]);
  const [models, setModels] = useState<BuiltinModelId[]>([]);
  const [loads, setLoads] = useState(0);
  const onLoaded = useCallback(() => setLoads((n) => n + 1), []);
  const select = useSelect();

  useLayoutEffect(() => {
    let drawnFrom: [unknown, unknown] = [null, null];
    const draw = (mirror: ProjectMirror) => {
      const locomotives = mirror.locomotives.entities as unknown as Record<string, MirroredLocomotive>;
      const trains = mirror.trains.entities as unknown as Record<string, MirroredTrain>;
      drawnFrom = [locomotives, trains];
      const poses = vehiclePoses({ locomotives, trains, tracks, catalogue: infra, visible, normalExecution: edit.execMode === 'Normal', projectScale: edit.scale });
      const looks = poses.map((pose) => networkLook(pose, edit));
      batch.draw(poses.map((pose, i) => drawnVehicle(pose, looks[i] as VehicleLook)));
      const next = new Map<number, Vector3>();
      const texts: VehicleLabel[] = [];
      poses.forEach((pose, i) => {
        if (pose.kind !== 'locomotive') return;
        const loco = locomotives[String(pose.id)];
        const look = looks[i] as VehicleLook;
        next.set(pose.id, pose.position);
        texts.push({
          id: pose.id,
          name: loco?.name ?? `#${pose.id}`,
          colour: statusColour(pose.status),
          ghost: look.ghost,
          running: look.running,
          speed: speedFraction(loco?.speed, loco?.max_speed),
          title: look.faded ? t('locomotive.position_lost') : null,
        });
      });
      anchors.current = next;
      setLabels((held) => (sameList(held, texts) ? held : texts));
      const used = modelsOf(poses);
      setModels((held) => (sameList(held, used) ? held : used));
      invalidate();
    };
    draw(useMirror.getState());
    return useMirror.subscribe((mirror) => {
      if (mirror.locomotives.entities !== drawnFrom[0] || mirror.trains.entities !== drawnFrom[1]) draw(mirror);
    });
  }, [batch, edit, tracks, infra, visible, loads, invalidate, t]);

  const handlers = useMemo<PickHandlers>(
    () => ({
      onClick: (vehicle, event) => select(vehicle.target, event),
      onHover: (vehicle, on, event: ThreeEvent<PointerEvent>) => {
        event.stopPropagation();
        store.getState().actions.setHoveredSelection(on ? vehicle.target : null);
        document.body.style.cursor = on ? 'pointer' : 'default';
        // The model has no title of its own: a lost one says so through the canvas's.
        if (vehicle.faded) canvas.title = on ? t('locomotive.position_lost') : '';
      },
    }),
    [select, store, canvas, t],
  );
  const pressLabel = useCallback((id: number) => select({ type: 'locomotive', id }), [select]);
  return (
    <>
      <BatchObjects batch={batch} models={models} onLoaded={onLoaded} handlers={handlers} />
      <VehicleLabels labels={labels} anchors={anchors} onPress={pressLabel} />
    </>
  );
}

const PREVIEW_LOOK: VehicleLook = { ghost: false, inert: true, faded: false, selected: false, hovered: true, running: false };

/** The locomotive at the place being edited, and the vehicles of the composition being edited. */
function EditedVehicles({ tracks, infra, visible }: TableProps) {
  const edit = useEditView();
  // The locomotives matter here only while a composition is previewed.
  const locomotives = useMirror((m) => (edit.preview ? m.locomotives.entities : null)) as unknown as Record<string, MirroredLocomotive> | null;
  const ghosts = useMemo(
    () => (edit.preview && locomotives ? previewPoses(edit.preview, locomotives, tracks, infra, visible, edit.scale) : []),
    [edit.preview, locomotives, tracks, infra, visible, edit.scale],
  );
  // While a place is being picked, the ghost under the pointer stands for it instead.
  const placed = useMemo<VehiclePose | null>(() => {
    if (!edit.placing || edit.positioning) return null;
    const pose = poseAt(edit.placing, edit.placing.forward === false ? 1 : 0, tracks, infra);
    if (!pose) return null;
    const selected = edit.selection?.type === 'locomotive' ? Number(edit.selection.id) : -1;
    return {
      key: `placing-${selected}`,
      kind: 'locomotive',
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
  const { poses, vehicles } = useMemo(() => {
    const all: { pose: VehiclePose; look: VehicleLook }[] = [];
    if (placed) all.push({ pose: placed, look: { ...GHOST_LOOK, ghostColour: PENDING_PLACE_COLOUR } });
    for (const pose of ghosts) all.push({ pose, look: PREVIEW_LOOK });
    const drawn: DrawnVehicle[] = all.map(({ pose, look }) => drawnVehicle(pose, look));
    return { poses: all.map((a) => a.pose), vehicles: drawn };
  }, [placed, ghosts]);
  if (vehicles.length === 0) return null;
  return <VehicleSet name="vehicles-edited" vehicles={vehicles} poses={poses} />;
}
