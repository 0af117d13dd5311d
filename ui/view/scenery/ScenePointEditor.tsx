// The point editor of one drawn object (road, fence, river, forest or lake) in the view: a handle
// per point to drag, Alt + click to remove one, a click on an edge or on an edge's middle handle
// to insert one. Each change is stored at once; a refused change puts the points back.
import { Html, Line } from '@react-three/drei';
import { useThree } from '@react-three/fiber';
import { useEffect, useMemo, useRef, useState } from 'react';
import { Plane, Vector2, Vector3 } from 'three';

import { invoke } from '../../state/bridge';
import { useEditState } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { SCENE_PER_MM } from '../scene';
import { useRelief } from '../relief/ReliefProvider';
import { closesOutline, edgeAt, edges, insertedPoint, movedPoint, removedPoint, withKindPoints } from './pointEdits';
import { kindPoints, type SceneryObject, type SceneryPoint } from './sceneryTypes';

const S = SCENE_PER_MM;
const HANDLE_COLOR = '#22d3ee';
const LIFT = 0.01;
const CLICK_SLOP_PX = 5;
const EDGE_TOLERANCE_PX = 5;
const DEG = Math.PI / 180;

export function ScenePointEditor() {
  const id = useEditState((s) => (s.appMode === 'Edit' && s.selectedSceneryIds.length === 1 ? s.editingSceneryPointsId : null));
  const object = useMirror((m) => (id === null ? undefined : m.scenery.objects.entities[String(id)])) as SceneryObject | undefined;
  if (id === null || !object || kindPoints(object.kind).length === 0) return null;
  return <Editor key={id} object={object} />;
}

function Editor({ object }: { object: SceneryObject }) {
  const { gl, camera, raycaster, size } = useThree();
  const controls = useThree((s) => s.controls) as { enabled: boolean } | null;
  const model = useRelief()?.model ?? null;
  const stored = kindPoints(object.kind);
  const [points, setPoints] = useState<SceneryPoint[]>(stored);
  useEffect(() => setPoints(kindPoints(object.kind)), [object]);
  const closed = closesOutline(object.kind);

  const frame = useMemo(() => {
    const cos = Math.cos((object.rotation || 0) * DEG);
    const sin = Math.sin((object.rotation || 0) * DEG);
    const base = object.kind.type === 'Lake' ? (object.altitude ?? 0) : 0;
    const world = (p: { x: number; y: number }) => ({ x: object.position.x + p.x * cos - p.y * sin, y: object.position.y + p.x * sin + p.y * cos });
    const local = (w: { x: number; y: number }) => {
      const dx = w.x - object.position.x;
      const dy = w.y - object.position.y;
      return { x: dx * cos + dy * sin, y: -dx * sin + dy * cos };
    };
    // Handles lie on the shown ground when the object follows it, else at the point's own height.
    const height = (p: SceneryPoint) => {
      const w = world(p);
      if (object.on_terrain && model) return object.kind.type === 'River' || object.kind.type === 'Lake' ? model.sampleDry(w.x, w.y) : model.sample(w.x, w.y);
      return object.kind.type === 'Lake' ? base : (p.z ?? 0);
    };
    return { world, local, height };
  }, [object, model]);

  const scene = points.map((p) => {
    const w = frame.world(p);
    return new Vector3(w.x * S, w.y * S, frame.height(p) * S + LIFT);
  });
  const latest = useRef({ points, scene });
  latest.current = { points, scene };

  const save = (next: SceneryPoint[]) => {
    setPoints(next);
    invoke('update_scenery_object', { object: { ...object, kind: withKindPoints(object.kind, next) } }).catch((failure: unknown) => {
      console.error('Failed to change the points:', failure);
      setPoints(kindPoints(object.kind));
    });
  };

  const pointerAt = (event: { clientX: number; clientY: number }, sceneZ: number) => {
    const rect = gl.domElement.getBoundingClientRect();
    const ndc = new Vector2(((event.clientX - rect.left) / rect.width) * 2 - 1, -((event.clientY - rect.top) / rect.height) * 2 + 1);
    raycaster.setFromCamera(ndc, camera);
    const hit = raycaster.ray.intersectPlane(new Plane(new Vector3(0, 0, 1), -sceneZ), new Vector3());
    return hit ? frame.local({ x: hit.x / S, y: hit.y / S }) : null;
  };

  /** Drags point `index` from a press on its handle; stored on release when it moved. */
  const drag = (index: number, start: PointerEvent, from: SceneryPoint[]) => {
    if (controls) controls.enabled = false;
    const sceneZ = latest.current.scene[index]?.z ?? 0;
    let moved = false;
    let current = from;
    const onMove = (event: PointerEvent) => {
      if (!moved && Math.hypot(event.clientX - start.clientX, event.clientY - start.clientY) <= CLICK_SLOP_PX) return;
      const to = pointerAt(event, sceneZ);
      if (!to) return;
      moved = true;
      current = movedPoint(from, index, to);
      setPoints(current);
    };
    const onUp = () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      if (controls) controls.enabled = true;
      if (moved || current !== stored) save(current);
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
  };

  const onHandleDown = (index: number) => (event: React.PointerEvent) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.preventDefault();
    const current = latest.current.points;
    if (event.altKey) {
      const next = removedPoint(object.kind, current, index);
      if (next) save(next);
      return;
    }
    drag(index, event.nativeEvent, current);
  };

  const onMiddleDown = (edge: number) => (event: React.PointerEvent) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    event.preventDefault();
    const next = insertedPoint(latest.current.points, edge, 0.5);
    setPoints(next);
    drag(edge + 1, event.nativeEvent, next);
  };

  // A click on an edge of the line (not on a handle) inserts a point there.
  useEffect(() => {
    const canvas = gl.domElement;
    let pressed: { x: number; y: number } | null = null;
    const screenOf = () => {
      const rect = canvas.getBoundingClientRect();
      return latest.current.scene.map((v) => {
        const p = v.clone().project(camera);
        return { x: rect.left + ((p.x + 1) / 2) * rect.width, y: rect.top + ((1 - p.y) / 2) * rect.height };
      });
    };
    const onDown = (event: PointerEvent) => {
      pressed = event.button === 0 && event.target === canvas && edgeAt(screenOf(), closed, { x: event.clientX, y: event.clientY }, EDGE_TOLERANCE_PX) ? { x: event.clientX, y: event.clientY } : null;
      if (pressed) event.stopPropagation();
    };
    const onUp = (event: PointerEvent) => {
      const start = pressed;
      pressed = null;
      if (!start || Math.hypot(event.clientX - start.x, event.clientY - start.y) > CLICK_SLOP_PX) return;
      const hit = edgeAt(screenOf(), closed, { x: event.clientX, y: event.clientY }, EDGE_TOLERANCE_PX);
      if (!hit) return;
      event.stopPropagation();
      save(insertedPoint(latest.current.points, hit.edge, hit.fraction));
    };
    // Taken before the view's own handlers, so that a click on an edge neither orbits nor selects.
    window.addEventListener('pointerdown', onDown, true);
    window.addEventListener('pointerup', onUp, true);
    return () => {
      window.removeEventListener('pointerdown', onDown, true);
      window.removeEventListener('pointerup', onUp, true);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [gl, camera, closed, object, size]);

  const line = closed && scene.length >= 3 ? [...scene, scene[0]!] : scene;
  return (
    <group name="scenery-point-editor">
      {line.length >= 2 ? <Line points={line} color={HANDLE_COLOR} lineWidth={1} transparent opacity={0.7} depthTest={false} renderOrder={20} raycast={() => null} /> : null}
      {scene.map((v, i) => (
        <Html key={`p-${i}`} position={v} center zIndexRange={[20, 10]}>
          <div className="scenery-point-handle" data-testid={`scenery-point-${i}`} onPointerDown={onHandleDown(i)} />
        </Html>
      ))}
      {edges(scene.length, closed).map(([i, j]) => (
        <Html key={`m-${i}`} position={scene[i]!.clone().add(scene[j]!).multiplyScalar(0.5)} center zIndexRange={[20, 10]}>
          <div className="scenery-point-handle scenery-point-handle--middle" data-testid={`scenery-point-middle-${i}`} onPointerDown={onMiddleDown(i)} />
        </Html>
      ))}
    </group>
  );
}
