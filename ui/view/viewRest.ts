// Whether the view shows what the page holds and stays where it is: no frame asked for and not
// drawn yet, the drawing surface as large as the place it is given (a panel opening beside the
// view narrows that place before the view is measured again), and no transition or animation
// running that ends (the sidebar folding, a card coming in). A click is aimed at what is
// drawn; one made before that is aimed at a picture about to move.
import type { RootState } from '@react-three/fiber';

export interface ViewRest {
  atRest: boolean;
  /** At rest but for the frames a moving scene keeps asking for (a train running). */
  laidOut: boolean;
  /** The canvas on the page, in CSS pixels. */
  rect: { x: number; y: number; width: number; height: number };
}

interface Box {
  width: number;
  height: number;
}

/** Under a pixel apart: the rounding of fractional layouts. */
const SAME_PX = 1;

export function restOf(framesPending: number, canvas: Box, place: Box, transitions = 0): boolean {
  return framesPending === 0 && transitions === 0 && Math.abs(canvas.width - place.width) < SAME_PX && Math.abs(canvas.height - place.height) < SAME_PX;
}

/**
 * The transitions and animations running on the page that come to an end: the endless ones of a
 * listening microphone or a ringing badge do not count.
 */
export function runningMoves(): number {
  const finite = (a: Animation) => a.playState === 'running' && Number.isFinite(a.effect?.getComputedTiming().iterations ?? 1);
  return document.getAnimations?.().filter(finite).length ?? 0;
}

export function viewAtRest(state: RootState): ViewRest {
  const canvas = state.gl.domElement;
  const own = canvas.getBoundingClientRect();
  // The element the canvas fills: the canvas follows its size once it is measured again.
  const place = canvas.parentElement?.getBoundingClientRect() ?? own;
  const transitions = runningMoves();
  return {
    atRest: restOf(state.internal.frames, own, place, transitions),
    laidOut: restOf(0, own, place, transitions),
    rect: { x: own.left, y: own.top, width: own.width, height: own.height },
  };
}
