// How far the view zooms. The orbit controls scale the distance or the zoom by 0.95 to the power
// of their zoom speed per wheel event and per step of a zoom drag: a notch of the wheel takes a
// larger step than a drag, which sends many small ones.
export const DRAG_ZOOM_SPEED = 0.5;
export const WHEEL_ZOOM_SPEED = 2;

/** The controls' speed for a wheel event: rolled away it zooms in, the other way with Ctrl held. */
export function wheelZoomSpeed(ctrlKey: boolean): number {
  return ctrlKey ? WHEEL_ZOOM_SPEED : -WHEEL_ZOOM_SPEED;
}

/** The controls' speed for a drag: in the same sense as the wheel. */
export const dragZoomSpeed = (): number => -DRAG_ZOOM_SPEED;

/** The zoom of one step at a speed: 1.1 zooms by 10 %. */
export function zoomPerStep(speed: number): number {
  return Math.pow(0.95, -Math.abs(speed));
}
