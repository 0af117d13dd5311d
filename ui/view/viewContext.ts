// What the layout view shares beyond React: the capture of the view as a picture (the feedback
// dialog), the camera, size and renderer for the page's overlays, and under automation a look at
// the scene's object names.
import type { Camera, Object3D, WebGLRenderer } from 'three';

export interface ThreeContext {
  camera: Camera | null;
  size: { width: number; height: number };
  gl: WebGLRenderer | null;
}

export const threeContext: { current: ThreeContext } = { current: { camera: null, size: { width: 0, height: 0 }, gl: null } };

type Capture = () => string | null;
let capture: Capture | null = null;

export function registerCapture(fn: Capture | null): void {
  capture = fn;
}

/** The view as a PNG data URL, at most 1600 px wide; null when no view is shown. */
export function captureView(): string | null {
  return capture ? capture() : null;
}

/** The size a capture is scaled to: at most 1600 px wide, the height in proportion. */
export function captureSize(width: number, height: number): { width: number; height: number } | null {
  if (!(width > 0) || !(height > 0)) return null;
  if (width <= 1600) return { width, height };
  return { width: 1600, height: Math.round((height * 1600) / width) };
}

/** The names of the scene's objects, for the end-to-end suite and the web inspector. */
export function sceneNames(root: Object3D): string[] {
  const names: string[] = [];
  root.traverse((object) => {
    if (object.name) names.push(object.name);
    // A batch draws many tracks as one object: it names the tracks it draws.
    const drawn = (object.userData as { drawnTracks?: () => string[] }).drawnTracks;
    if (typeof drawn === 'function') names.push(...drawn());
  });
  return names;
}
