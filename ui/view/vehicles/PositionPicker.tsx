// The pointer's picks of a place on the network: while a locomotive is being positioned, the
// track point under the pointer (shown by a ghost, taken by a click); while one is being
// assigned, the block under it (its tracks highlighted, the ghost on it, a click sends the
// locomotive there); while a travel's target is picked, the block and side under it (the part
// of the block that asks for that side highlighted, a click takes them).
// Clicks in the view go no further, so they neither select a track nor end the creation.
import { useThree } from '@react-three/fiber';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { MeshStandardMaterial, Vector2, type BufferGeometry } from 'three';
import { useShallow } from 'zustand/react/shallow';

import { useDialog } from '../../kit/DialogProvider';
import { invoke } from '../../state/bridge';
import { useEditState, useEditStore } from '../../state/edit/EditProvider';
import { errorText, type Translate } from '../../state/errors';
import { useMirror } from '../../state/mirror';
import { drawnCurve, type NetworkPosition, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { activePathId, measuredPathLength, positionAt } from '../picking/pickGeometry';
import { Colors, trackProfile, ZLayers } from '../scene';
import { stripBetween } from '../tracks/trackGeometry';
import { assignmentTarget, assignOnClick, blockIdOfTrack, type AssignmentTarget, type BlockEnds } from './assignment';
import { nearestHit, travelHighlight, travelTargetAt, type Hit, type TravelTarget } from './pickPosition';
import { drawnVehicle } from './drawnVehicles';
import { VehicleSet } from './VehicleSet';
import { GHOST_LOOK, PICKING_COLOUR, representationOf } from './vehicleLook';
import { poseAt, type MirroredLocomotive, type VehiclePose } from './vehiclePoses';

interface PickerProps {
  tracks: PlacedTrack[];
  table: Record<string, PlacedTrack>;
  infra: ViewCatalogue;
  visible: Set<number> | null;
}

/** The point under the pointer on its track's active path, with what the block rules need. */
function activePoint(hit: Hit, table: Record<string, PlacedTrack>, infra: ViewCatalogue) {
  const track = table[String(hit.position.track_id)];
  const position = track ? positionAt(track, hit.point, infra) : null;
  if (!track || !position) return null;
  const { infra: mirrored } = useMirror.getState();
  return {
    position,
    path: infra.paths?.[`${track.definition}_${position.path_id}`],
    length: measuredPathLength(track, position.path_id, infra) ?? 0,
    trackToBlock: (mirrored.trackToBlock ?? {}) as Record<string, unknown>,
    blocks: mirrored.blocks.entities as unknown as Record<string, BlockEnds>,
  };
}

function targetAt(hit: Hit, table: Record<string, PlacedTrack>, infra: ViewCatalogue): AssignmentTarget | null {
  const at = activePoint(hit, table, infra);
  return at ? assignmentTarget(at.position, at.length, at.path, at.trackToBlock, at.blocks) : null;
}

function travelAt(hit: Hit | null, table: Record<string, PlacedTrack>, infra: ViewCatalogue, click: boolean): TravelTarget | null {
  const at = hit ? activePoint(hit, table, infra) : null;
  return at ? travelTargetAt(at.position, at.length, at.path, at.trackToBlock, at.blocks, click) : null;
}

const WHOLE = [0, 1] as const;

const sameTarget = (a: AssignmentTarget | null, b: AssignmentTarget | null) =>
  a === b ||
  (!!a && !!b && a.block_id === b.block_id && a.side === b.side && a.position.track_id === b.position.track_id && Math.round(a.position.abscissa) === Math.round(b.position.abscissa));

export function PositionPicker({ tracks, table, infra, visible }: PickerProps) {
  const { t } = useTranslation();
  const dialog = useDialog();
  const store = useEditStore();
  const picking = useEditState(
    useShallow((s) => ({ positioning: s.isLocoPositioning, assigning: s.assigningLocoId, target: s.isPickingTravelTarget })),
  );
  const { gl, camera, raycaster, invalidate } = useThree();
  const [hovered, setHovered] = useState<NetworkPosition | null>(null);
  const live = useRef({ t, dialog });
  live.current = { t, dialog };

  useEffect(() => {
    const { positioning, assigning, target } = picking;
    if (!positioning && assigning === null && !target) return undefined;
    const canvas = gl.domElement;
    const hitAt = (event: MouseEvent) => {
      const box = canvas.getBoundingClientRect();
      const pointer = new Vector2(((event.clientX - box.left) / box.width) * 2 - 1, -((event.clientY - box.top) / box.height) * 2 + 1);
      raycaster.setFromCamera(pointer, camera);
      return nearestHit(raycaster.ray, tracks, infra, visible);
    };
    const onClick = (event: MouseEvent) => {
      if (event.target !== canvas || event.button !== 0) return;
      event.stopPropagation();
      const hit = hitAt(event);
      const s = store.getState();
      if (positioning) {
        if (hit) s.actions.setPendingLocoPosition(hit.position);
        return;
      }
      if (assigning !== null) {
        const tr = live.current.t as unknown as Translate;
        void assignOnClick(hit ? targetAt(hit, table, infra) : null, {
          locoId: assigning,
          forward: s.locoPositioningForward,
          invoke,
          end: () => {
            s.actions.setHoveredAssignmentTarget(null);
            s.actions.setAssigningLocoId(null);
          },
          onFailure: (failure) =>
            void live.current.dialog.alert({ title: live.current.t('locomotive.assign_failed'), message: errorText(failure, tr), tone: 'warning' }),
        });
        return;
      }
      const picked = travelAt(hit, table, infra, true);
      if (!picked) return;
      s.actions.setPickedTravelTarget(picked);
      s.actions.setIsPickingTravelTarget(false);
      s.actions.setHoveredTravelTarget(null);
    };
    // The pointer is followed once per frame at most: a pick walks every track.
    let frame = 0;
    let last: PointerEvent | null = null;
    const follow = () => {
      frame = 0;
      if (!last) return;
      const hit = last.target === canvas ? hitAt(last) : null;
      if (positioning) {
        setHovered((h) => {
          const next = hit?.position ?? null;
          return h && next && h.track_id === next.track_id && h.path_id === next.path_id && h.abscissa === next.abscissa ? h : next;
        });
      } else if (assigning !== null) {
        const next = hit ? targetAt(hit, table, infra) : null;
        const s = store.getState();
        if (!sameTarget(s.hoveredAssignmentTarget as AssignmentTarget | null, next)) s.actions.setHoveredAssignmentTarget(next);
      } else {
        const next = travelAt(hit, table, infra, false);
        const s = store.getState();
        const now = s.hoveredTravelTarget as TravelTarget | null;
        if (now?.block_id !== next?.block_id || now?.side !== next?.side) s.actions.setHoveredTravelTarget(next);
      }
      invalidate();
    };
    const onMove = (event: PointerEvent) => {
      last = event;
      if (!frame) frame = requestAnimationFrame(follow);
    };
    window.addEventListener('click', onClick, true);
    window.addEventListener('pointermove', onMove);
    return () => {
      window.removeEventListener('click', onClick, true);
      window.removeEventListener('pointermove', onMove);
      if (frame) cancelAnimationFrame(frame);
      setHovered(null);
      if (assigning !== null) store.getState().actions.setHoveredAssignmentTarget(null);
      if (target) store.getState().actions.setHoveredTravelTarget(null);
    };
  }, [picking, gl, camera, raycaster, invalidate, tracks, table, infra, visible, store]);

  return (
    <>
      {picking.positioning ? <PositioningGhost hovered={hovered} table={table} infra={infra} /> : null}
      {picking.assigning !== null ? <AssignmentPreview locoId={picking.assigning} table={table} infra={infra} /> : null}
      {picking.target ? <TravelTargetPreview table={table} infra={infra} /> : null}
    </>
  );
}

function ghostPose(position: NetworkPosition, forward: boolean, table: Record<string, PlacedTrack>, infra: ViewCatalogue) {
  return poseAt(position, forward ? 0 : 1, table, infra);
}

/** A locomotive where a click would put it: a ghost in the picking colour, lamps lit. */
function GhostVehicle({ pose }: { pose: VehiclePose }) {
  const vehicles = useMemo(() => [drawnVehicle(pose, { ...GHOST_LOOK, ghostColour: PICKING_COLOUR })], [pose]);
  const poses = useMemo(() => [pose], [pose]);
  return <VehicleSet name="vehicles-ghost" vehicles={vehicles} poses={poses} />;
}

/** The locomotive being edited, where a click would put it and facing the way it would go. */
function PositioningGhost({ hovered, table, infra }: { hovered: NetworkPosition | null; table: Record<string, PlacedTrack>; infra: ViewCatalogue }) {
  const look = useEditState(
    useShallow((s) => ({
      forward: s.locoPositioningForward,
      representation: s.editingLocoRepresentation,
      scale: s.editingLocoScale ?? s.projectMetadata?.scale ?? 'HO',
      length: s.editingLocoLengthMm as number | null,
    })),
  );
  const pose = hovered ? ghostPose(hovered, look.forward, table, infra) : null;
  if (!pose || !hovered) return null;
  const ghost: VehiclePose = {
    key: 'positioning',
    kind: 'locomotive',
    id: -1,
    trainId: null,
    ...pose,
    status: 'Stopped',
    scale: look.scale,
    lengthMm: look.length ?? undefined,
    representation: representationOf(look.representation),
    faded: false,
  };
  return <GhostVehicle pose={ghost} />;
}

/** While a locomotive is being assigned: the hovered block's tracks, and the locomotive on it. */
function AssignmentPreview({ locoId, table, infra }: { locoId: number; table: Record<string, PlacedTrack>; infra: ViewCatalogue }) {
  const target = useEditState((s) => s.hoveredAssignmentTarget) as AssignmentTarget | null;
  const forward = useEditState((s) => s.locoPositioningForward);
  const loco = useMirror((m) => m.locomotives.entities[String(locoId)]) as unknown as MirroredLocomotive | undefined;
  const trackToBlock = useMirror((m) => m.infra.trackToBlock);
  const blockTracks = useMemo(() => (target ? tracksOfBlock(trackToBlock as Record<string, unknown> | undefined, target.block_id) : []), [target, trackToBlock]);
  const pose = target ? ghostPose(target.position, forward, table, infra) : null;
  return (
    <>
      <group name="assignment-highlight">
        {blockTracks.map((id) => (table[String(id)] ? <HighlightStrip key={id} track={table[String(id)] as PlacedTrack} infra={infra} /> : null))}
      </group>
      {pose && loco ? (
        <GhostVehicle
          pose={{
            key: `assigning-${locoId}`,
            kind: 'locomotive',
            id: locoId,
            trainId: null,
            ...pose,
            status: 'Stopped',
            scale: loco.scale,
            lengthMm: loco.length_mm,
            representation: representationOf(loco.representation),
            faded: false,
          }}
        />
      ) : null}
    </>
  );
}

/** The tracks of a block, from the mirror's track-to-block table. */
function tracksOfBlock(trackToBlock: Record<string, unknown> | undefined, blockId: number): number[] {
  return Object.keys(trackToBlock ?? {})
    .map(Number)
    .filter((id) => blockIdOfTrack(trackToBlock ?? {}, id) === blockId);
}

/** While a travel's target is picked: the part of the hovered block that asks for the hovered side. */
function TravelTargetPreview({ table, infra }: { table: Record<string, PlacedTrack>; infra: ViewCatalogue }) {
  const target = useEditState((s) => s.hoveredTravelTarget) as TravelTarget | null;
  const trackToBlock = useMirror((m) => m.infra.trackToBlock) as Record<string, unknown> | undefined;
  const block = useMirror((m) => (target ? m.infra.blocks.entities[String(target.block_id)] : undefined)) as unknown as BlockEnds | undefined;
  const strips = useMemo(() => {
    if (!target || !block) return [];
    return tracksOfBlock(trackToBlock, target.block_id).flatMap((id) => {
      const track = table[String(id)];
      const pathId = track ? activePathId(track, infra) : null;
      const path = track && pathId !== null ? infra.paths?.[`${track.definition}_${pathId}`] : undefined;
      const stretch = track && path ? travelHighlight(id, path, block, target.side) : null;
      return track && stretch ? [{ track, stretch }] : [];
    });
  }, [target, block, trackToBlock, table, infra]);
  return (
    <group name="travel-target-highlight">
      {strips.map(({ track, stretch }) => (
        <HighlightStrip key={track.id} track={track} infra={infra} stretch={stretch} name="travel-target-highlight" />
      ))}
    </group>
  );
}

/** The highlight over a stretch (path fractions) of a track's active path, all of it by default. */
function HighlightStrip({
  track,
  infra,
  stretch = WHOLE,
  name = 'assignment-highlight',
}: {
  track: PlacedTrack;
  infra: ViewCatalogue;
  stretch?: readonly [number, number];
  name?: string;
}) {
  const pathId = activePathId(track, infra);
  const [u0, u1] = stretch;
  const geometry = useMemo<BufferGeometry | null>(() => {
    const curve = pathId === null ? null : drawnCurve(track, pathId, infra);
    if (!curve) return null;
    const gauge = trackProfile(infra.definitions?.[String(track.definition)]?.scale).gauge;
    return stripBetween(curve, u0, u1, Math.max(2, Math.ceil(20 * (u1 - u0))), 2.2 * gauge, ZLayers.TIE_MAX, 0.01);
  }, [track, pathId, infra, u0, u1]);
  const material = useMemo(
    () =>
      new MeshStandardMaterial({
        color: Colors.HIGHLIGHT,
        emissive: Colors.HIGHLIGHT,
        emissiveIntensity: Colors.INTENSITY_HOVERED,
        transparent: true,
        opacity: 0.4,
        depthWrite: false,
      }),
    [],
  );
  useEffect(() => () => geometry?.dispose(), [geometry]);
  useEffect(() => () => material.dispose(), [material]);
  if (!geometry) return null;
  return (
    <group position={[track.position.x * 0.01, track.position.y * 0.01, 0]} rotation={[0, 0, (track.rotation * Math.PI) / 180]}>
      <mesh name={`${name}-${track.id}`} geometry={geometry} material={material} raycast={() => null} />
    </group>
  );
}
