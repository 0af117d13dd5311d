// The block names of every batched track, drawn into shared atlas pages at a quarter of the
// resolution of a lone name (still some 530 texels per 100 mm of track) and each only as wide as
// it is, not a 4096-pixel strip of its own; each page's names merged into one mesh. A page holds
// some 700 names, so a layout's names are one texture and one draw.
import { useEffect, useMemo, useRef } from 'react';
import { BufferGeometry, CanvasTexture, DoubleSide, Float32BufferAttribute, Mesh, MeshBasicMaterial } from 'three';

import type { PlacedTrack, ViewCatalogue } from '../../geometry';
import { drawName, nameStrip, SCENE_PER_PIXEL, TEXTURE_HEIGHT } from '../BlockName';
import type { StartingBlock, TrackShown } from '../trackShown';
import { trackMatrix } from './trackParts';

export const PAGE_SIZE = 4096;
const SCALE = 0.25;
const CELL_HEIGHT = TEXTURE_HEIGHT * SCALE;
const PADDING = 8;

export interface Cell {
  page: number;
  x: number;
  y: number;
}

/** Cells for names of these widths (atlas pixels), row after row, page after page. */
export function packCells(widths: number[], pageSize = PAGE_SIZE, cellHeight = CELL_HEIGHT, padding = PADDING): Cell[] {
  const cells: Cell[] = [];
  let page = 0;
  let x = 0;
  let y = 0;
  for (const width of widths) {
    const w = Math.min(pageSize, Math.ceil(width) + padding);
    if (x + w > pageSize) {
      x = 0;
      y += cellHeight + padding;
    }
    if (y + cellHeight > pageSize) {
      page += 1;
      x = 0;
      y = 0;
    }
    cells.push({ page, x, y });
    x += w;
  }
  return cells;
}

interface Named {
  track: PlacedTrack;
  block: StartingBlock;
}

const sameNamed = (a: Named[], b: Named[]) =>
  a.length === b.length && a.every((n, i) => n.track === b[i]?.track && n.block.name === b[i]?.block.name && n.block.port === b[i]?.block.port);

function measure(names: string[]): number[] {
  const ctx = document.createElement('canvas').getContext('2d');
  if (!ctx) return names.map(() => 0);
  ctx.font = 'bold 160px Inter, system-ui, -apple-system, sans-serif';
  return names.map((name) => (Math.min(ctx.measureText(name).width, 4096 - 280) + 240) * SCALE);
}

function buildPages(named: Named[], infra: ViewCatalogue): Mesh[] {
  if (named.length === 0) return [];
  const widths = measure(named.map((n) => n.block.name));
  const cells = packCells(widths);
  const pageCount = Math.max(...cells.map((c) => c.page)) + 1;
  const meshes: Mesh[] = [];
  for (let page = 0; page < pageCount; page += 1) {
    // Only as high as the rows the page uses.
    const height = Math.max(...cells.filter((c) => c.page === page).map((c) => c.y)) + CELL_HEIGHT;
    const canvas = document.createElement('canvas');
    canvas.width = PAGE_SIZE;
    canvas.height = height;
    const ctx = canvas.getContext('2d');
    if (!ctx) continue;
    const positions: number[] = [];
    const uvs: number[] = [];
    const indices: number[] = [];
    named.forEach(({ track, block }, i) => {
      const cell = cells[i] as Cell;
      if (cell.page !== page) return;
      const strip = nameStrip(track, infra, block.port, (widths[i] as number) / SCALE);
      if (!strip) return;
      ctx.save();
      ctx.translate(cell.x, cell.y);
      ctx.scale(SCALE, SCALE);
      drawName(ctx, block.name);
      ctx.restore();
      const matrix = trackMatrix(track).elements;
      const base = positions.length / 3;
      for (let k = 0; k < strip.positions.length; k += 3) {
        const [x, y, z] = [strip.positions[k] as number, strip.positions[k + 1] as number, strip.positions[k + 2] as number];
        positions.push(matrix[0]! * x + matrix[4]! * y + matrix[12]!, matrix[1]! * x + matrix[5]! * y + matrix[13]!, z);
      }
      const inner = 1 - (cell.y + CELL_HEIGHT) / height;
      const outer = 1 - cell.y / height;
      for (const at of strip.along) {
        const u = (cell.x + (at / SCENE_PER_PIXEL) * SCALE) / PAGE_SIZE;
        uvs.push(u, inner, u, outer);
      }
      for (const index of strip.indices) indices.push(index + base);
    });
    if (positions.length === 0) continue;
    const geometry = new BufferGeometry();
    geometry.setAttribute('position', new Float32BufferAttribute(positions, 3));
    geometry.setAttribute('uv', new Float32BufferAttribute(uvs, 2));
    geometry.setIndex(indices);
    const texture = new CanvasTexture(canvas);
    texture.anisotropy = 16;
    // Sent once: the canvas's own pixels are let go after.
    texture.onUpdate = () => {
      canvas.width = 1;
      canvas.height = 1;
    };
    const mesh = new Mesh(geometry, new MeshBasicMaterial({ map: texture, transparent: true, side: DoubleSide, alphaTest: 0.01 }));
    mesh.name = 'block-names';
    mesh.frustumCulled = false;
    mesh.raycast = () => {};
    meshes.push(mesh);
  }
  return meshes;
}

export function BlockNameAtlas({ tracks, shown, infra }: { tracks: PlacedTrack[]; shown: Map<number, TrackShown>; infra: ViewCatalogue }) {
  const all = useMemo(
    () => tracks.flatMap((track) => (shown.get(track.id)?.startingBlocks ?? []).filter((b) => b.name).map((block) => ({ track, block }))),
    [tracks, shown],
  );
  const held = useRef(all);
  if (!sameNamed(held.current, all)) held.current = all;
  const named = held.current;
  const pages = useMemo(() => buildPages(named, infra), [named, infra]);
  useEffect(
    () => () => {
      for (const mesh of pages) {
        mesh.geometry.dispose();
        const material = mesh.material as MeshBasicMaterial;
        material.map?.dispose();
        material.dispose();
      }
    },
    [pages],
  );
  return (
    <group name="block-name-atlas">
      {pages.map((mesh) => (
        <primitive key={mesh.uuid} object={mesh} />
      ))}
    </group>
  );
}
