// Tab over the suggestions: every distinct placement of the current piece at each free end of the
// anchor's track, in turn. Two ports of a piece that give the same shape at one end count once.
import type { PortReference } from '../placement/snapping';

export interface Placement {
  end: PortReference;
  ghostPort: number;
}

/**
 * The placement after (`delta` 1) or before (-1) the current one. `signature` gives the shape of
 * the piece met by a port at an end; the first port of a shape at an end stands for it.
 */
export function nextPlacement(
  ends: readonly PortReference[],
  ports: readonly number[],
  current: Placement,
  delta: 1 | -1,
  signature: (end: PortReference, ghostPort: number) => string,
): Placement | null {
  const list: Placement[] = [];
  for (const end of ends) {
    const seen = new Set<string>();
    for (const ghostPort of ports) {
      const shape = signature(end, ghostPort);
      if (seen.has(shape)) continue;
      seen.add(shape);
      list.push({ end, ghostPort });
    }
  }
  if (list.length === 0) return null;
  const at = list.findIndex((p) => p.end.track === current.end.track && p.end.port === current.end.port && p.ghostPort === current.ghostPort);
  const next = (((at < 0 ? 0 : at + delta) % list.length) + list.length) % list.length;
  return list[next] ?? null;
}
