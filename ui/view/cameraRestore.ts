// When the view applies a saved camera. The view's own cameras are put in place by their
// components after the first drawing, so until then the engine's stand-in camera is current:
// a perspective camera too, which a test by kind alone would take for the 3D one, and the saved
// camera would be spent on it and lost.
export const VIEW_CAMERA_NAMES = { perspective: 'camera-3d', plan: 'camera-plan' } as const;

export type CameraRestoreStep =
  /** Nothing new to apply. */
  | 'none'
  /** The camera asked for is not in place yet: decide on a later drawing. */
  | 'wait'
  /** Spent on a camera of the other kind, which the saved one does not fit. */
  | 'skip'
  | 'apply';

export function cameraRestoreStep(input: {
  version: number;
  handledVersion: number;
  hasState: boolean;
  savedIs3D: boolean;
  is3D: boolean;
  currentCameraName: string;
}): CameraRestoreStep {
  const { version, handledVersion, hasState, savedIs3D, is3D, currentCameraName } = input;
  if (version === 0 || version === handledVersion || !hasState) return 'none';
  const wanted = is3D ? VIEW_CAMERA_NAMES.perspective : VIEW_CAMERA_NAMES.plan;
  if (currentCameraName !== wanted) return 'wait';
  return savedIs3D === is3D ? 'apply' : 'skip';
}
