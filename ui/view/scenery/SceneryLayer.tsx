// The scenery objects of the open project drawn in the view: the parts of every house, road,
// fence and water merged by part, every tree (single or in a forest) in one instanced batch per
// shape, and the outlines of the selected and hovered objects as one line each.
import { Line } from '@react-three/drei';
import { useFrame } from '@react-three/fiber';
import { memo, useContext, useMemo } from 'react';
import { Vector3 } from 'three';

import { useEditState } from '../../state/edit/EditProvider';
import { sortedLevels, type LevelTable } from '../../state/levelHelpers';
import { useMirror } from '../../state/mirror';
import { SCENE_PER_MM } from '../scene';
import { ViewOptionsContext } from '../tracks/ViewOptions';
import { lazily } from '../tracks/batch/pick';
import { movedPose } from './sceneryMove';
import { useDraped } from '../relief/useDraped';
import { useSceneryDrag } from './SceneryMoveGizmo';
import { SceneryBatch } from './SceneryBatch';
import { objectMatrix } from './sceneryPieces';
import { objectOutlines, outlineStyle } from './outlines';
import { sceneryObjects, type SceneryObject } from './sceneryTypes';
import { TreeBatch } from './TreeBatch';
import { treeInstances } from './trees';
import { sceneryVisible } from './visibility';
import { WATER_DRIFT, WATER_TILE, waterNormalMap } from './waterNormals';

const S = SCENE_PER_MM;
/** Scene units the selection's lines float over the object's own surfaces. */
const OUTLINE_LIFT = 0.003;

/**
 * The ripples drift with the clock on every frame the view draws. The view draws on demand, so
 * water alone does not keep it drawing: the software renderer stays idle over a still layout.
 */
function useWaterDrift() {
  useFrame(({ clock }) => {
    const t = clock.getElapsedTime();
    waterNormalMap().offset.set((t * WATER_DRIFT.x) / WATER_TILE, (t * WATER_DRIFT.y) / WATER_TILE);
  });
}

// A forest's trees are worked out once per drawn object, not again when another object changes.
const treesOf = lazily((object: SceneryObject) => treeInstances([object]));

// It reads the mirror itself: what changes around it (a track moved) does not draw it again.
export const SceneryLayer = memo(function SceneryLayer({ groundLowered = false }: { groundLowered?: boolean }) {
  useWaterDrift();
  const shown = useEditState((s) => s.isSceneryShown);
  const entities = useMirror((m) => m.scenery.objects.entities);
  const levelTable = useMirror((m) => m.infra.levels) as LevelTable | undefined;
  const hiddenLevels = useEditState((s) => s.levelView.hidden);
  const preview = useEditState((s) => s.sceneryPreview) as SceneryObject | null;
  const selectedIds = useEditState((s) => s.selectedSceneryIds);
  const hovered = useEditState((s) => (s.hoveredSelection?.type === 'scenery' ? s.hoveredSelection.id : null));
  const drag = useSceneryDrag();
  const visible = useMemo(() => {
    const view = { groundLowered, levels: sortedLevels(levelTable), hidden: hiddenLevels };
    return sceneryObjects(entities).filter((o) => sceneryVisible(o, view));
  }, [entities, groundLowered, levelTable, hiddenLevels]);
  // The objects a drag or the panel's preview is changing are drawn apart: the batch of the
  // others stays as it is while they move.
  const live = useMemo(() => {
    const out = new Map<number, SceneryObject>();
    if (preview && typeof preview.id === 'number' && visible.some((o) => o.id === preview.id)) out.set(preview.id, preview);
    const { transform, pivot } = drag;
    if (!transform) return out;
    for (const stored of visible) {
      if (!selectedIds.includes(stored.id)) continue;
      const o = out.get(stored.id) ?? stored;
      out.set(o.id, { ...o, ...movedPose(o, pivot, transform) });
    }
    return out;
  }, [visible, drag, selectedIds, preview]);
  const restingStored = useMemo(() => visible.filter((o) => !live.has(o.id)), [visible, live]);
  const movingStored = useMemo(() => [...live.values()], [live]);
  const resting = useDraped(restingStored);
  const moving = useDraped(movingStored);
  const trees = useMemo(() => [...resting, ...moving].flatMap(treesOf), [resting, moving]);
  const outlined = useMemo(() => {
    const all = [...resting, ...moving];
    return {
      selected: all.filter((o) => selectedIds.includes(o.id)),
      hovered: all.filter((o) => o.id === hovered && !selectedIds.includes(o.id)),
    };
  }, [resting, moving, selectedIds, hovered]);
  if (!shown) return null;
  return (
    <group name="scenery">
      <SceneryBatch objects={resting} pickable />
      {moving.length > 0 ? <SceneryBatch objects={moving} /> : null}
      <TreeBatch trees={trees} />
      <Outlines objects={outlined.selected} state="selected" />
      <Outlines objects={outlined.hovered} state="hovered" />
    </group>
  );
});

/** A ghost of an object (the tools' preview): drawn on its own, see-through, never picked. */
export function SceneryItem({ object, opacity = 1 }: { object: SceneryObject; opacity?: number }) {
  const objects = useMemo(() => [object], [object]);
  const trees = useMemo(() => treeInstances(objects), [objects]);
  return (
    <group name="scenery-ghost">
      <SceneryBatch objects={objects} opacity={opacity} />
      {trees.length > 0 ? <TreeBatch trees={trees} opacity={opacity} /> : null}
    </group>
  );
}

/** The loops of the objects' outlines as pairs of points, in the scene. */
function outlineSegments(objects: readonly SceneryObject[]): Vector3[] {
  const out: Vector3[] = [];
  for (const object of objects) {
    const matrix = objectMatrix(object);
    for (const loop of objectOutlines(object)) {
      const line = loop.points.map((p) => new Vector3(p.x * S, p.y * S, p.z * S + OUTLINE_LIFT).applyMatrix4(matrix));
      if (line.length < 2) continue;
      if (loop.closed && line.length > 2) line.push(line[0]!.clone());
      for (let i = 1; i < line.length; i += 1) out.push(line[i - 1]!, line[i]!);
    }
  }
  return out;
}

/**
 * The outlines of every selected (or hovered) object as one line over everything. The group
 * names one "scenery-outline" per object it outlines, for the page's automation.
 */
function Outlines({ objects, state }: { objects: readonly SceneryObject[]; state: 'selected' | 'hovered' }) {
  const segments = useMemo(() => outlineSegments(objects), [objects]);
  const style = outlineStyle(state, useContext(ViewOptionsContext)?.isLightMode ?? true);
  if (segments.length < 2) return null;
  return (
    <group name={`scenery-outlines-${state}`} userData={{ drawnTracks: () => objects.map(() => 'scenery-outline') }}>
      <Line
        segments
        points={segments}
        color={style.color}
        lineWidth={style.width}
        transparent={style.opacity < 1}
        opacity={style.opacity}
        depthTest={false}
        renderOrder={10}
        raycast={() => null}
      />
    </group>
  );
}
