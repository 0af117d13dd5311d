// The view's HTML labels, held back until the view's pointer events are connected. A label
// hangs its element on the events' element once there is one, else on the canvas's parent;
// the events connect only after the view's first render, so a label drawn in that render (a
// project opened again with its trains on the layout) would move from the one to the other.
// Its content is drawn by a root that is then unmounted and made again on the same element,
// and the first root's late unmount can wipe the second's content: the label never shows.
import { Html as SceneHtml } from '@react-three/drei';
import { useThree } from '@react-three/fiber';
import { forwardRef, type ComponentProps } from 'react';

type HtmlProps = ComponentProps<typeof SceneHtml>;

export const Html = forwardRef<HTMLDivElement, HtmlProps>(function Html(props, ref) {
  const connected = useThree((s) => Boolean(s.events.connected));
  return connected ? <SceneHtml ref={ref} {...props} /> : null;
});
