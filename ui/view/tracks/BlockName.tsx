// A block's name written on the track at its "from" end, along the way into the block, with an
// arrow after it.
import { useEffect, useMemo } from 'react';
import { BufferGeometry, CanvasTexture, DoubleSide, Float32BufferAttribute, MeshBasicMaterial, Vector3 } from 'three';

import { drawnCurve, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { ZLayers } from '../scene';
import type { StartingBlock } from './trackShown';

const TEXTURE_WIDTH = 4096;
const TEXTURE_HEIGHT = 256;
const SCENE_PER_PIXEL = 0.12 / 256;

/** Draws a name and its arrow at the canvas's origin, in a cell TEXTURE_HEIGHT high; the width they cover. */
export function drawName(ctx: CanvasRenderingContext2D, name: string): number {
  ctx.font = 'bold 160px Inter, system-ui, -apple-system, sans-serif';
  ctx.textBaseline = 'middle';
  ctx.lineJoin = 'round';
  ctx.lineWidth = 28;
  ctx.strokeStyle = 'rgba(0, 0, 0, 0.85)';
  ctx.fillStyle = 'white';
  const width = Math.min(ctx.measureText(name).width, TEXTURE_WIDTH - 280);
  ctx.strokeText(name, 40, TEXTURE_HEIGHT / 2);
  ctx.fillText(name, 40, TEXTURE_HEIGHT / 2);
  const start = 40 + width + 40;
  ctx.beginPath();
  ctx.moveTo(start, TEXTURE_HEIGHT / 2 - 50);
  ctx.lineTo(start + 100, TEXTURE_HEIGHT / 2);
  ctx.lineTo(start, TEXTURE_HEIGHT / 2 + 50);
  ctx.closePath();
  ctx.lineWidth = 16;
  ctx.stroke();
  ctx.fill();
  return width + 240;
}

/** The name and its arrow drawn once; the width of texture they cover. */
function nameTexture(name: string): { texture: CanvasTexture; covered: number } | null {
  const canvas = document.createElement('canvas');
  canvas.width = TEXTURE_WIDTH;
  canvas.height = TEXTURE_HEIGHT;
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  const covered = drawName(ctx, name);
  const texture = new CanvasTexture(canvas);
  texture.anisotropy = 16;
  return { texture, covered };
}

/** Where a block's name lies along its first track, from the block's port inwards. */
export interface NameStrip {
  positions: number[];
  /** Scene units along the way, per pair of points (inner, outer). */
  along: number[];
  indices: number[];
}

export function nameStrip(track: PlacedTrack, infra: ViewCatalogue, port: number, coveredPixels: number): NameStrip | null {
  const definition = infra.definitions?.[String(track.definition)];
  const pathId = (definition?.paths ?? []).find((id) => {
    const path = infra.paths?.[`${track.definition}_${id}`];
    return path && (path.from_port === port || path.to_port === port);
  });
  if (pathId === undefined) return null;
  const path = infra.paths?.[`${track.definition}_${pathId}`];
  const curve = drawnCurve(track, pathId, infra);
  if (!path || !curve) return null;
  const length = curve.lengthMm() * 0.01;
  const covered = Math.min(coveredPixels * SCENE_PER_PIXEL, length);
  const fromStart = path.from_port === port;
  const positions: number[] = [];
  const along: number[] = [];
  const indices: number[] = [];
  const segments = 64;
  for (let i = 0; i <= segments; i += 1) {
    const at = (covered * i) / segments;
    const u = length > 0 ? at / length : 0;
    const fraction = fromStart ? u : 1 - u;
    const point = curve.getPoint(fraction);
    const tangent = curve.getTangent(fraction);
    if (!fromStart) tangent.negate();
    const left = new Vector3(-tangent.y, tangent.x, 0).normalize();
    const inner = point.clone().addScaledVector(left, 0.07);
    const outer = point.clone().addScaledVector(left, 0.19);
    const z = point.z + ZLayers.BLOCK_MAX;
    positions.push(inner.x, inner.y, z, outer.x, outer.y, z);
    along.push(at);
    if (i > 0) {
      const a = (i - 1) * 2;
      indices.push(a, a + 2, a + 1, a + 1, a + 2, a + 3);
    }
  }
  return { positions, along, indices };
}

export { SCENE_PER_PIXEL, TEXTURE_HEIGHT };

interface Props {
  track: PlacedTrack;
  infra: ViewCatalogue;
}

export function BlockNames({ track, infra, blocks }: Props & { blocks: StartingBlock[] }) {
  return (
    <>
      {blocks
        .filter((block) => block.name)
        .map((block) => (
          <BlockName key={block.id} track={track} infra={infra} name={block.name} port={block.port} />
        ))}
    </>
  );
}

function BlockName({ track, infra, name, port }: Props & { name: string; port: number }) {
  const built = useMemo(() => {
    const drawn = nameTexture(name);
    const strip = drawn ? nameStrip(track, infra, port, drawn.covered) : null;
    if (!drawn || !strip) {
      drawn?.texture.dispose();
      return null;
    }
    const uvs = strip.along.flatMap((at) => {
      const s = at / (TEXTURE_WIDTH * SCENE_PER_PIXEL);
      return [s, 0, s, 1];
    });
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new Float32BufferAttribute(strip.positions, 3));
    geometry.setAttribute('uv', new Float32BufferAttribute(uvs, 2));
    geometry.setIndex(strip.indices);
    const material = new MeshBasicMaterial({ map: drawn.texture, transparent: true, side: DoubleSide, alphaTest: 0.01 });
    return { geometry, material, texture: drawn.texture };
  }, [infra, track, name, port]);

  useEffect(
    () => () => {
      built?.geometry.dispose();
      built?.material.dispose();
      built?.texture.dispose();
    },
    [built],
  );
  if (!built) return null;
  return <mesh name="block-name" geometry={built.geometry} material={built.material} raycast={() => null} />;
}
