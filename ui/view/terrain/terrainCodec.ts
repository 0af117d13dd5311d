// The relief's text forms: heights as base64 signed 16-bit little-endian tenths of a millimetre,
// free flags packed eight to a byte (the stored terrain) or one byte per cell (a patch).

const MIN_TENTHS = -32768;
const MAX_TENTHS = 32767;

function toBase64(bytes: Uint8Array): string {
  let text = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) text += String.fromCharCode(...bytes.subarray(i, i + chunk));
  return btoa(text);
}

function fromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** Tenths of a millimetre, rounded half away from zero and clamped to 16 bits. */
export function heightToTenths(mm: number): number {
  const tenths = mm * 10;
  const rounded = Math.sign(tenths) * Math.round(Math.abs(tenths));
  return Math.min(MAX_TENTHS, Math.max(MIN_TENTHS, rounded === 0 ? 0 : rounded));
}

export function decodeHeights(text: string, count: number): Float32Array {
  const bytes = fromBase64(text);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const heights = new Float32Array(count);
  const available = Math.min(count, Math.floor(bytes.length / 2));
  for (let i = 0; i < available; i += 1) heights[i] = view.getInt16(i * 2, true) / 10;
  return heights;
}

export function encodeHeights(heights: ArrayLike<number>): string {
  const bytes = new Uint8Array(heights.length * 2);
  const view = new DataView(bytes.buffer);
  for (let i = 0; i < heights.length; i += 1) view.setInt16(i * 2, heightToTenths(heights[i] as number), true);
  return toBase64(bytes);
}

/** The stored free flags: bit i mod 8 of byte i / 8, least significant first; missing bytes are 0. */
export function decodeFreeBits(text: string, count: number): Uint8Array {
  const bytes = fromBase64(text);
  const free = new Uint8Array(count);
  for (let i = 0; i < count; i += 1) free[i] = ((bytes[i >> 3] ?? 0) >> (i & 7)) & 1;
  return free;
}

export function encodeFreeBits(free: ArrayLike<number>): string {
  const bytes = new Uint8Array(Math.ceil(free.length / 8));
  for (let i = 0; i < free.length; i += 1) if (free[i]) bytes[i >> 3] = (bytes[i >> 3] as number) | (1 << (i & 7));
  return toBase64(bytes);
}

export interface TerrainPatch {
  col: number;
  row: number;
  cols: number;
  rows: number;
  heights: string;
  free: string;
}

export interface PatchSource {
  cols: number;
  heights: ArrayLike<number>;
  free: ArrayLike<number>;
}

/** The rectangle cut from a grid, row by row: heights as above, free flags one byte per cell. */
export function encodePatch(grid: PatchSource, col: number, row: number, cols: number, rows: number): TerrainPatch {
  const heights = new Float32Array(cols * rows);
  const free = new Uint8Array(cols * rows);
  for (let r = 0; r < rows; r += 1) {
    for (let c = 0; c < cols; c += 1) {
      const from = (row + r) * grid.cols + col + c;
      heights[r * cols + c] = grid.heights[from] as number;
      free[r * cols + c] = grid.free[from] ? 1 : 0;
    }
  }
  return { col, row, cols, rows, heights: encodeHeights(heights), free: toBase64(free) };
}
