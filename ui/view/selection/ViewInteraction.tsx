// Clicks on empty ground, Shift-drag box selection and the view's keys. The rules are in
// picking.ts, selectionRules.ts and viewKeys.ts; this component only wires them to the canvas,
// the camera and the edit store.
import { useThree } from '@react-three/fiber';
import { useEffect, useMemo, useRef } from 'react';
import { OrthographicCamera, PerspectiveCamera, Vector3, type Camera } from 'three';
import type { OrbitControls as OrbitControlsImpl } from 'three-stdlib';

import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';
import { invoke } from '../../state/bridge';
import { useEditStore } from '../../state/edit/EditProvider';
import type { EditStoreState } from '../../state/edit/editStore';
import { trackPolylines, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { useMirror } from '../../state/mirror';
import { useGroupDrag } from '../placement/groupDrag';
import { useSceneryDrag } from '../scenery/SceneryMoveGizmo';
import { worldOutlines } from '../scenery/outlines';
import { sceneryObjects, type SceneryObject } from '../scenery/sceneryTypes';
import { SCENE_PER_MM } from '../scene';
import { Colors } from '../scene';
import { boxSelect, ndcRect, pickOutline, pickTrack, type ScreenPoint, type WorldOutline } from './picking';
import { useDrape } from '../relief/useDraped';
import { useShownStructures } from '../relief/shownStructures';
import {
  badgePosition,
  boxResult,
  boxSelectionAllowed,
  groundClick,
  isStructurePick,
  oneSceneryKind,
  pickedStructure,
  structurePickId,
  structurePickIds,
  trackPickingAllowed,
  unionSelection,
  unionStructures,
  type BoxList,
  type PickState,
} from './selectionRules';
import { viewKeyAction, type ViewKeyAction } from './viewKeys';
import './selection.css';
import { isTextField } from '../textField';

interface Props {
  tracks: PlacedTrack[];
  infra: ViewCatalogue;
  visibleTrackIds: Set<number> | null;
  isLightMode: boolean;
}


function pickState(s: EditStoreState, dragging: boolean): PickState {
  return {
    appMode: s.appMode,
    sceneryTool: s.sceneryTool,
    creationMode: s.creationMode,
    selectedTrackDef: s.selectedTrackDef ?? null,
    pathEditingTrackId: s.pathEditingTrackId,
    dragging,
  };
}

export function ViewInteraction({ tracks, infra, visibleTrackIds, isLightMode }: Props) {
  const { gl, camera, size, invalidate, set } = useThree();
  const controls = useThree((s) => s.controls) as OrbitControlsImpl | null;
  const store = useEditStore();
  const { t } = useTranslation();
  const lines = useMemo(() => ({ cached: null as Map<number, Vector3[][]> | null }), []);
  useEffect(() => {
    lines.cached = null;
  }, [tracks, infra, visibleTrackIds, lines]);
  const polylines = () => (lines.cached ??= trackPolylines(tracks, infra, visibleTrackIds));
  const dragging = () => useGroupDrag.getState().poses.size > 0;
  const drape = useDrape();
  const live = useRef<Live>({ camera, size, controls, polylines, t, isLightMode, drape });
  live.current = { camera, size, controls, polylines, t, isLightMode, drape };

  // A click that hit nothing drawn picks the nearest rail within reach on the screen, then a
  // structure or object by its outline, else clears.
  useEffect(() => {
    set({
      onPointerMissed: (event: MouseEvent) => {
        if (event.button !== 0) return;
        const s = store.getState();
        if (s.appMode !== 'Edit' || s.sceneryTool !== null) return;
        const { camera: cam, size: box } = live.current;
        const rect = gl.domElement.getBoundingClientRect();
        const pointer = { x: event.clientX - rect.left, y: event.clientY - rect.top };
        const track = trackPickingAllowed(pickState(s, dragging())) ? pickTrack(live.current.polylines(), cam, box, pointer) : null;
        const scenery = track === null && sceneryPickingAllowed(s) ? pickOutline(pickableOutlines(live.current.drape), cam, box, pointer) : null;
        const outcome = groundClick(
          { track, scenery },
          event.shiftKey,
          { tracks: s.selectedTrackIds, objects: s.selectedSceneryIds },
          shownItems(),
          {
            placing: s.selectedTrackDef !== null,
            flexEditing: s.pathEditingTrackId !== null,
            pickingEnds: s.creationMode === 'block' || s.creationMode === 'sensor',
          },
        );
        if (outcome.kind === 'tracks') void s.actions.setTrackSelection(outcome.ids);
        else if (outcome.kind === 'structure') void (outcome.toggle ? s.actions.toggleStructureSelection(outcome.item) : s.actions.setStructureSelection([outcome.item]));
        else if (outcome.kind === 'objects') void s.actions.setScenerySelection(outcome.ids);
        else if (outcome.kind === 'clear') void s.actions.clearSelection();
      },
    });
    return () => set({ onPointerMissed: () => {} });
  }, [set, store, gl]);

  useBoxSelection(gl.domElement, store, live, invalidate);
  useNearHover(gl.domElement, store, live);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const s = store.getState();
      const action = viewKeyAction(
        {
          key: event.key,
          altKey: event.altKey,
          ctrlKey: event.ctrlKey,
          metaKey: event.metaKey,
          defaultPrevented: event.defaultPrevented,
          inTextField: isTextField(document.activeElement),
        },
        {
          editMode: s.appMode === 'Edit',
          is3D: live.current.camera instanceof PerspectiveCamera,
          hasControls: live.current.controls !== null,
          terrainBrush: s.sceneryTool?.startsWith('terrain_') ?? false,
          locoPositioning: s.isLocoPositioning || s.assigningLocoId !== null,
          scenerySelected: s.selectedSceneryIds.length > 0 || s.selectedStructures.length > 0,
          sceneryObjectsSelected: s.selectedSceneryIds.length > 0,
          tracksSelected: s.selectedTrackIds.length > 0,
        },
      );
      if (!action) return;
      event.preventDefault();
      runKeyAction(action, s, live.current);
      invalidate();
    };
    const onSelectAll = () => {
      const s = store.getState();
      if (s.appMode === 'Edit') runKeyAction({ kind: 'select-all' }, s, live.current);
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('app:select-all', onSelectAll);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('app:select-all', onSelectAll);
    };
  });

  return null;
}

interface Live {
  camera: Camera;
  size: { width: number; height: number };
  controls: OrbitControlsImpl | null;
  polylines: () => Map<number, Vector3[][]>;
  t: TFunction;
  isLightMode: boolean;
  /** An object as the view draws it: on the shown relief when it is set on the ground. */
  drape: (object: SceneryObject) => SceneryObject;
}


function runKeyAction(action: ViewKeyAction, s: EditStoreState, live: Live) {
  const { actions } = s;
  switch (action.kind) {
    case 'cancel':
      void actions.cancelEdition();
      return;
    case 'flip-loco':
      actions.setLocoPositioningForward(!s.locoPositioningForward);
      return;
    case 'select-all':
      if (s.selectedSceneryIds.length > 0 || s.selectedStructures.length > 0) {
        // With scenery in hand, every object shown is what "all" means.
        if (!s.isSceneryShown) return;
        const ids = sceneryObjects(useMirror.getState().scenery.objects.entities).map((o) => o.id);
        void actions.setScenerySelection(ids.sort((a, b) => a - b));
        return;
      }
      void actions.setTrackSelection([...live.polylines().keys()].sort((a, b) => a - b));
      return;
    case 'delete-tracks': {
      const ids = [...s.selectedTrackIds];
      void actions.clearSelection().then(() =>
        invoke('delete_track_instances', { ids }).catch((failure: unknown) => console.error('Failed to delete track from batch:', failure)),
      );
      return;
    }
    case 'delete-scenery': {
      const ids = [...s.selectedSceneryIds];
      void actions.clearSelection().then(() =>
        invoke('delete_scenery_objects', { ids }).catch((failure: unknown) => console.error('Failed to delete scenery:', failure)),
      );
      return;
    }
    case 'duplicate-scenery':
      invoke<number[]>('duplicate_scenery_objects', { ids: s.selectedSceneryIds, offset: { x: 20, y: -20 } })
        .then((ids) => (Array.isArray(ids) ? actions.setScenerySelection(ids) : undefined))
        .catch((failure: unknown) => console.error('Failed to duplicate scenery:', failure));
      return;
    default:
      moveCamera(action, live);
  }
}

/** The floor the 3D camera and its target stay above (scene units). */
const FLOOR = 0;

function moveCamera(action: ViewKeyAction, { camera, controls }: Live) {
  if (!controls) return;
  const target = controls.target;
  const perspective = camera instanceof PerspectiveCamera;
  if (action.kind === 'zoom') {
    if (camera instanceof OrthographicCamera) {
      camera.zoom *= action.factor;
      camera.updateProjectionMatrix();
    } else {
      const offset = camera.position.clone().sub(target).divideScalar(action.factor);
      camera.position.copy(target).add(offset);
    }
  } else if (action.kind === 'pan') {
    const right = new Vector3().setFromMatrixColumn(camera.matrixWorld, 0).setZ(0).normalize();
    const forward = perspective
      ? camera.getWorldDirection(new Vector3()).setZ(0).normalize()
      : new Vector3().setFromMatrixColumn(camera.matrixWorld, 1).setZ(0).normalize();
    const step = right.multiplyScalar(action.right).add(forward.multiplyScalar(action.forward));
    camera.position.add(step);
    target.add(step);
    if (perspective) {
      camera.position.z = Math.max(camera.position.z, FLOOR);
      target.z = Math.max(target.z, FLOOR);
    }
  } else if (action.kind === 'orbit') {
    const offset = camera.position.clone().sub(target);
    offset.applyAxisAngle(new Vector3(0, 0, 1), action.turn);
    if (action.tilt !== 0) {
      const right = new Vector3().setFromMatrixColumn(camera.matrixWorld, 0).normalize();
      const tilted = offset.clone().applyAxisAngle(right, action.tilt);
      // Never below the target: the ground would be seen from underneath.
      if (tilted.z > 0) offset.copy(tilted);
    }
    camera.position.copy(target).add(offset);
  }
  controls.update();
}

function useBoxSelection(
  canvas: HTMLCanvasElement,
  store: ReturnType<typeof useEditStore>,
  live: React.MutableRefObject<Live>,
  invalidate: () => void,
) {
  useEffect(() => {
    const container = canvas.parentElement ?? canvas;
    let start: ScreenPoint | null = null;
    let last: ScreenPoint | null = null;
    let frame = 0;
    let found: BoxList = { kind: 'track', ids: [] };
    let box: HTMLDivElement | null = null;
    let badge: HTMLDivElement | null = null;
    const local = (event: PointerEvent) => {
      const rect = canvas.getBoundingClientRect();
      return { x: event.clientX - rect.left, y: event.clientY - rect.top };
    };
    const draw = () => {
      frame = 0;
      if (!start || !last) return;
      const { camera, size, t, isLightMode } = live.current;
      const s = store.getState();
      const rect = ndcRect(start, last, size);
      const sceneryToo = sceneryPickingAllowed(s);
      const tracks: BoxList = { kind: 'track', ids: boxSelect(live.current.polylines(), camera, rect, s.selectedTrackIds) };
      const scenery: BoxList | null = sceneryToo
        ? {
            kind: 'scenery',
            ids: oneSceneryKind(
              boxSelect(sceneryOutlines(live.current.drape), camera, rect, [...s.selectedSceneryIds, ...structurePickIds(s.selectedStructures, shownItems())]),
              s.selectedStructures.length > 0,
            ),
          }
        : null;
      const sceneryFirst = scenery !== null && (s.selectedSceneryIds.length > 0 || s.selectedStructures.length > 0);
      const { chosen, badge: said } = sceneryFirst ? boxResult(scenery, tracks) : boxResult(tracks, scenery);
      found = chosen;
      s.actions.setBoxPreviewTrackIds(sceneryFirst ? [] : tracks.ids);
      const colour = isLightMode ? Colors.TRACK_SELECTION_LIGHT : Colors.TRACK_SELECTION_DARK;
      box ??= overlay(container, 'selection-box');
      Object.assign(box.style, {
        left: `${Math.min(start.x, last.x)}px`,
        top: `${Math.min(start.y, last.y)}px`,
        width: `${Math.abs(last.x - start.x)}px`,
        height: `${Math.abs(last.y - start.y)}px`,
        border: `2px dashed ${colour}`,
        background: `${colour}26`,
      });
      badge ??= overlay(container, 'selection-box-count');
      badge.textContent = t(said.key, { count: said.count });
      const at = badgePosition(last, size, { width: badge.offsetWidth || 120, height: badge.offsetHeight || 24 });
      Object.assign(badge.style, { left: `${at.x}px`, top: `${at.y}px` });
      invalidate();
    };
    const finish = (commit: boolean) => {
      if (!start) return;
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
      if (last && commit) draw();
      const s = store.getState();
      if (commit && found.ids.length > 0) {
        if (found.kind === 'track') void s.actions.setTrackSelection(unionSelection(s.selectedTrackIds, found.ids));
        else if (found.ids.some(isStructurePick)) void s.actions.setStructureSelection(unionStructures(s.selectedStructures, found.ids, shownItems()));
        else void s.actions.setScenerySelection(unionSelection(s.selectedSceneryIds, found.ids));
      }
      s.actions.setBoxPreviewTrackIds([]);
      box?.remove();
      badge?.remove();
      box = badge = null;
      start = last = null;
      found = { kind: 'track', ids: [] };
      if (live.current.controls) live.current.controls.enabled = true;
      document.body.style.userSelect = '';
    };
    const onDown = (event: PointerEvent) => {
      if (event.button !== 0 || !event.shiftKey) return;
      const s = store.getState();
      if (!boxSelectionAllowed(pickState(s, useGroupDrag.getState().poses.size > 0))) return;
      start = last = local(event);
      if (live.current.controls) live.current.controls.enabled = false;
      document.body.style.userSelect = 'none';
    };
    const onMove = (event: PointerEvent) => {
      if (!start) return;
      last = local(event);
      if (!frame) frame = requestAnimationFrame(draw);
    };
    const onUp = () => finish(true);
    const onCancel = () => finish(false);
    container.addEventListener('pointerdown', onDown, { capture: true });
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onCancel);
    return () => {
      finish(false);
      container.removeEventListener('pointerdown', onDown, { capture: true });
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onCancel);
    };
  }, [canvas, store, live, invalidate]);
}

/**
 * A rail within reach of the pointer is hovered though the pointer is beside it: a rail is a
 * pixel or two wide in a plan of the whole layout. Shift shows the box selection's cross.
 */
function useNearHover(
  canvas: HTMLCanvasElement,
  store: ReturnType<typeof useEditStore>,
  live: React.MutableRefObject<Live>,
) {
  useEffect(() => {
    const dragging = () => useGroupDrag.getState().poses.size > 0;
    let frame = 0;
    let at: ScreenPoint | null = null;
    let shift = false;
    /** The track or object this hover set, cleared by it alone. */
    let ours: number | null = null;
    let oursScenery: number | null = null;
    const clearOurs = (s: EditStoreState) => {
      const hovered = s.hoveredSelection;
      if (ours !== null && hovered?.type === 'track' && hovered.id === ours) s.actions.setHoveredSelection(null);
      if (oursScenery !== null && hovered?.type === 'scenery' && hovered.id === oursScenery) s.actions.setHoveredSelection(null);
      ours = oursScenery = null;
    };
    const hoverStructure = (s: EditStoreState, key: string | null) => {
      if (s.hoveredStructureKey !== key) s.actions.setHoveredStructureKey(key);
    };
    const update = () => {
      frame = 0;
      const s = store.getState();
      if (!at || !trackPickingAllowed(pickState(s, dragging()))) {
        clearOurs(s);
        hoverStructure(s, null);
        return;
      }
      const { camera, size } = live.current;
      const picked = pickTrack(live.current.polylines(), camera, size, at);
      if (picked !== null) {
        if (s.hoveredSelection?.type !== 'track' || s.hoveredSelection.id !== picked) s.actions.setHoveredSelection({ type: 'track', id: picked });
        oursScenery = null;
        ours = picked;
        hoverStructure(s, null);
        document.body.style.cursor = 'pointer';
        return;
      }
      const scenery = sceneryPickingAllowed(s) ? pickOutline(pickableOutlines(live.current.drape), camera, size, at) : null;
      const structure = scenery === null ? undefined : pickedStructure(scenery, shownItems());
      hoverStructure(s, structure?.key ?? null);
      if (structure) {
        clearOurs(s);
        document.body.style.cursor = 'pointer';
        return;
      }
      const object = scenery !== null && !isStructurePick(scenery) ? scenery : null;
      if (object !== null) {
        if (s.hoveredSelection?.type !== 'scenery' || s.hoveredSelection.id !== object) s.actions.setHoveredSelection({ type: 'scenery', id: object });
        ours = null;
        oursScenery = object;
        document.body.style.cursor = 'pointer';
        return;
      }
      clearOurs(s);
      document.body.style.cursor = shift ? 'crosshair' : 'default';
    };
    const later = () => {
      if (!frame) frame = requestAnimationFrame(update);
    };
    const onMove = (event: PointerEvent) => {
      const rect = canvas.getBoundingClientRect();
      at = { x: event.clientX - rect.left, y: event.clientY - rect.top };
      shift = event.shiftKey;
      later();
    };
    const onLeave = () => {
      at = null;
      later();
    };
    const onShift = (event: KeyboardEvent) => {
      if (event.key !== 'Shift' || at === null) return;
      shift = event.type === 'keydown';
      const cursor = document.body.style.cursor;
      if (!trackPickingAllowed(pickState(store.getState(), dragging()))) return;
      if (shift && (cursor === '' || cursor === 'default')) document.body.style.cursor = 'crosshair';
      else if (!shift && cursor === 'crosshair') document.body.style.cursor = 'default';
    };
    canvas.addEventListener('pointermove', onMove);
    canvas.addEventListener('pointerleave', onLeave);
    window.addEventListener('keydown', onShift);
    window.addEventListener('keyup', onShift);
    return () => {
      if (frame) cancelAnimationFrame(frame);
      canvas.removeEventListener('pointermove', onMove);
      canvas.removeEventListener('pointerleave', onLeave);
      window.removeEventListener('keydown', onShift);
      window.removeEventListener('keyup', onShift);
    };
  }, [canvas, store, live]);
}

/** Scenery is picked where tracks are, while it is shown and no scenery is being dragged. */
function sceneryPickingAllowed(s: EditStoreState): boolean {
  return trackPickingAllowed(pickState(s, useGroupDrag.getState().poses.size > 0)) && s.isSceneryShown && useSceneryDrag.getState().transform === null;
}

// Worked out again only when the objects or the ground under them change, not on every move.
let lastOutlines: { entities: unknown; drape: unknown; outlines: WorldOutline[] } | null = null;

/** Each scenery object's outlines in the scene as it is drawn: those the view rings it with. */
function sceneryWorldOutlines(drape: Live['drape']): WorldOutline[] {
  const entities = useMirror.getState().scenery.objects.entities;
  if (lastOutlines?.entities !== entities || lastOutlines.drape !== drape) {
    const outlines = sceneryObjects(entities).flatMap((object) => worldOutlines(drape(object)).filter((o) => o.points.length > 0));
    lastOutlines = { entities, drape, outlines };
  }
  return lastOutlines.outlines;
}

const shownItems = () => useShownStructures.getState().shown.map((s) => s.item);

// The structures are published anew when they change: their scene outlines hold till then.
const sceneOutlines = new WeakMap<object, WorldOutline[]>();

/** Each shown structure's outlines in the scene under its negative pick id; they enclose its deck or portals. */
function structureWorldOutlines(): WorldOutline[] {
  const { shown } = useShownStructures.getState();
  let outlines = sceneOutlines.get(shown);
  if (!outlines) {
    outlines = shown.flatMap((s, i) =>
      s.outlines.map((points) => ({ id: structurePickId(i), points: points.map(([x, y, z]) => new Vector3(x * SCENE_PER_MM, y * SCENE_PER_MM, z * SCENE_PER_MM)), closed: true })),
    );
    sceneOutlines.set(shown, outlines);
  }
  return outlines;
}

/** What the scenery pick chooses among: the objects and the structures. */
const pickableOutlines = (drape: Live['drape']) => [...sceneryWorldOutlines(drape), ...structureWorldOutlines()];

/** The polylines a box encloses scenery by: every outline of an object or a structure. */
function sceneryOutlines(drape: Live['drape']): Map<number, Vector3[][]> {
  const out = new Map<number, Vector3[][]>();
  for (const o of pickableOutlines(drape)) out.set(o.id, [...(out.get(o.id) ?? []), o.points]);
  return out;
}

function overlay(container: HTMLElement, testId: string): HTMLDivElement {
  const element = document.createElement('div');
  element.dataset.testid = testId;
  element.className = testId;
  element.style.position = 'absolute';
  element.style.pointerEvents = 'none';
  element.style.zIndex = '5';
  container.appendChild(element);
  return element;
}
