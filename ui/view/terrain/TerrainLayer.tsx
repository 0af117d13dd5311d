// The relief in the view and its brushes: a stroke sculpts the working grid every frame while the
// button is held and sends one patch when it is released.
import { Line } from '@react-three/drei';
import { useFrame, useThree } from '@react-three/fiber';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { Raycaster, Vector2, type BufferGeometry } from 'three';

import { invoke } from '../../state/bridge';
import { useEditState } from '../../state/edit/EditProvider';
import { useMirror } from '../../state/mirror';
import { trackPolylines, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { SCENE_PER_MM } from '../scene';
import { applyBrush, tracksTarget, unionRect, type BrushMode, type CellRect, type TrackSample } from './brush';
import { useTerrainBrushStore } from './brushStore';
import { surfaceGeometry } from './surfaceMesh';
import { TerrainSkirt, useReliefOutline, useTerrainMaterial } from './TerrainLook';
import { encodePatch } from './terrainCodec';
import { cachedTerrain, heightAt, rayHit, type TerrainGrid } from './terrainGrid';
import { copyGrid, useMirroredTerrain } from './workingTerrain';
import type { ReliefModel } from '../relief/reliefModel';
import { useRelief } from '../relief/ReliefProvider';
import { modelOf, redrawSurface, refreshSurface, RefreshBudget } from '../relief/reliefSurface';

export const RELIEF_TOOLS = ['terrain_raise', 'terrain_dig', 'terrain_smooth', 'terrain_flatten'] as const;
export type ReliefTool = (typeof RELIEF_TOOLS)[number];
const MODES: Record<ReliefTool, BrushMode> = { terrain_raise: 'raise', terrain_dig: 'dig', terrain_smooth: 'smooth', terrain_flatten: 'flatten' };

export const isReliefTool = (tool: unknown): tool is ReliefTool => RELIEF_TOOLS.includes(tool as ReliefTool);

const EMPTY = {};

export function TerrainLayer({ grid }: { grid: TerrainGrid | null }) {
  const shown = useEditState((s) => s.isSceneryShown);
  if (!grid || !shown) return null;
  return <TerrainSurface grid={grid} />;
}

function TerrainSurface({ grid }: { grid: TerrainGrid }) {
  const { invalidate } = useThree();
  const relief = useRelief();
  const model = modelOf(relief?.model, grid);
  const geometry = useMemo(() => {
    const surface = surfaceGeometry(model ? model.effective : grid);
    redrawSurface(surface, grid, model);
    return surface;
  }, [grid, model]);
  useEffect(() => () => geometry.dispose(), [geometry]);
  // The tracks set on the same model reshaped only these cells: the surface keeps the rest.
  const shape = relief?.shape;
  useLayoutEffect(() => {
    if (!model || !shape?.rect) return;
    redrawSurface(geometry, grid, model, shape.rect);
    invalidate();
  }, [shape]); // eslint-disable-line react-hooks/exhaustive-deps
  const tool = useEditState((s) => (s.appMode === 'Edit' && isReliefTool(s.sceneryTool) ? s.sceneryTool : null));
  const outline = useReliefOutline();
  const material = useTerrainMaterial(outline);
  return (
    // Just above the plain ground, which would otherwise hide the relief's flat parts.
    <group name="terrain" position={[0, 0, 0.0025]}>
      <mesh name="terrain-surface" geometry={geometry} material={material} receiveShadow castShadow raycast={() => null} />
      <TerrainSkirt grid={grid} outline={outline} />
      {tool ? <BrushController grid={grid} model={model} geometry={geometry} tool={tool} onChange={invalidate} /> : null}
    </group>
  );
}

function useTrackSamples(): TrackSample[] {
  const tracks = useMirror((m) => m.infra.tracks.entities) as unknown as Record<string, PlacedTrack>;
  const definitions = useMirror((m) => m.infra.definitions ?? EMPTY);
  const paths = useMirror((m) => m.infra.paths ?? EMPTY);
  const ports = useMirror((m) => m.infra.ports ?? EMPTY);
  return useMemo(() => {
    const samples: TrackSample[] = [];
    for (const lines of trackPolylines(Object.values(tracks), { definitions, paths, ports } as ViewCatalogue).values()) {
      for (const line of lines) for (const p of line) samples.push({ x: p.x / SCENE_PER_MM, y: p.y / SCENE_PER_MM, z: p.z / SCENE_PER_MM });
    }
    return samples;
  }, [tracks, definitions, paths, ports]);
}

interface Stroke {
  inverted: boolean;
  forced: boolean;
  target: number | 'tracks';
  rect: CellRect | null;
}

interface BrushProps {
  grid: TerrainGrid;
  model: ReliefModel | null;
  geometry: BufferGeometry;
  tool: ReliefTool;
  onChange: () => void;
}

function BrushController({ grid, model, geometry, tool, onChange }: BrushProps) {
  const budget = useMemo(() => new RefreshBudget(), []);
  const { camera, gl } = useThree();
  const controls = useThree((s) => s.controls) as { mouseButtons?: { LEFT: number } } | null;
  const { terrain, baseboard } = useMirroredTerrain();
  const samples = useTrackSamples();
  const stroke = useRef<Stroke | null>(null);
  const pointer = useRef<{ x: number; y: number } | null>(null);
  const keys = useRef({ shift: false, ctrl: false, space: false });
  const [cursor, setCursor] = useState<{ x: number; y: number; forced: boolean } | null>(null);
  const radius = useTerrainBrushStore((s) => s.radius);

  const hitAt = (clientX: number, clientY: number) => {
    const rect = gl.domElement.getBoundingClientRect();
    const ndc = new Vector2(((clientX - rect.left) / rect.width) * 2 - 1, -((clientY - rect.top) / rect.height) * 2 + 1);
    const raycaster = new Raycaster();
    raycaster.setFromCamera(ndc, camera);
    const o = raycaster.ray.origin;
    const d = raycaster.ray.direction;
    return rayHit(grid, { origin: { x: o.x / SCENE_PER_MM, y: o.y / SCENE_PER_MM, z: o.z / SCENE_PER_MM }, direction: { x: d.x, y: d.y, z: d.z } });
  };

  // The orbit's left button belongs to the brush while the tool is chosen; Space gives it back.
  useEffect(() => {
    const buttons = controls?.mouseButtons;
    if (!buttons) return undefined;
    const left = buttons.LEFT;
    buttons.LEFT = -1;
    const onKey = (event: KeyboardEvent) => {
      keys.current = { shift: event.shiftKey, ctrl: event.ctrlKey || event.metaKey, space: event.type === 'keydown' ? event.code === 'Space' || keys.current.space : keys.current.space && event.code !== 'Space' };
      buttons.LEFT = keys.current.space ? left : -1;
      if (event.type !== 'keydown' || event.ctrlKey || event.metaKey) return;
      const target = event.target as HTMLElement | null;
      if (target && ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName)) return;
      const brush = useTerrainBrushStore.getState();
      if (event.key === '+' || event.key === '=') brush.setRadius(brush.radius * 1.25);
      else if (event.key === '-' || event.key === '_') brush.setRadius(brush.radius / 1.25);
    };
    const onBlur = () => {
      keys.current = { shift: false, ctrl: false, space: false };
      buttons.LEFT = -1;
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('keyup', onKey);
    window.addEventListener('blur', onBlur);
    return () => {
      buttons.LEFT = left;
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('keyup', onKey);
      window.removeEventListener('blur', onBlur);
    };
  }, [controls]);

  useEffect(() => {
    const element = gl.domElement;
    const onDown = (event: PointerEvent) => {
      if (event.button !== 0 || keys.current.space) return;
      const hit = hitAt(event.clientX, event.clientY);
      if (!hit) return;
      const { flattenTarget } = useTerrainBrushStore.getState();
      stroke.current = {
        inverted: event.shiftKey,
        forced: event.ctrlKey || event.metaKey,
        target: flattenTarget ?? heightAt(grid, hit.x, hit.y) ?? 0,
        rect: null,
      };
      pointer.current = { x: event.clientX, y: event.clientY };
      onChange();
    };
    const onMove = (event: PointerEvent) => {
      pointer.current = { x: event.clientX, y: event.clientY };
      keys.current.shift = event.shiftKey;
      keys.current.ctrl = event.ctrlKey || event.metaKey;
      const hit = hitAt(event.clientX, event.clientY);
      setCursor(hit ? { x: hit.x, y: hit.y, forced: Boolean(stroke.current?.forced) || keys.current.ctrl } : null);
      onChange();
    };
    const onUp = (event: PointerEvent) => {
      if (event.button !== 0 || !stroke.current) return;
      const done = stroke.current;
      stroke.current = null;
      if (!done.rect) return;
      if (model) refreshSurface(geometry, grid, model, budget, true);
      const { col, row, cols, rows } = done.rect;
      invoke('apply_terrain_patch', { ...encodePatch(grid, col, row, cols, rows) }).catch((failure: unknown) => {
        console.error('Failed to sculpt the terrain:', failure);
        if (terrain) {
          const mirrored = copyGrid(cachedTerrain(terrain, baseboard));
          grid.heights.set(mirrored.heights);
          grid.free.set(mirrored.free);
          model?.refresh();
          redrawSurface(geometry, grid, model);
          onChange();
        }
      });
    };
    element.addEventListener('pointerdown', onDown);
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    return () => {
      element.removeEventListener('pointerdown', onDown);
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
    };
  });

  useFrame((_, delta) => {
    const current = stroke.current;
    const at = pointer.current;
    if (!current || !at) return;
    const hit = hitAt(at.x, at.y);
    if (hit) {
      const { radius: r, strength } = useTerrainBrushStore.getState();
      let mode = MODES[tool];
      if ((mode === 'raise' || mode === 'dig') && (current.inverted || keys.current.shift)) mode = mode === 'raise' ? 'dig' : 'raise';
      if (keys.current.ctrl) current.forced = true;
      const target = current.target === 'tracks' ? tracksTarget(samples, hit, r) : () => current.target as number;
      const changed = applyBrush(grid, { mode, centre: hit, radius: r, strength, dt: delta, forced: current.forced, target });
      if (changed) {
        model?.updateRect(changed);
        redrawSurface(geometry, grid, model, changed);
        current.rect = unionRect(current.rect, changed);
        if (model) refreshSurface(geometry, grid, model, budget);
      }
    }
    onChange();
  });

  const ring = useMemo(() => {
    if (!cursor) return null;
    const points: [number, number, number][] = [];
    for (let i = 0; i <= 64; i += 1) {
      const a = (i / 64) * Math.PI * 2;
      const x = cursor.x + Math.cos(a) * radius;
      const y = cursor.y + Math.sin(a) * radius;
      points.push([x * SCENE_PER_MM, y * SCENE_PER_MM, ((heightAt(grid, x, y) ?? 0) + 0.6) * SCENE_PER_MM]);
    }
    return points;
  }, [cursor, radius, grid]);

  return ring ? (
    <Line name="terrain-brush-cursor" points={ring} color={cursor?.forced ? '#fb923c' : '#ffffff'} lineWidth={1.5} transparent opacity={0.9} depthTest={false} renderOrder={40} />
  ) : null;
}
