// The painted textures of a built-in locomotive model, one cell per kind of surface (cells of
// bodies.ts): the base colour with panel seams, grime and stripes, the roughness and metalness
// (glTF's green and blue channels), and the ambient occlusion (red), each a JPEG.
import jpeg from 'jpeg-js';

import { CELLS, GRID, type Cell } from './bodies.ts';

export const TEXTURE_SIZE = 512;

type Rgb = [number, number, number];

export interface Palette {
  cells: Record<Cell, Rgb>;
  /** A second colour drawn as a band across the body cell, and where (fractions of its height). */
  stripe?: { colour: Rgb; from: number; to: number };
}

/** Roughness and metalness of each kind of surface. */
const FINISH: Record<Cell, [number, number]> = {
  body: [0.45, 0.25],
  band: [0.45, 0.25],
  dark: [0.8, 0.4],
  metal: [0.35, 0.9],
  glass: [0.08, 0.1],
  roof: [0.7, 0.3],
  accent: [0.5, 0.3],
  black: [0.75, 0.35],
  boiler: [0.35, 0.5],
  lamp: [0.2, 0.1],
};

const hex = (value: string): Rgb => [1, 3, 5].map((i) => parseInt(value.slice(i, i + 2), 16)) as Rgb;

export const PALETTES: Record<'BB67000' | 'EAD-X' | '141-R', Palette> = {
  BB67000: {
    cells: {
      body: hex('#2f5fa8'),
      band: hex('#e5e7eb'),
      dark: hex('#2b2e33'),
      metal: hex('#8a9099'),
      glass: hex('#1b2a3a'),
      roof: hex('#565d66'),
      accent: hex('#f2c230'),
      black: hex('#18191c'),
      boiler: hex('#2f5fa8'),
      lamp: hex('#fff6d0'),
    },
    stripe: { colour: hex('#e5e7eb'), from: 0.55, to: 0.68 },
  },
  'EAD-X': {
    cells: {
      body: hex('#c9362c'),
      band: hex('#efe6c8'),
      dark: hex('#2b2e33'),
      metal: hex('#8a9099'),
      glass: hex('#1b2a3a'),
      roof: hex('#6b7078'),
      accent: hex('#c9362c'),
      black: hex('#18191c'),
      boiler: hex('#c9362c'),
      lamp: hex('#fff6d0'),
    },
  },
  '141-R': {
    cells: {
      body: hex('#1d2126'),
      band: hex('#1d2126'),
      dark: hex('#25282d'),
      metal: hex('#9aa0a8'),
      glass: hex('#223344'),
      roof: hex('#2a2d31'),
      accent: hex('#a3231b'),
      black: hex('#121316'),
      boiler: hex('#23272d'),
      lamp: hex('#fff6d0'),
    },
    stripe: { colour: hex('#a3231b'), from: 0.9, to: 0.94 },
  },
};

/** A repeatable noise in [-1, 1], so that the files are the same at every build. */
function grain(x: number, y: number, seed: number): number {
  const n = Math.sin(x * 12.9898 + y * 78.233 + seed * 37.719) * 43758.5453;
  return (n - Math.floor(n)) * 2 - 1;
}

interface CellPixel {
  cell: Cell;
  /** Position inside the cell, 0 to 1 from its top left. */
  u: number;
  v: number;
  x: number;
  y: number;
}

function eachPixel(paint: (p: CellPixel) => Rgb): Uint8Array {
  const data = new Uint8Array(TEXTURE_SIZE * TEXTURE_SIZE * 4);
  const cellSize = TEXTURE_SIZE / GRID;
  for (let y = 0; y < TEXTURE_SIZE; y += 1) {
    for (let x = 0; x < TEXTURE_SIZE; x += 1) {
      const index = Math.floor(y / cellSize) * GRID + Math.floor(x / cellSize);
      const cell = CELLS[index] ?? 'black';
      const rgb = paint({ cell, u: (x % cellSize) / cellSize, v: (y % cellSize) / cellSize, x, y });
      const at = (y * TEXTURE_SIZE + x) * 4;
      data[at] = Math.max(0, Math.min(255, Math.round(rgb[0])));
      data[at + 1] = Math.max(0, Math.min(255, Math.round(rgb[1])));
      data[at + 2] = Math.max(0, Math.min(255, Math.round(rgb[2])));
      data[at + 3] = 255;
    }
  }
  return data;
}

/** Seams between panels across the body's cells, a few pixels wide. */
function seam(p: CellPixel): boolean {
  if (p.cell !== 'body' && p.cell !== 'band' && p.cell !== 'roof') return false;
  return p.u % 0.25 < 0.012;
}

function baseColour(palette: Palette, seed: number): Uint8Array {
  return eachPixel((p) => {
    let colour = palette.cells[p.cell];
    if (p.cell === 'body' && palette.stripe && p.v >= palette.stripe.from && p.v <= palette.stripe.to) colour = palette.stripe.colour;
    // Grime gathers low on the sides and along the seams; glass shows a sky's reflection.
    let shade = 1 + grain(p.x, p.y, seed) * 0.04 - (p.cell === 'glass' ? 0 : p.v * 0.08);
    if (seam(p)) shade *= 0.7;
    if (p.cell === 'glass') shade = 0.8 + (1 - p.v) * 0.6;
    if (p.cell === 'lamp') shade = 1.1 - Math.hypot(p.u - 0.5, p.v - 0.5) * 0.5;
    return [colour[0] * shade, colour[1] * shade, colour[2] * shade];
  });
}

function roughnessMetalness(seed: number): Uint8Array {
  return eachPixel((p) => {
    const [roughness, metalness] = FINISH[p.cell];
    const wear = grain(p.x, p.y, seed + 1) * 0.05 + p.v * 0.1;
    return [0, (roughness + wear) * 255, metalness * 255];
  });
}

function occlusion(seed: number): Uint8Array {
  return eachPixel((p) => {
    const edge = Math.min(p.u, 1 - p.u, p.v, 1 - p.v);
    const ao = 0.8 + Math.min(edge, 0.1) * 2 + grain(p.x, p.y, seed + 2) * 0.02 - (seam(p) ? 0.25 : 0);
    return [ao * 255, ao * 255, ao * 255];
  });
}

const encode = (data: Uint8Array) => new Uint8Array(jpeg.encode({ data, width: TEXTURE_SIZE, height: TEXTURE_SIZE }, 85).data);

export interface ModelTextures {
  baseColour: Uint8Array;
  roughnessMetalness: Uint8Array;
  occlusion: Uint8Array;
}

/** The model's three textures, as JPEG files. */
export function paintTextures(palette: Palette, seed: number): ModelTextures {
  return { baseColour: encode(baseColour(palette, seed)), roughnessMetalness: encode(roughnessMetalness(seed)), occlusion: encode(occlusion(seed)) };
}
