// The pivot gizmo of the selected tracks: dragging it unlinks them from the rest, moves and turns
// them as one, snaps them onto a free port, then stores the new poses and links what meets.
import { PivotControls } from '@react-three/drei';
import { useThree } from '@react-three/fiber';
import { useMemo, useRef, useState } from 'react';
import { Matrix4, Quaternion, Vector3 } from 'three';

import { invoke } from '../../state/bridge';
import { useEditState } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import type { PlacedTrack, ViewCatalogue } from '../geometry';
import { Colors, ZLayers } from '../scene';
import { altHeld, trackAltKey } from './altKey';
import { groupEndLinks, groupPivot, movedPose, rememberPose, snapGroup, trackAt, type GroupPose, type GroupTransform } from './groupMove';
import { useGroupDrag, type DraggedPose } from './groupDrag';
import { freePorts, heldConnections, type Connection, type FreePort } from './snapping';

interface Props {
  tracks: PlacedTrack[];
  infra: ViewCatalogue;
  visibleTrackIds: Set<number> | null;
}


export function GroupMoveGizmo(props: Props) {
  const shown = useEditState((s) => s.appMode === 'Edit' && s.selectedTrackIds.length > 0 && s.pathEditingTrackId === null && s.selectedTrackDef === null);
  const selectedIds = useEditState((s) => s.selectedTrackIds);
  if (!shown) return null;
  return <Gizmo {...props} selectedIds={selectedIds} />;
}

interface Drag {
  pivot: Vector3;
  selected: { track: PlacedTrack; remembered: GroupPose }[];
  targets: FreePort[];
  within: Connection[];
  /** The links from the group to the rest, broken by the move. */
  outside: Connection[];
  last: GroupTransform;
  stopAlt: () => void;
}

/** One pair per connection: the mirror lists each from both ends. */
function outsideLinks(connections: readonly Connection[], selected: ReadonlySet<number>): Connection[] {
  const seen = new Set<string>();
  const list: Connection[] = [];
  for (const [a, b] of connections) {
    if (selected.has(a.track) === selected.has(b.track)) continue;
    const key = [`${a.track}:${a.port}`, `${b.track}:${b.port}`].sort().join('|');
    if (seen.has(key)) continue;
    seen.add(key);
    list.push([a, b]);
  }
  return list;
}

function Gizmo({ tracks, infra, visibleTrackIds, selectedIds }: Props & { selectedIds: number[] }) {
  const controls = useThree((s) => s.controls) as { enabled: boolean } | null;
  const connections = useMirror((m) => m.infra.connections) as unknown as Connection[];
  const setPoses = useGroupDrag((s) => s.set);
  const selectedTracks = useMemo(() => tracks.filter((t) => selectedIds.includes(t.id)), [tracks, selectedIds]);
  const pivot = useMemo(() => groupPivot(selectedTracks, infra), [selectedTracks, infra]);
  const matrix = useMemo(() => new Matrix4().setPosition(pivot), [pivot]);
  const drag = useRef<Drag | null>(null);
  const [target, setTarget] = useState<FreePort | null>(null);

  const place = ({ translation, rotation }: GroupTransform) => {
    matrix.compose(pivot.clone().add(translation), new Quaternion().setFromAxisAngle(new Vector3(0, 0, 1), rotation), new Vector3(1, 1, 1));
  };

  const onDragStart = () => {
    if (controls) controls.enabled = false;
    const selected = new Set(selectedIds);
    const links = connections ?? [];
    drag.current = {
      pivot: pivot.clone(),
      selected: selectedTracks.map((track) => ({ track, remembered: rememberPose(track) })),
      targets: freePorts(tracks, infra, links, { selectedTrackIds: selectedIds, skipSelected: true, levelVisibility: visibleTrackIds }),
      within: heldConnections(links, selectedIds).filter(([a]) => selected.has(a.track)),
      outside: outsideLinks(links, selected),
      last: { translation: new Vector3(), rotation: 0 },
      stopAlt: trackAltKey(),
    };
  };

  const onDrag = (local: Matrix4) => {
    const run = drag.current;
    if (!run) return;
    const position = new Vector3().setFromMatrixPosition(local);
    const e = local.elements;
    let transform: GroupTransform = { translation: position.sub(run.pivot).setZ(0), rotation: Math.atan2(e[1] ?? 0, e[0] ?? 1) };
    const snap = altHeld() ? null : snapGroup(run.selected, run.pivot, transform, run.targets, infra, run.within);
    if (snap) transform = { translation: snap.translation, rotation: snap.rotation };
    setTarget(snap?.target ?? null);
    run.last = transform;
    place(transform);
    const poses = new Map<number, DraggedPose>();
    for (const { track, remembered } of run.selected) {
      const pose = movedPose(remembered, run.pivot, transform);
      poses.set(track.id, { x: pose.position.x, y: pose.position.y, rotation: pose.rotation });
    }
    setPoses(poses);
  };

  const onDragEnd = () => {
    const run = drag.current;
    drag.current = null;
    if (controls) controls.enabled = true;
    setTarget(null);
    if (!run) return;
    run.stopAlt();
    const moved = run.selected.map(({ track, remembered }) => trackAt(track, movedPose(remembered, run.pivot, run.last)));
    // One command, so that the whole move is one undo step and a refusal leaves no half-moved group.
    const moves = moved.map((track) => ({ id: track.id, position: track.position, rotation: track.rotation }));
    const link = groupEndLinks(moved, run.targets, infra, run.within).map(({ a, b }) => [a, b]);
    invoke('update_track_instances', { moves, unlink: run.outside, link })
      .catch((failure: unknown) => console.error('Failed to batch update tracks:', failure))
      .finally(() => setPoses(new Map()));
  };

  return (
    <>
      <PivotControls
        matrix={matrix}
        autoTransform={false}
        activeAxes={[true, true, false]}
        disableScaling
        fixed
        scale={100}
        depthTest={false}
        axisColors={[Colors.GIZMO_X, Colors.GIZMO_Y, Colors.GIZMO_Z]}
        hoveredColor={Colors.HIGHLIGHT}
        onDragStart={onDragStart}
        onDrag={onDrag}
        onDragEnd={onDragEnd}
      />
      {target ? (
        <mesh name="group-snap-target" position={[target.worldPos.x, target.worldPos.y, target.worldPos.z + ZLayers.UI_INDICATOR]} raycast={() => null}>
          <circleGeometry args={[0.04, 32]} />
          <meshBasicMaterial color={Colors.SNAP_TARGET} transparent opacity={0.8} depthTest={false} />
        </mesh>
      ) : null}
    </>
  );
}

