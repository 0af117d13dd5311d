// The sculpted-relief overlay: the grid's rows and columns at the sculpted heights, coloured by
// how far the shown ground lies from them, seen through the surface where it hides them.
import { useEffect, useMemo, useState } from 'react';
import { BufferAttribute, BufferGeometry, GreaterDepth } from 'three';

import { useEditState } from '../../state/edit/EditProvider';
import { SCENE_PER_MM } from '../scene';
import { useViewOptions } from '../tracks/ViewOptions';
import { overlaySegments, writeOverlayColours } from '../terrain/reliefOverlay';
import type { ReliefModel } from './reliefModel';
import { useRelief } from './ReliefProvider';

const S = SCENE_PER_MM;
const REDRAW_MS = 150;

/**
 * Line segments between neighbouring cells inside the baseboard at the sculpted heights,
 * coloured by how far the shown ground lies from them.
 */
export function overlayGeometry(model: ReliefModel, ratio: number): BufferGeometry {
  const g = model.working;
  const positions = new Float32Array(3 * g.cols * g.rows);
  const wet = new Uint8Array(g.cols * g.rows);
  for (let r = 0, i = 0; r < g.rows; r += 1) {
    for (let c = 0; c < g.cols; c += 1, i += 1) {
      positions[3 * i] = (g.x0 + c * g.cell) * S;
      positions[3 * i + 1] = (g.y0 + r * g.cell) * S;
      positions[3 * i + 2] = (g.heights[i] as number) * S;
      wet[i] = model.wet(i) ? 1 : 0;
    }
  }
  const colours = new Float32Array(4 * g.cols * g.rows);
  writeOverlayColours(colours, g, model.effective.heights, ratio, wet);
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(positions, 3));
  geometry.setAttribute('color', new BufferAttribute(colours, 4));
  geometry.setIndex(new BufferAttribute(overlaySegments(g), 1));
  return geometry;
}

export function ReliefOverlay() {
  const relief = useRelief();
  const { labels } = useViewOptions();
  const on = useEditState((s) => s.appMode === 'Edit' && s.isSceneryShown) && labels.sculptedRelief;
  const model = relief?.model ?? null;
  const [tick, setTick] = useState(0);
  useEffect(() => {
    if (!model || !on) return undefined;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const stop = model.onChange(() => {
      timer ??= setTimeout(() => {
        timer = null;
        setTick((t) => t + 1);
      }, REDRAW_MS);
    });
    return () => {
      stop();
      if (timer) clearTimeout(timer);
    };
  }, [model, on]);
  const geometry = useMemo(() => (model && on ? overlayGeometry(model, relief?.ratio ?? 87) : null), [model, on, tick, relief?.ratio]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => () => geometry?.dispose(), [geometry]);
  if (!geometry) return null;
  return (
    <group name="sculpted-relief" position={[0, 0, 0.0025]}>
      <lineSegments geometry={geometry} renderOrder={20} raycast={() => null}>
        <lineBasicMaterial vertexColors transparent depthWrite={false} />
      </lineSegments>
      <lineSegments geometry={geometry} renderOrder={20} raycast={() => null}>
        <lineBasicMaterial vertexColors transparent opacity={0.6} depthWrite={false} depthFunc={GreaterDepth} />
      </lineSegments>
    </group>
  );
}
