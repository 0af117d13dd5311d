// The locomotives' name labels over the view as one layer: one element over the canvas whose
// labels are drawn again only when what they say changes (a name, a status, a speed), and are
// moved, at each frame the view draws, to where their locomotive now stands. A label whose
// locomotive is out of the view is hidden.
import { useFrame, useThree } from '@react-three/fiber';
import { useLayoutEffect, useMemo, type MutableRefObject } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { Vector3 } from 'three';

import { ZLayers } from '../scene';

export interface VehicleLabel {
  id: number;
  name: string;
  colour: string;
  ghost: boolean;
  running: boolean;
  /** Fill of the speed bar, 0 to 1. */
  speed: number;
  /** The label's title, when it has one. */
  title: string | null;
}

/** Where each label hangs: its locomotive's place, by id; written as the vehicles move. */
export type LabelAnchors = MutableRefObject<Map<number, Vector3>>;

function LabelList({ labels, onPress, onDrawn }: { labels: VehicleLabel[]; onPress: (id: number) => void; onDrawn: () => void }) {
  // A new label is placed at the next frame of the view.
  useLayoutEffect(onDrawn);
  return (
    <>
      {labels.map((label) => (
        <div
          key={label.id}
          className={label.ghost ? 'vehicle-label is-ghost' : 'vehicle-label'}
          data-testid={`vehicle-label-${label.id}`}
          data-anchor={label.id}
          style={{ borderColor: label.colour }}
          {...(label.title ? { title: label.title } : {})}
          // The label is over the canvas, whose controls take the pointer on a press: the press
          // itself selects, and goes no further.
          onPointerDown={(event) => {
            event.stopPropagation();
            if (event.button === 0) onPress(label.id);
          }}
          onPointerUp={(event) => event.stopPropagation()}
          onClick={(event) => event.stopPropagation()}
        >
          <span className="vehicle-label__name">{label.name}</span>
          {label.running ? (
            <span className="vehicle-label__bar">
              <span style={{ width: `${label.speed * 100}%`, background: label.colour }} />
            </span>
          ) : null}
        </div>
      ))}
    </>
  );
}

const projected = new Vector3();

export function VehicleLabels({ labels, anchors, onPress }: { labels: VehicleLabel[]; anchors: LabelAnchors; onPress: (id: number) => void }) {
  const gl = useThree((s) => s.gl);
  const invalidate = useThree((s) => s.invalidate);
  // A layer of its own for each mount: a root being unmounted late must not wipe a new one.
  const held = useMemo<{ current: { layer: HTMLDivElement; root: Root } | null }>(() => ({ current: null }), []);
  useLayoutEffect(() => {
    const parent = gl.domElement.parentElement;
    if (!parent) return undefined;
    const layer = document.createElement('div');
    layer.className = 'vehicle-labels';
    parent.appendChild(layer);
    const root = createRoot(layer);
    held.current = { layer, root };
    return () => {
      held.current = null;
      // A root is not unmounted while React renders: after it.
      queueMicrotask(() => {
        root.unmount();
        layer.remove();
      });
    };
  }, [gl, held]);
  useLayoutEffect(() => {
    held.current?.root.render(<LabelList labels={labels} onPress={onPress} onDrawn={invalidate} />);
  }, [labels, onPress, held, invalidate]);

  useFrame(({ camera, size }) => {
    const layer = held.current?.layer;
    if (!layer) return;
    for (const element of layer.children as HTMLCollectionOf<HTMLElement>) {
      const anchor = anchors.current.get(Number(element.dataset.anchor));
      if (!anchor) {
        element.style.display = 'none';
        continue;
      }
      projected.set(anchor.x, anchor.y, anchor.z + ZLayers.TRAIN_LABELS).project(camera);
      const shown = projected.z < 1 && Math.abs(projected.x) <= 1.1 && Math.abs(projected.y) <= 1.1;
      element.style.display = shown ? '' : 'none';
      if (!shown) continue;
      const x = ((projected.x + 1) / 2) * size.width;
      const y = ((1 - projected.y) / 2) * size.height;
      element.style.transform = `translate(${x.toFixed(1)}px, ${y.toFixed(1)}px) translate(-50%, -50%)`;
      element.dataset.placed = '';
    }
  });
  return null;
}
