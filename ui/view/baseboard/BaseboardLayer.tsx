// The baseboard in the view: its outline and margin guides, and in Edit mode the corner editor
// and the outline drawer. Every change is saved with the whole baseboard.
import { Line } from '@react-three/drei';
import { Html } from '../ViewHtml';
import { useFrame, useThree, type ThreeEvent } from '@react-three/fiber';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Vector3, type Mesh } from 'three';

import { useEditState } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { formatLength, lengthUnit } from '../../state/units';
import { worldPerPixel } from '../geometry';
import { SCENE_PER_MM } from '../scene';
import { useViewOptions } from '../tracks/ViewOptions';
import {
  cornerName,
  deleteCorner,
  edgeLength,
  freeBaseboard,
  MAX_CORNERS,
  moveCorner,
  roundPoint,
  snapAngle,
  type Baseboard,
  type Point2,
} from './baseboardGeometry';
import { useBaseboardEditStore } from './baseboardEditStore';
import { marginGuides } from './marginGuides';
import { saveBaseboard } from './saveBaseboard';
import { cornerBisector, pointerOnPlane, sampledOutline } from './viewPointer';

export type HeightAt = (p: Point2) => number;

const LIFT = 0.003;
const flat: HeightAt = () => 0;

type Triple = [number, number, number];

const scenePoint = (p: Point2, heightAt: HeightAt, lift: number): Triple => [
  p.x * SCENE_PER_MM,
  p.y * SCENE_PER_MM,
  Math.max(0, heightAt(p)) * SCENE_PER_MM + lift,
];

const toScene = (points: readonly Point2[], heightAt: HeightAt, lift: number): Triple[] => points.map((p) => scenePoint(p, heightAt, lift));

function inTextField(target: EventTarget | null): boolean {
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement;
}

export function BaseboardLayer({ heightAt = flat }: { heightAt?: HeightAt }) {
  const editMode = useEditState((s) => s.appMode === 'Edit');
  const { labels } = useViewOptions();
  const saved = useMirror((m) => m.baseboard) as unknown as Baseboard | null | undefined;
  const preview = useBaseboardEditStore((s) => s.preview);
  const editing = useBaseboardEditStore((s) => s.editing);
  const drawing = useBaseboardEditStore((s) => s.drawing);
  const stopEditing = useBaseboardEditStore((s) => s.stopEditing);

  useEffect(() => {
    if (!editMode) stopEditing();
  }, [editMode, stopEditing]);

  if (!editMode) return null;
  const shown = preview ?? saved ?? null;
  return (
    <group name="baseboard">
      {shown && shown.outline.length >= 3 && labels.baseboard ? <BaseboardOutline baseboard={shown} heightAt={heightAt} editing={editing} /> : null}
      {editing && saved && saved.outline.length >= 3 ? <CornerEditor baseboard={saved} heightAt={heightAt} /> : null}
      {drawing ? <OutlineDrawer margin={saved?.margin ?? null} /> : null}
    </group>
  );
}

function BaseboardOutline({ baseboard, heightAt, editing }: { baseboard: Baseboard; heightAt: HeightAt; editing: boolean }) {
  const { isLightMode, metadata } = useViewOptions();
  const { i18n } = useTranslation();
  const hoveredEdge = useBaseboardEditStore((s) => s.hoveredEdge);
  const hoveredCorner = useBaseboardEditStore((s) => s.hoveredCorner);
  const outline = baseboard.outline;
  const line = useMemo(() => toScene(sampledOutline(outline), heightAt, LIFT), [outline, heightAt]);
  const guides = useMemo(() => marginGuides(baseboard).map((g) => toScene(g, heightAt, LIFT)), [baseboard, heightAt]);
  const unit = lengthUnit((metadata as { unit?: unknown } | null)?.unit);
  const n = outline.length;
  const edge = hoveredEdge !== null && hoveredEdge < n ? hoveredEdge : null;
  return (
    <>
      <Line name="baseboard-outline" points={line} color={isLightMode ? '#475569' : '#cbd5e1'} lineWidth={2} />
      {guides.map((points, i) =>
        points.length >= 2 ? (
          <Line key={i} name="baseboard-margin" points={points} color="#f59e0b" lineWidth={1} dashed dashSize={0.05} gapSize={0.04} transparent opacity={0.85} />
        ) : null,
      )}
      {edge !== null ? (
        <Line
          name="baseboard-hovered-edge"
          points={toScene(sampledOutline([outline[edge] as Point2, outline[(edge + 1) % n] as Point2]).slice(0, -1), heightAt, LIFT + 0.001)}
          color="#22d3ee"
          lineWidth={5}
        />
      ) : null}
      {editing
        ? outline.map((a, i) => {
            const b = outline[(i + 1) % n] as Point2;
            const mid = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
            const position = scenePoint(mid, heightAt, 0.02);
            return (
              <Html key={`e${i}`} position={position} center zIndexRange={[11, 0]}>
                <div
                  className={`baseboard-edge-label baseboard-edge-label--length${edge === i ? ' is-hovered' : ''}`}
                  data-testid={`baseboard-edge-label-${i}`}
                >
                  {formatLength(edgeLength(outline, i), unit, i18n.language, unit === 'in' ? 1 : 0)} {unit}
                </div>
              </Html>
            );
          })
        : null}
      {outline.map((_, i) =>
        editing || hoveredCorner === i ? <CornerLabel key={`c${i}`} outline={outline} index={i} heightAt={heightAt} hovered={hoveredCorner === i} /> : null,
      )}
    </>
  );
}

function CornerLabel({ outline, index, heightAt, hovered }: { outline: Point2[]; index: number; heightAt: HeightAt; hovered: boolean }) {
  const corner = outline[index] as Point2;
  const bisector = cornerBisector(outline, index);
  const position = scenePoint(corner, heightAt, 0.02);
  // 16 pixels outwards on the screen: the plan direction is close enough to the screen one.
  return (
    <Html position={position} zIndexRange={[11, 0]} style={{ pointerEvents: 'none' }}>
      <div
        className={`baseboard-corner-label${hovered ? ' is-hovered' : ''}`}
        data-testid={`baseboard-corner-label-${index}`}
        style={{ transform: `translate(-50%, -50%) translate(${bisector.x * 16}px, ${-bisector.y * 16}px)` }}
      >
        {cornerName(index)}
      </div>
    </Html>
  );
}

/** A handle at each corner: drag to move it, Alt + click to delete it. */
function CornerEditor({ baseboard, heightAt }: { baseboard: Baseboard; heightAt: HeightAt }) {
  const { camera, gl, size } = useThree();
  const controls = useThree((s) => s.controls) as { enabled: boolean } | null;
  const setPreview = useBaseboardEditStore((s) => s.setPreview);
  const stopEditing = useBaseboardEditStore((s) => s.stopEditing);
  const [hovered, setHovered] = useState<number | null>(null);
  const handles = useRef<(Mesh | null)[]>([]);
  const dragged = useRef(false);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !inTextField(event.target)) stopEditing();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [stopEditing]);

  // Six pixels whatever the zoom.
  useFrame(() => {
    for (const mesh of handles.current) {
      if (!mesh) continue;
      const scale = 6 * worldPerPixel(camera as never, size.height, mesh.position);
      mesh.scale.setScalar(scale > 0 ? scale : 0.06);
    }
  });

  const startDrag = (index: number, event: ThreeEvent<PointerEvent>) => {
    if (event.nativeEvent.button !== 0) return;
    event.stopPropagation();
    if (event.nativeEvent.altKey) {
      if (baseboard.outline.length > 3) void saveBaseboard(deleteCorner(baseboard, index));
      return;
    }
    const corner = baseboard.outline[index] as Point2;
    const height = Math.max(0, heightAt(corner));
    const n = baseboard.outline.length;
    const previous = baseboard.outline[(index - 1 + n) % n] as Point2;
    let moved: Baseboard | null = null;
    if (controls) controls.enabled = false;
    dragged.current = false;
    const onMove = (move: PointerEvent) => {
      const hit = pointerOnPlane(move.clientX, move.clientY, gl.domElement, camera, height);
      if (!hit) return;
      const point = move.shiftKey ? snapAngle(previous, hit) : roundPoint(hit);
      moved = moveCorner(baseboard, index, point);
      dragged.current = true;
      setPreview(moved);
    };
    const onUp = () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      if (controls) controls.enabled = true;
      if (moved) {
        // The click that ends a drag is not a click on the view.
        window.addEventListener('click', (click) => click.stopPropagation(), { capture: true, once: true });
        void saveBaseboard(moved).finally(() => setPreview(null));
      }
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
  };

  return (
    <group name="baseboard-handles">
      {baseboard.outline.map((corner, i) => {
        const position = scenePoint(corner, heightAt, 0.01);
        return (
          <mesh
            key={i}
            name={`baseboard-handle-${i}`}
            ref={(mesh) => {
              handles.current[i] = mesh;
            }}
            position={position}
            renderOrder={30}
            onPointerDown={(event) => startDrag(i, event)}
            onPointerOver={() => setHovered(i)}
            onPointerOut={() => setHovered((h) => (h === i ? null : h))}
          >
            <sphereGeometry args={[1, 16, 12]} />
            <meshBasicMaterial color={hovered === i ? '#ffffff' : '#22d3ee'} depthTest={false} transparent />
          </mesh>
        );
      })}
      {baseboard.outline.length < MAX_CORNERS ? <EdgeInserter baseboard={baseboard} heightAt={heightAt} /> : null}
    </group>
  );
}

/** A click along an edge (the pointer moved at most 4 pixels) inserts a corner there. */
function EdgeInserter({ baseboard, heightAt }: { baseboard: Baseboard; heightAt: HeightAt }) {
  const { camera, size } = useThree();
  const [hovered, setHovered] = useState<number | null>(null);
  const pressed = useRef<{ x: number; y: number } | null>(null);
  const outline = baseboard.outline;
  const n = outline.length;
  const strips = useRef<(Mesh | null)[]>([]);

  useFrame(() => {
    strips.current.forEach((mesh, i) => {
      if (!mesh) return;
      const px = worldPerPixel(camera as never, size.height, mesh.position) || 0.01;
      const length = edgeLength(outline, i) * SCENE_PER_MM - 18 * px;
      mesh.scale.set(Math.max(length, 1e-4), 14 * px, 1e-3);
    });
  });

  return (
    <>
      {outline.map((a, i) => {
        const b = outline[(i + 1) % n] as Point2;
        const mid = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
        const position = scenePoint(mid, heightAt, 0.008);
        return (
          <mesh
            key={i}
            name={`baseboard-edge-${i}`}
            ref={(mesh) => {
              strips.current[i] = mesh;
            }}
            position={position}
            rotation={[0, 0, Math.atan2(b.y - a.y, b.x - a.x)]}
            onPointerOver={() => setHovered(i)}
            onPointerOut={() => setHovered((h) => (h === i ? null : h))}
            onPointerDown={(event) => {
              pressed.current = { x: event.nativeEvent.clientX, y: event.nativeEvent.clientY };
            }}
            onClick={(event) => {
              const start = pressed.current;
              pressed.current = null;
              if (!start || Math.hypot(event.nativeEvent.clientX - start.x, event.nativeEvent.clientY - start.y) > 4) return;
              event.stopPropagation();
              const p = { x: event.point.x / SCENE_PER_MM, y: event.point.y / SCENE_PER_MM };
              const dx = b.x - a.x;
              const dy = b.y - a.y;
              const t = Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy || 1)));
              const at = roundPoint({ x: a.x + dx * t, y: a.y + dy * t });
              const outlineNext = [...outline];
              outlineNext.splice(i + 1, 0, at);
              const margins = outline.map((_, k) => baseboard.edge_margins?.[k] ?? null);
              margins.splice(i + 1, 0, margins[i] ?? null);
              void saveBaseboard({ ...baseboard, outline: outlineNext, template: null, edge_margins: margins });
            }}
          >
            <boxGeometry args={[1, 1, 1]} />
            <meshBasicMaterial color="#22d3ee" transparent opacity={hovered === i ? 0.35 : 0} depthTest={false} />
          </mesh>
        );
      })}
    </>
  );
}

/** Clicks add corners; a double click or Enter closes the outline and saves it. */
function OutlineDrawer({ margin }: { margin: number | null }) {
  const { camera, gl } = useThree();
  const { t, i18n } = useTranslation();
  const { metadata } = useViewOptions();
  const unit = lengthUnit((metadata as { unit?: unknown } | null)?.unit);
  const error = useBaseboardEditStore((s) => s.error);
  const setDrawing = useBaseboardEditStore((s) => s.setDrawing);
  const setError = useBaseboardEditStore((s) => s.setError);
  const [points, setPoints] = useState<Point2[]>([]);
  const [pointer, setPointer] = useState<Point2 | null>(null);
  const live = useRef({ points, pointer });
  live.current = { points, pointer };

  useEffect(() => {
    const element = gl.domElement;
    let down: { x: number; y: number } | null = null;
    const place = (event: MouseEvent) => {
      const hit = pointerOnPlane(event.clientX, event.clientY, element, camera, 0);
      if (!hit) return null;
      const last = live.current.points[live.current.points.length - 1];
      return event.shiftKey && last ? snapAngle(last, hit) : roundPoint(hit);
    };
    const finish = async () => {
      const drawn = live.current.points;
      if (drawn.length < 3) return;
      const ok = await saveBaseboard(freeBaseboard(drawn, margin));
      if (ok) {
        setPoints([]);
        setDrawing(false);
      }
    };
    // A click on the first corner closes the outline.
    const nearFirstPoint = (event: MouseEvent, first: Point2) => {
      const rect = element.getBoundingClientRect();
      const projected = new Vector3(first.x * SCENE_PER_MM, first.y * SCENE_PER_MM, 0).project(camera);
      const x = rect.left + ((projected.x + 1) / 2) * rect.width;
      const y = rect.top + ((1 - projected.y) / 2) * rect.height;
      return Math.hypot(event.clientX - x, event.clientY - y) <= 8;
    };
    const onDown = (event: PointerEvent) => {
      if (event.button === 0) down = { x: event.clientX, y: event.clientY };
    };
    const onUp = (event: PointerEvent) => {
      if (event.button !== 0 || !down) return;
      const moved = Math.hypot(event.clientX - down.x, event.clientY - down.y);
      down = null;
      if (moved > 5 || event.detail > 1) return;
      const point = place(event);
      if (!point) return;
      const current = live.current.points;
      if (current.length >= 3 && nearFirstPoint(event, current[0] as Point2)) {
        void finish();
        return;
      }
      const last = current[current.length - 1];
      if (current.length >= MAX_CORNERS || (last && Math.hypot(point.x - last.x, point.y - last.y) <= 1)) return;
      setError(null);
      setPoints([...current, point]);
    };
    const onMove = (event: PointerEvent) => setPointer(place(event));
    const onDouble = (event: MouseEvent) => {
      event.stopPropagation();
      void finish();
    };
    const onKey = (event: KeyboardEvent) => {
      if (inTextField(event.target)) return;
      if (event.key === 'Escape') setDrawing(false);
      else if (event.key === 'Enter') void finish();
      else if (event.key === 'Backspace') {
        event.preventDefault();
        setPoints((list) => list.slice(0, -1));
      }
    };
    element.addEventListener('pointerdown', onDown);
    element.addEventListener('pointerup', onUp);
    element.addEventListener('pointermove', onMove);
    element.addEventListener('dblclick', onDouble);
    window.addEventListener('keydown', onKey);
    return () => {
      element.removeEventListener('pointerdown', onDown);
      element.removeEventListener('pointerup', onUp);
      element.removeEventListener('pointermove', onMove);
      element.removeEventListener('dblclick', onDouble);
      window.removeEventListener('keydown', onKey);
    };
  }, [gl, camera, margin, setDrawing, setError]);

  const path = pointer ? [...points, pointer] : points;
  const scene = toScene(path, flat, 0.005);
  const last = points[points.length - 1];
  const length = last && pointer ? Math.hypot(pointer.x - last.x, pointer.y - last.y) : 0;
  const labelAt = pointer ?? last;
  return (
    <group name="baseboard-drawer">
      {scene.length >= 2 ? <Line points={scene} color="#22d3ee" lineWidth={2} depthTest={false} renderOrder={30} /> : null}
      {path.length >= 3 ? (
        <Line points={[scene[scene.length - 1] as Triple, scene[0] as Triple]} color="#22d3ee" lineWidth={1} dashed dashSize={0.05} gapSize={0.04} depthTest={false} />
      ) : null}
      {toScene(points, flat, 0.005).map((p, i) => (
        <mesh key={i} position={p} renderOrder={30}>
          <circleGeometry args={[0.03, 20]} />
          <meshBasicMaterial color="#22d3ee" depthTest={false} transparent />
        </mesh>
      ))}
      {labelAt ? (
        <Html position={scenePoint(labelAt, flat, 0.02)} zIndexRange={[11, 0]} style={{ pointerEvents: 'none' }}>
          <div className={`baseboard-edge-label${error ? ' is-error' : ''}`} data-testid="baseboard-draw-label" style={{ transform: 'translate(12px, -120%)' }}>
            {error ? t(error, { defaultValue: error }) : `${formatLength(length, unit, i18n.language, unit === 'in' ? 1 : 0)} ${unit}`}
          </div>
        </Html>
      ) : null}
    </group>
  );
}
