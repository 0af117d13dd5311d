// The ripples of water surfaces: a tiling normal map from a sum of four sine waves.
import { DataTexture, LinearFilter, LinearMipmapLinearFilter, RepeatWrapping, RGBAFormat } from 'three';

export const WATER_MAP_SIZE = 128;
/** Scene units covered by one tile of the map. */
export const WATER_TILE = 0.3;
/** Scene units per second the ripples drift by. */
export const WATER_DRIFT = { x: 0.03, y: 0.018 } as const;

// Whole wave counts across the tile keep its edges seamless: [waves along x, along y, amplitude, phase].
const WAVES: [number, number, number, number][] = [
  [2, 1, 1, 0],
  [-1, 2, 0.7, 1.3],
  [3, -1, 0.45, 2.1],
  [1, 3, 0.3, 4.2],
];

/** RGBA bytes of the map: each texel the surface normal of the waves, scaled into 0..255. */
export function waterNormalBytes(size = WATER_MAP_SIZE): Uint8Array {
  const bytes = new Uint8Array(size * size * 4);
  const k = (2 * Math.PI) / size;
  for (let j = 0; j < size; j++) {
    for (let i = 0; i < size; i++) {
      let dx = 0;
      let dy = 0;
      for (const [wx, wy, a, phase] of WAVES) {
        const c = a * Math.cos(k * (wx * i + wy * j) + phase);
        dx += c * wx * k;
        dy += c * wy * k;
      }
      // The slopes are small per texel: spread them so the ripples read at the map's scale.
      const nx = -dx * 6;
      const ny = -dy * 6;
      const length = Math.hypot(nx, ny, 1);
      const o = (j * size + i) * 4;
      bytes[o] = Math.round(((nx / length) * 0.5 + 0.5) * 255);
      bytes[o + 1] = Math.round(((ny / length) * 0.5 + 0.5) * 255);
      bytes[o + 2] = Math.round(((1 / length) * 0.5 + 0.5) * 255);
      bytes[o + 3] = 255;
    }
  }
  return bytes;
}

let shared: DataTexture | null = null;

/** One map for every water surface, repeating every WATER_TILE scene units. */
export function waterNormalMap(): DataTexture {
  if (shared) return shared;
  const texture = new DataTexture(waterNormalBytes(), WATER_MAP_SIZE, WATER_MAP_SIZE, RGBAFormat);
  texture.wrapS = RepeatWrapping;
  texture.wrapT = RepeatWrapping;
  texture.repeat.set(1 / WATER_TILE, 1 / WATER_TILE);
  // Seen from afar a tile spans a few pixels: filtered and mipmapped it reads as ripples, not as speckles.
  texture.magFilter = LinearFilter;
  texture.minFilter = LinearMipmapLinearFilter;
  texture.generateMipmaps = true;
  texture.needsUpdate = true;
  shared = texture;
  return texture;
}
