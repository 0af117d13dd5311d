// How the relief looks besides its colours: the grid lines of the ground continued over it and
// clipped to the baseboard, and the skirt of earth round it.
import { useThree } from '@react-three/fiber';
import { useEffect, useMemo } from 'react';
import { DoubleSide } from 'three';

import { useMirror } from '../../state/mirror';
import { useBaseboardEditStore } from '../baseboard/baseboardEditStore';
import type { Baseboard, Point2 } from '../baseboard/baseboardGeometry';
import { gridLinesMaterial, type GridLineStyle } from '../gridLines';
import { SCENE_PER_MM } from '../scene';
import { useViewOptions } from '../tracks/ViewOptions';
import { SKIRT_COLOUR, skirtGeometry, skirtProfile } from './skirt';
import type { TerrainGrid } from './terrainGrid';

const style = (light: boolean): GridLineStyle =>
  light ? { cellColour: '#3d5a2a', sectionColour: '#33491f', strength: 0.22 } : { cellColour: '#2a3a20', sectionColour: '#1f2b18', strength: 0.22 };

/** The baseboard the relief is clipped to: the one being reshaped while a corner is dragged. */
export function useReliefOutline(): readonly Point2[] | null {
  const saved = useMirror((m) => m.baseboard) as unknown as Baseboard | null | undefined;
  const preview = useBaseboardEditStore((s) => s.preview);
  const outline = (preview ?? saved)?.outline;
  return outline && outline.length >= 3 ? outline : null;
}

/** The relief's material: its vertex colours with the ground's grid lines, cut at the baseboard. */
export function useTerrainMaterial(outline: readonly Point2[] | null) {
  const { isLightMode } = useViewOptions();
  const { invalidate } = useThree();
  const grid = useMemo(
    () => gridLinesMaterial({ vertexColors: true, roughness: 0.95, polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1 }, style(true), null),
    [],
  );
  useEffect(() => () => grid.material.dispose(), [grid]);
  useEffect(() => {
    const mask = outline ? { outline: outline.map((p) => ({ x: p.x * SCENE_PER_MM, y: p.y * SCENE_PER_MM })), clip: true } : null;
    grid.update(style(isLightMode), mask);
    invalidate();
  }, [grid, isLightMode, outline, invalidate]);
  return grid.material;
}

export function TerrainSkirt({ grid, outline }: { grid: TerrainGrid; outline: readonly Point2[] | null }) {
  const geometry = useMemo(() => skirtGeometry(skirtProfile(grid, outline)), [grid, outline]);
  useEffect(() => () => geometry.dispose(), [geometry]);
  return (
    <mesh name="terrain-skirt" geometry={geometry} castShadow receiveShadow raycast={() => null}>
      <meshStandardMaterial color={SKIRT_COLOUR} roughness={1} side={DoubleSide} />
    </mesh>
  );
}
