import { describe, expect, it } from 'vitest';

import type { ViewCatalogue } from '../../view/geometry';
import { fittedFrame, NO_SCALE } from './fitFrame';

// One straight piece, 200 mm along x from its origin.
const catalogue = {
  definitions: { '1': { id: 1, ports: [1, 2], paths: [1], scale: 'HO', track_type: 'Fixed' } },
  paths: { '1_1': { id: 1, from_port: 1, to_port: 2, kind: 'Straight', length: 200 } },
  ports: { '1': { id: 1, position: { x: 0, y: 0, z: 0 }, rotation: 180 }, '2': { id: 2, position: { x: 200, y: 0, z: 0 }, rotation: 0 } },
} as unknown as ViewCatalogue;
const track = { id: 1, definition: 1, position: { x: 0, y: 0 }, rotation: 0 };

describe('fitting the baseboard', () => {
  it('needs the project scale', () => {
    expect(() => fittedFrame([track as never], catalogue, undefined, {})).toThrow(NO_SCALE);
  });

  it('draws a new rectangle around the tracks and the scenery objects, with the default margin', () => {
    const alone = fittedFrame([track as never], catalogue, 'HO', {});
    expect(alone.template?.type).toBe('Rectangle');
    expect(alone.margin).toBeNull();
    const bounds = (b: typeof alone) => ({
      minX: Math.min(...b.outline.map((p) => p.x)),
      maxX: Math.max(...b.outline.map((p) => p.x)),
      minY: Math.min(...b.outline.map((p) => p.y)),
      maxY: Math.max(...b.outline.map((p) => p.y)),
    });
    const a = bounds(alone);
    expect(a.minX).toBeLessThanOrEqual(-50);
    expect(a.maxX).toBeGreaterThanOrEqual(250);
    expect(a.maxX).toBeLessThan(400);
    expect(a.maxY - a.minY).toBeLessThan(300);
    const house = { '5': { id: 5, position: { x: 1000, y: 400 }, rotation: 0, kind: { type: 'House' } } };
    const b = bounds(fittedFrame([track as never], catalogue, 'HO', house));
    expect(b).toMatchObject({ minX: a.minX, minY: a.minY, maxX: 1050, maxY: 450 });
  });
});
