// The ground under the layout: a plane with its grid; around a baseboard the grid is the
// material's own, the ground outside the board dimmed and the part under a shown relief cut away.
import { Grid } from '@react-three/drei';
import { useThree } from '@react-three/fiber';
import { useEffect, useMemo } from 'react';

import { useEditState } from '../state/edit/EditProvider';
import { useMirror } from '../state/mirror';
import { useBaseboardEditStore } from './baseboard/baseboardEditStore';
import type { Baseboard } from './baseboard/baseboardGeometry';
import { groundMask, type GroundMaskState } from './ground';
import { gridLinesMaterial, type GridLineStyle } from './gridLines';
import type { MirroredTerrain } from './terrain/terrainGrid';

interface GroundProps {
  z: number;
  seeThrough: boolean;
  light: boolean;
}

const colours = (light: boolean) => ({
  plane: light ? '#f5f5f5' : '#333333',
  cell: light ? '#aaaaaa' : '#444444',
  section: light ? '#999999' : '#555555',
});

function useGroundMask(lowered: boolean, light: boolean): GroundMaskState | null {
  const saved = useMirror((m) => m.baseboard) as unknown as Baseboard | null | undefined;
  const preview = useBaseboardEditStore((s) => s.preview);
  const terrain = useMirror((m) => m.scenery.terrain) as unknown as MirroredTerrain | null | undefined;
  const sceneryShown = useEditState((s) => s.isSceneryShown);
  const board = preview ?? saved ?? null;
  const reliefShown = Boolean(terrain && terrain.cols > 0 && terrain.rows > 0 && sceneryShown && !lowered);
  return useMemo(() => {
    const rectangle = reliefShown && terrain
      ? {
          minX: terrain.origin.x,
          minY: terrain.origin.y,
          maxX: terrain.origin.x + (terrain.cols - 1) * terrain.cell_size,
          maxY: terrain.origin.y + (terrain.rows - 1) * terrain.cell_size,
        }
      : null;
    return groundMask({ outline: board?.outline ?? null, terrain: rectangle, light });
  }, [board, terrain, reliefShown, light]);
}

export function Ground({ z, seeThrough, light }: GroundProps) {
  const mask = useGroundMask(z < 0, light);
  return (
    <group position={[0, 0, z]}>
      {mask ? <MaskedGround mask={mask} seeThrough={seeThrough} light={light} /> : <PlainGround seeThrough={seeThrough} light={light} />}
    </group>
  );
}

function PlainGround({ seeThrough, light }: Omit<GroundProps, 'z'>) {
  const c = colours(light);
  return (
    <>
      <mesh name="ground" receiveShadow>
        <planeGeometry args={[1000, 1000]} />
        <meshStandardMaterial color={c.plane} transparent={seeThrough} opacity={seeThrough ? 0.35 : 1} depthWrite={!seeThrough} />
      </mesh>
      <Grid
        name="ground-grid"
        position={[0, 0, 0.002]}
        rotation={[Math.PI / 2, 0, 0]}
        args={[1000, 1000]}
        cellSize={1}
        sectionSize={5}
        cellThickness={1}
        sectionThickness={1}
        fadeDistance={50}
        cellColor={c.cell}
        sectionColor={c.section}
        infiniteGrid={false}
      />
    </>
  );
}

function MaskedGround({ mask, seeThrough, light }: Omit<GroundProps, 'z'> & { mask: GroundMaskState }) {
  const c = colours(light);
  const style: GridLineStyle = { cellColour: c.cell, sectionColour: c.section, strength: 1 };
  // A new material only when the ground turns see-through or back; colours and outline are uniforms.
  const grid = useMemo(
    () => gridLinesMaterial({ transparent: seeThrough, opacity: seeThrough ? 0.35 : 1, depthWrite: !seeThrough }, style, null),
    [seeThrough], // eslint-disable-line react-hooks/exhaustive-deps
  );
  useEffect(() => () => grid.material.dispose(), [grid]);
  const { invalidate } = useThree();
  useEffect(() => {
    grid.update(style, { outline: mask.outline, hole: mask.hole, dim: mask.dim });
    grid.material.color.set(c.plane);
    invalidate();
  });
  return (
    <mesh name="ground" receiveShadow material={grid.material}>
      <planeGeometry args={[1000, 1000]} />
    </mesh>
  );
}
