// Where every vehicle on the network stands and which way it faces, computed from the mirror's
// trains and locomotives once per change. The curves of a track are kept while the track
// object itself is unchanged, so a train moving along the layout costs a few point lookups.
import { Euler, Vector3 } from 'three';

import { measuringCurve, toWorld, vehicleRotation, type NetworkPosition, type PlacedTrack, type TrackCurve, type ViewCatalogue } from '../geometry';
import { ZLayers } from '../scene';
import { representationOf, statusName, type Representation } from './vehicleLook';

export interface MirroredLocomotive {
  id: number;
  name?: string;
  position?: NetworkPosition | null;
  forward_direction?: boolean;
  reversed_in_train?: boolean;
  status?: unknown;
  speed?: number;
  max_speed?: number;
  position_lost?: boolean;
  scale?: unknown;
  length_mm?: number;
  representation?: unknown;
}

export interface MirroredTrain {
  id: number;
  status?: unknown;
  composition?: { type: string; id?: number; length_mm?: number; representation?: unknown; reversed?: boolean }[];
  vehicles?: { position?: NetworkPosition | null; forward_direction?: boolean }[];
}

export interface VehiclePose {
  key: string;
  kind: 'locomotive' | 'wagon';
  /** The locomotive's id, or the wagon's train id. */
  id: number;
  trainId: number | null;
  position: Vector3;
  rotation: Euler;
  status: unknown;
  scale: unknown;
  lengthMm: number | undefined;
  representation: Representation;
  faded: boolean;
}

export interface PoseInput {
  locomotives: Record<string, MirroredLocomotive>;
  trains: Record<string, MirroredTrain>;
  tracks: Record<string, PlacedTrack>;
  catalogue: ViewCatalogue;
  visible: Set<number> | null;
  normalExecution: boolean;
  projectScale: unknown;
}

const curves = new WeakMap<PlacedTrack, Map<number, TrackCurve | null>>();

function curveOf(track: PlacedTrack, pathId: number, catalogue: ViewCatalogue): TrackCurve | null {
  let byPath = curves.get(track);
  if (!byPath) {
    byPath = new Map();
    curves.set(track, byPath);
  }
  if (!byPath.has(pathId)) byPath.set(pathId, measuringCurve(track, pathId, catalogue));
  return byPath.get(pathId) ?? null;
}

const tangent = new Vector3();
const local = new Vector3();

/** The pose of a position, lifted onto the rails and turned round `halfTurns` times. */
export function poseAt(
  position: NetworkPosition,
  halfTurns: number,
  tracks: Record<string, PlacedTrack>,
  catalogue: ViewCatalogue,
): { position: Vector3; rotation: Euler } | null {
  const track = tracks[String(position.track_id)];
  if (!track) return null;
  const path = catalogue.paths?.[`${track.definition}_${position.path_id}`];
  if (!path) return null;
  const curve = curveOf(track, position.path_id, catalogue);
  if (!curve) return null;
  const length = track.flexible_data?.length ?? path.length;
  const fraction = length === 0 ? 0 : Math.min(1, Math.max(0, position.abscissa / length));
  curve.getPoint(fraction, local);
  curve.getTangent(fraction, tangent);
  const world = toWorld(track, local);
  world.z += ZLayers.TRAIN_BASE;
  const pose = {
    position: world,
    rotationZ: Math.atan2(tangent.y, tangent.x) + (track.rotation * Math.PI) / 180,
    pitch: Math.atan2(tangent.z, Math.hypot(tangent.x, tangent.y)),
  };
  return { position: world, rotation: vehicleRotation(pose, halfTurns) };
}

function onVisibleTrack(position: NetworkPosition | null | undefined, visible: Set<number> | null): position is NetworkPosition {
  return !!position && (visible === null || visible.has(position.track_id));
}

/** Every locomotive and wagon on the network, on a visible track, with its pose. */
export function vehiclePoses(input: PoseInput): VehiclePose[] {
  const { locomotives, trains, tracks, catalogue, visible, normalExecution, projectScale } = input;
  const out: VehiclePose[] = [];
  const trainOf = new Map<number, number>();
  for (const train of Object.values(trains)) {
    for (const v of train.composition ?? []) if (v.type === 'Locomotive' && v.id !== undefined) trainOf.set(v.id, train.id);
  }
  for (const loco of Object.values(locomotives)) {
    if (statusName(loco.status) === 'OffNetwork' || !onVisibleTrack(loco.position, visible)) continue;
    const halfTurns = (loco.forward_direction === false ? 1 : 0) + (loco.reversed_in_train ? 1 : 0);
    const pose = poseAt(loco.position, halfTurns, tracks, catalogue);
    if (!pose) continue;
    out.push({
      key: `loco-${loco.id}`,
      kind: 'locomotive',
      id: loco.id,
      trainId: trainOf.get(loco.id) ?? null,
      ...pose,
      status: loco.status,
      scale: loco.scale,
      lengthMm: loco.length_mm,
      representation: representationOf(loco.representation),
      faded: normalExecution && loco.position_lost === true,
    });
  }
  for (const train of Object.values(trains)) {
    if (statusName(train.status) === 'OffNetwork') continue;
    const composition = train.composition ?? [];
    const lead = composition.find((v) => v.type === 'Locomotive');
    const leadLoco = lead?.id !== undefined ? locomotives[String(lead.id)] : undefined;
    const scale = leadLoco?.scale ?? projectScale;
    const lost = normalExecution && (train as { position_lost?: boolean }).position_lost === true;
    composition.forEach((vehicle, index) => {
      if (vehicle.type !== 'Wagon') return;
      const state = train.vehicles?.[index];
      if (!onVisibleTrack(state?.position, visible)) return;
      const pose = poseAt(state.position, state.forward_direction === false ? 1 : 0, tracks, catalogue);
      if (!pose) return;
      const representation = representationOf(vehicle.representation);
      out.push({
        key: `wagon-${train.id}-${index}`,
        kind: 'wagon',
        id: train.id,
        trainId: train.id,
        ...pose,
        status: train.status,
        scale,
        lengthMm: vehicle.length_mm,
        representation,
        faded: lost,
      });
    });
  }
  return out;
}

/** The vehicles of a train as its edited composition would stand, from the back end's preview. */
export function previewPoses(
  preview: MirroredTrain,
  locomotives: Record<string, MirroredLocomotive>,
  tracks: Record<string, PlacedTrack>,
  catalogue: ViewCatalogue,
  visible: Set<number> | null,
  projectScale: unknown,
): VehiclePose[] {
  const composition = preview.composition ?? [];
  const lead = composition.find((v) => v.type === 'Locomotive');
  const scale = (lead?.id !== undefined ? locomotives[String(lead.id)]?.scale : undefined) ?? projectScale;
  const out: VehiclePose[] = [];
  composition.forEach((vehicle, index) => {
    const state = preview.vehicles?.[index];
    if (!onVisibleTrack(state?.position, visible)) return;
    const loco = vehicle.type === 'Locomotive' && vehicle.id !== undefined ? locomotives[String(vehicle.id)] : undefined;
    const halfTurns = (state.forward_direction === false ? 1 : 0) + (loco && vehicle.reversed ? 1 : 0);
    const pose = poseAt(state.position, halfTurns, tracks, catalogue);
    if (!pose) return;
    out.push({
      key: `preview-${index}`,
      kind: loco ? 'locomotive' : 'wagon',
      id: loco?.id ?? preview.id,
      trainId: preview.id,
      ...pose,
      status: 'Stopped',
      scale: loco?.scale ?? scale,
      lengthMm: loco ? loco.length_mm : vehicle.length_mm,
      representation: representationOf(loco ? loco.representation : vehicle.representation),
      faded: false,
    });
  });
  return out;
}
