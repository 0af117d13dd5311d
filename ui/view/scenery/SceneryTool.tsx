// The scenery creation tools in the view: a preset placed by a click, or a line or outline drawn
// point by point and finished by a double click or Enter.
import { Html, Line } from '@react-three/drei';
import { useThree } from '@react-three/fiber';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Plane, Vector2, Vector3 } from 'three';

import { invoke } from '../../state/bridge';
import { useEditState } from '../../state/edit/EditProvider';
import { workingLevel } from '../../state/edit/levelView';
import { errorText } from '../../state/errors';
import { isGroundLevel, type LevelTable } from '../../state/levelHelpers';
import { useMirror } from '../../state/mirror';
import { scaleFactor } from '../../state/units';
import { SCENE_PER_MM } from '../scene';
import { useRelief } from '../relief/ReliefProvider';
import { drapedObject } from '../relief/onRelief';
import { cachedTerrain, rayHit } from '../terrain/terrainGrid';
import { useMirroredTerrain } from '../terrain/workingTerrain';
import { useViewOptions } from '../tracks/ViewOptions';
import { createArgs, drawingLine, drawnKind, toolGround, turnedBy, withPoint } from './drawRules';
import { findPreset, newSeed, type SceneryPreset } from './presets';
import { SceneryItem } from './SceneryLayer';
import { canFinish, lineLength } from './shapes';
import type { SceneryObject, SceneryPoint } from './sceneryTypes';

const CLICK_SLOP_PX = 5;
const DRAW_COLOR = '#22d3ee';
const S = SCENE_PER_MM;
/** Scene units the drawing floats over the ground it lies on. */
const LIFT = 0.003;

export function SceneryTool() {
  const tool = useEditState((s) => (s.appMode === 'Edit' ? s.sceneryTool : null));
  const preset = findPreset(tool);
  if (!preset) return null;
  return <ToolFor key={preset.id} preset={preset} />;
}

function isTextField(element: Element | null): boolean {
  return element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement || (element instanceof HTMLElement && element.isContentEditable);
}

function ToolFor({ preset }: { preset: SceneryPreset }) {
  const { t } = useTranslation();
  const { gl, camera, raycaster } = useThree();
  const ratio = scaleFactor(useViewOptions().metadata?.scale);
  const levels = useMirror((m) => m.infra.levels) as LevelTable | undefined;
  const levelView = useEditState((s) => s.levelView);
  const level = workingLevel(levelView, levels) as { altitude?: number } | null;
  const onTerrain = level === null || isGroundLevel(level as never);
  const altitude = onTerrain ? 0 : (level?.altitude ?? 0);
  const plane = useMemo(() => new Plane(new Vector3(0, 0, 1), -altitude * S), [altitude]);

  const relief = useRelief()?.model ?? null;
  const shown = useEditState((s) => s.isSceneryShown);
  const { terrain, baseboard } = useMirroredTerrain();
  const working = useMemo(() => (!relief && terrain ? cachedTerrain(terrain, baseboard) : null), [relief, terrain, baseboard]);
  // Off the ground level, or with the terrain hidden, the tools work on a flat plane.
  const ground = useMemo(() => (onTerrain ? toolGround(relief, working, shown) : null), [onTerrain, relief, working, shown]);
  const groundRef = useRef(ground);
  groundRef.current = ground;
  const [seed, setSeed] = useState(() => newSeed());
  const [rotation, setRotation] = useState(0);
  const [points, setPoints] = useState<SceneryPoint[]>([]);
  const [hover, setHover] = useState<{ x: number; y: number } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const kind = useMemo(() => preset.make(ratio, seed), [preset, ratio, seed]);
  const latest = useRef({ points, rotation, hover, kind });
  latest.current = { points, rotation, hover, kind };

  useEffect(() => {
    const canvas = gl.domElement;
    const at = (event: { clientX: number; clientY: number }) => {
      const rect = canvas.getBoundingClientRect();
      const ndc = new Vector2(((event.clientX - rect.left) / rect.width) * 2 - 1, -((event.clientY - rect.top) / rect.height) * 2 + 1);
      raycaster.setFromCamera(ndc, camera);
      // On the ground level the pointer meets the shown relief, else the level's plane.
      const shownGround = groundRef.current;
      if (shownGround) {
        const { origin: o, direction: d } = raycaster.ray;
        const hit = rayHit(shownGround.grid, { origin: { x: o.x / S, y: o.y / S, z: o.z / S }, direction: { x: d.x, y: d.y, z: d.z } });
        if (hit) return { x: hit.x, y: hit.y };
      }
      const hit = raycaster.ray.intersectPlane(plane, new Vector3());
      return hit ? { x: hit.x / S, y: hit.y / S } : null;
    };
    const create = async (args: ReturnType<typeof createArgs>, logText: string) => {
      try {
        await invoke('create_scenery_object', args);
        setSeed(newSeed());
        return true;
      } catch (failure) {
        console.error(logText, failure);
        setError(t('scenery.draw.refused', { error: errorText(failure as never, t as never) }));
        return false;
      }
    };
    const finish = async () => {
      const current = latest.current;
      if (preset.tool === 'place' || !canFinish(current.kind.type, current.points)) return;
      const made = drawnKind(current.kind, current.points, onTerrain ? 0 : altitude);
      if (await create(createArgs(made, current.points[0]!, 0, 0, onTerrain), 'Failed to create the scenery object:')) setPoints([]);
    };
    let pressed: { x: number; y: number } | null = null;
    const onDown = (event: PointerEvent) => {
      if (event.button === 0) pressed = { x: event.clientX, y: event.clientY };
    };
    const onUp = (event: PointerEvent) => {
      const start = pressed;
      pressed = null;
      if (!start || event.button !== 0 || Math.hypot(event.clientX - start.x, event.clientY - start.y) > CLICK_SLOP_PX) return;
      const p = at(event);
      if (!p) return;
      setError(null);
      const current = latest.current;
      if (preset.tool === 'place') void create(createArgs(current.kind, p, current.rotation, altitude, onTerrain), 'Failed to create the scenery object:');
      else setPoints((list) => withPoint(list, p, event.shiftKey));
    };
    const onMove = (event: PointerEvent) => setHover(at(event));
    const onDouble = () => void finish();
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || isTextField(document.activeElement) || event.ctrlKey || event.metaKey) return;
      if ((event.key === 'r' || event.key === 'R') && preset.tool === 'place') {
        setRotation((r) => turnedBy(r, { shift: event.shiftKey, alt: event.altKey }));
      } else if (event.key === 'Backspace' && preset.tool !== 'place') {
        event.preventDefault();
        setPoints((list) => list.slice(0, -1));
      } else if (event.key === 'Enter' && preset.tool !== 'place') {
        event.preventDefault();
        void finish();
      }
    };
    canvas.addEventListener('pointerdown', onDown);
    canvas.addEventListener('pointerup', onUp);
    canvas.addEventListener('pointermove', onMove);
    canvas.addEventListener('dblclick', onDouble);
    window.addEventListener('keydown', onKey);
    return () => {
      canvas.removeEventListener('pointerdown', onDown);
      canvas.removeEventListener('pointerup', onUp);
      canvas.removeEventListener('pointermove', onMove);
      canvas.removeEventListener('dblclick', onDouble);
      window.removeEventListener('keydown', onKey);
    };
  }, [gl, camera, raycaster, plane, preset, altitude, onTerrain, t]);

  const drape = (object: SceneryObject) => (ground ? drapedObject(object, ground.height, ground.dry) : object);
  if (preset.tool === 'place') {
    if (!hover) return null;
    return <SceneryItem object={drape({ id: -1, position: hover, rotation, altitude, on_terrain: onTerrain, kind })} opacity={0.55} />;
  }
  const drawn = hover ? [...points, hover] : points;
  const closed = preset.tool === 'outline' && drawn.length >= 3;
  const flat = altitude * S + LIFT;
  const height = (p: { x: number; y: number }) => (ground ? ground.height(p.x, p.y) * S + LIFT : flat);
  const line = drawingLine(drawn, closed, ground?.height ?? null, altitude).map((p) => new Vector3(p.x * S, p.y * S, p.z * S + LIFT));
  const ghost = canFinish(kind.type, drawn) ? drawnKind(kind, drawn, onTerrain ? 0 : altitude) : null;
  const last = drawn[drawn.length - 1];
  return (
    <group name="scenery-draw">
      {line.length >= 2 ? <Line points={line} color={DRAW_COLOR} lineWidth={2} depthTest={false} renderOrder={10} /> : null}
      {points.map((p, i) => (
        <mesh key={i} position={[p.x * S, p.y * S, height(p)]} renderOrder={10}>
          <circleGeometry args={[0.03, 16]} />
          <meshBasicMaterial color={DRAW_COLOR} depthTest={false} />
        </mesh>
      ))}
      {ghost && drawn[0] ? <SceneryItem object={drape({ id: -1, position: drawn[0], rotation: 0, on_terrain: onTerrain, kind: ghost })} opacity={0.5} /> : null}
      {last ? (
        <Html position={[last.x * S, last.y * S, height(last)]} zIndexRange={[10, 0]} style={{ pointerEvents: 'none' }}>
          <div className={error ? 'scenery-draw-label scenery-draw-label--error' : 'scenery-draw-label'} data-testid="scenery-draw-length">
            {error ?? t('scenery.draw.length', { length: Math.round(lineLength(drawn)) })}
          </div>
        </Html>
      ) : null}
    </group>
  );
}
