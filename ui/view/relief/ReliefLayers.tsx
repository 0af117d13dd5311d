// What the relief model adds to the view: the structures and the sculpted-relief overlay.
import { ReliefOverlay } from './ReliefOverlay';
import { StructureLayer } from './StructureLayer';

export function ReliefLayers() {
  return (
    <>
      <StructureLayer />
      <ReliefOverlay />
    </>
  );
}
