// The scenery objects as drawn: those set on the relief follow the ground the view shows.
import { useMemo, useRef } from 'react';

import { shareStructure } from '../../state/sharing';
import type { SceneryObject } from '../scenery/sceneryTypes';
import { drapedObject } from './onRelief';
import { useRelief } from './ReliefProvider';

/** How an object is drawn: on the shown relief when it is set on the ground, else as stored. */
export function useDrape(): (object: SceneryObject) => SceneryObject {
  const relief = useRelief();
  const model = relief?.model ?? null;
  const shape = relief?.shape;
  return useMemo(() => {
    if (!model) return (object: SceneryObject) => object;
    const ground = (x: number, y: number) => model.sample(x, y);
    const dry = (x: number, y: number) => model.sampleDry(x, y);
    return (object: SceneryObject) => drapedObject(object, ground, dry);
  }, [model, shape]); // eslint-disable-line react-hooks/exhaustive-deps
}

/**
 * The objects as drawn. Each stored object keeps its draped copy while the relief stays, and
 * when the ground under the tracks was reshaped, the copy of an object it did not move stays
 * the same object: what is drawn from it is built again only for what really moved.
 */
export function useDraped(objects: SceneryObject[]): SceneryObject[] {
  const drape = useDrape();
  const kept = useRef(new WeakMap<SceneryObject, { drape: unknown; draped: SceneryObject }>());
  const last = useRef<SceneryObject[]>([]);
  return useMemo(() => {
    const shown = objects.map((object) => {
      const before = kept.current.get(object);
      if (before?.drape === drape) return before.draped;
      const draped = before ? shareStructure(before.draped, drape(object)) : drape(object);
      kept.current.set(object, { drape, draped });
      return draped;
    });
    last.current = shareStructure(last.current, shown);
    return last.current;
  }, [objects, drape]);
}
