// A small picture of the baseboard: its outline, margin guides, the hovered edge and the corner names.
import { useMemo } from 'react';

import { cornerName, outlineBounds, type Baseboard, type Point2 } from '../../../view/baseboard/baseboardGeometry';
import { marginGuides } from '../../../view/baseboard/marginGuides';
import { cornerBisector } from '../../../view/baseboard/viewPointer';

const W = 240;
const H = 120;
const PAD = 16;

export function OutlinePicture({ baseboard, hoveredEdge, hoveredCorner }: { baseboard: Baseboard; hoveredEdge: number | null; hoveredCorner: number | null }) {
  const outline = baseboard.outline;
  const guides = useMemo(() => marginGuides(baseboard), [baseboard]);
  const b = outlineBounds(outline);
  const scale = Math.min((W - 2 * PAD) / Math.max(b.maxX - b.minX, 1e-9), (H - 2 * PAD) / Math.max(b.maxY - b.minY, 1e-9));
  const ox = (W - (b.maxX - b.minX) * scale) / 2;
  const oy = (H - (b.maxY - b.minY) * scale) / 2;
  const map = (p: Point2) => ({ x: ox + (p.x - b.minX) * scale, y: H - (oy + (p.y - b.minY) * scale) });
  const path = (points: Point2[], close: boolean) => points.map((p, i) => `${i === 0 ? 'M' : 'L'}${map(p).x.toFixed(1)} ${map(p).y.toFixed(1)}`).join(' ') + (close ? ' Z' : '');
  const n = outline.length;
  return (
    <svg className="baseboard-picture" width={W} height={H} viewBox={`0 0 ${W} ${H}`} role="img" data-testid="baseboard-picture">
      <path d={path(outline, true)} className="baseboard-picture__outline" />
      {guides.map((g, i) => (
        <path key={i} d={path(g, false)} className="baseboard-picture__guide" />
      ))}
      {hoveredEdge !== null && hoveredEdge < n ? (
        <path d={path([outline[hoveredEdge] as Point2, outline[(hoveredEdge + 1) % n] as Point2], false)} className="baseboard-picture__hovered" />
      ) : null}
      {outline.map((p, i) => {
        const at = map(p);
        const out = cornerBisector(outline, i);
        return (
          <g key={i}>
            <circle cx={at.x} cy={at.y} r={hoveredCorner === i ? 3.5 : 2} className="baseboard-picture__corner" />
            <text x={at.x + out.x * 8} y={at.y - out.y * 8} className="baseboard-picture__name" textAnchor="middle" dominantBaseline="middle">
              {cornerName(i)}
            </text>
          </g>
        );
      })}
    </svg>
  );
}
