// The scenery objects as drawn: those set on the relief follow the ground the view shows.
import { useMemo } from 'react';

import type { SceneryObject } from '../scenery/sceneryTypes';
import { drapedObject } from './onRelief';
import { useRelief } from './ReliefProvider';

/** How an object is drawn: on the shown relief when it is set on the ground, else as stored. */
export function useDrape(): (object: SceneryObject) => SceneryObject {
  const model = useRelief()?.model ?? null;
  return useMemo(() => {
    if (!model) return (object: SceneryObject) => object;
    const ground = (x: number, y: number) => model.sample(x, y);
    const dry = (x: number, y: number) => model.sampleDry(x, y);
    return (object: SceneryObject) => drapedObject(object, ground, dry);
  }, [model]);
}

/**
 * The objects as drawn. Each stored object keeps its draped copy while the relief stays, so that
 * what is drawn from it is not built again when another object changes.
 */
export function useDraped(objects: SceneryObject[]): SceneryObject[] {
  const drape = useDrape();
  const kept = useMemo(() => new WeakMap<SceneryObject, SceneryObject>(), [drape]);
  return useMemo(
    () =>
      objects.map((object) => {
        let draped = kept.get(object);
        if (!draped) {
          draped = drape(object);
          kept.set(object, draped);
        }
        return draped;
      }),
    [objects, kept, drape],
  );
}
