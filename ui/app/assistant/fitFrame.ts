// The one task the assistant does itself: a rectangular baseboard drawn around what is laid.
import { applyTemplate, contentRectangle, templateFromBounds, type Baseboard } from '../../view/baseboard/baseboardGeometry';
import type { PlacedTrack, ViewCatalogue } from '../../view/geometry';
import { sceneryObjects } from '../../view/scenery/sceneryTypes';
import { fittedBounds } from '../sidebar/baseboard/baseboardPanel';

export const NO_SCALE = 'The project has no scale';

/** A new rectangle around the tracks (their sleepers included) and the scenery objects, with the default margin. */
export function fittedFrame(
  tracks: PlacedTrack[],
  catalogue: ViewCatalogue,
  scale: unknown,
  objects: Record<string, unknown> | undefined,
): Baseboard {
  if (typeof scale !== 'string' || scale === '') throw new Error(NO_SCALE);
  const around = tracks.length > 0 ? [fittedBounds(tracks, catalogue, scale, 0)] : [];
  const corners = around.flatMap((b) => [
    { x: b.minX, y: b.minY },
    { x: b.maxX, y: b.maxY },
  ]);
  const points = [...corners, ...sceneryObjects(objects).map((o) => ({ x: o.position.x, y: o.position.y }))];
  return applyTemplate(null, templateFromBounds('Rectangle', contentRectangle(points, null)));
}
