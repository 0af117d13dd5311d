// The margin guides of the largest baseboard: 64 corners, alternately in and out (a star), with
// margins of their own on every other edge.
import { bench, describe } from 'vitest';

import type { Baseboard } from './baseboardGeometry';
import { marginGuides } from './marginGuides';

const outline = Array.from({ length: 64 }, (_, i) => {
  const a = (i / 64) * Math.PI * 2;
  const r = i % 2 === 0 ? 3000 : 2400;
  return { x: Math.round(r * Math.cos(a)), y: Math.round(r * Math.sin(a)) };
});
const board: Baseboard = { outline, margin: 50, edge_margins: outline.map((_, i) => (i % 2 === 0 ? 80 : null)) };

describe('margin guides', () => {
  bench('64 corners', () => {
    marginGuides(board);
  });
});
