// The move gizmo of the selected scenery: dragging moves and turns the objects as one, and at the
// end every object that moved is stored in one command (one step of the history).
import { PivotControls } from '@react-three/drei';
import { useThree } from '@react-three/fiber';
import { useMemo, useRef } from 'react';
import { Matrix4, Quaternion, Vector3 } from 'three';
import { create } from 'zustand';

import { invoke } from '../../state/bridge';
import { useEditState } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { Colors, SCENE_PER_MM } from '../scene';
import { sceneryMoves, selectionPivot, type SceneryTransform } from './sceneryMove';
import { sceneryObjects, type SceneryObject } from './sceneryTypes';

const S = SCENE_PER_MM;

interface DragState {
  pivot: { x: number; y: number };
  transform: SceneryTransform | null;
  set(pivot: { x: number; y: number }, transform: SceneryTransform | null): void;
}

/** The drag in progress, which the drawn objects follow until the stored poses come back. */
export const useSceneryDrag = create<DragState>()((set) => ({
  pivot: { x: 0, y: 0 },
  transform: null,
  set: (pivot, transform) => set({ pivot, transform }),
}));

export function SceneryMoveGizmo() {
  const shown = useEditState(
    (s) => s.appMode === 'Edit' && s.isSceneryShown && s.selectedSceneryIds.length > 0 && s.sceneryTool === null && s.editingSceneryPointsId === null,
  );
  const ids = useEditState((s) => s.selectedSceneryIds);
  const entities = useMirror((m) => m.scenery.objects.entities);
  const selected = useMemo(() => sceneryObjects(entities).filter((o) => ids.includes(o.id)), [entities, ids]);
  if (!shown || selected.length === 0) return null;
  return <Gizmo selected={selected} />;
}

function Gizmo({ selected }: { selected: SceneryObject[] }) {
  const controls = useThree((s) => s.controls) as { enabled: boolean } | null;
  const setDrag = useSceneryDrag((s) => s.set);
  const pivot = useMemo(() => selectionPivot(selected), [selected]);
  const origin = useMemo(() => new Vector3(pivot.x * S, pivot.y * S, pivot.z * S), [pivot]);
  const matrix = useMemo(() => new Matrix4().setPosition(origin), [origin]);
  const last = useRef<SceneryTransform | null>(null);

  const onDrag = (local: Matrix4) => {
    const position = new Vector3().setFromMatrixPosition(local);
    const e = local.elements;
    const transform = { dx: (position.x - origin.x) / S, dy: (position.y - origin.y) / S, angle: Math.atan2(e[1] ?? 0, e[0] ?? 1) };
    last.current = transform;
    matrix.compose(position.setZ(origin.z), new Quaternion().setFromAxisAngle(new Vector3(0, 0, 1), transform.angle), new Vector3(1, 1, 1));
    setDrag(pivot, transform);
  };

  const onDragEnd = () => {
    if (controls) controls.enabled = true;
    const transform = last.current;
    last.current = null;
    const moves = transform ? sceneryMoves(selected, pivot, transform) : [];
    if (moves.length === 0) {
      setDrag(pivot, null);
      return;
    }
    invoke('move_scenery_objects', { moves })
      .catch((failure: unknown) => console.error('Failed to move the scenery:', failure))
      .finally(() => setDrag(pivot, null));
  };

  return (
    <group name="scenery-gizmo">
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
        onDragStart={() => {
          if (controls) controls.enabled = false;
        }}
        onDrag={onDrag}
        onDragEnd={onDragEnd}
      />
    </group>
  );
}
