// The scenery objects as drawn: those set on the relief follow the ground the view shows.
import { useMemo } from 'react';

import type { SceneryObject } from '../scenery/sceneryTypes';
import { drapedObject } from './onRelief';
import { useRelief } from './ReliefProvider';

export function useDraped(objects: SceneryObject[]): SceneryObject[] {
  const model = useRelief()?.model ?? null;
  return useMemo(() => {
    if (!model) return objects;
    const ground = (x: number, y: number) => model.sample(x, y);
    const dry = (x: number, y: number) => model.sampleDry(x, y);
    return objects.map((o) => drapedObject(o, ground, dry));
  }, [objects, model]);
}
