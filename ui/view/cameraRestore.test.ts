import { describe, expect, it } from 'vitest';

import { cameraRestoreStep } from './cameraRestore';

const base = { version: 1, handledVersion: 0, hasState: true, savedIs3D: true, is3D: true, currentCameraName: 'camera-3d' };

describe('applying a saved camera', () => {
  it.each([
    { name: 'the 3D camera in place', change: {}, step: 'apply' },
    // The engine's stand-in is a perspective camera without a name: the start-up case.
    { name: "the engine's stand-in camera at the first drawing", change: { currentCameraName: '' }, step: 'wait' },
    { name: 'the plan camera still there while switching to 3D', change: { currentCameraName: 'camera-plan' }, step: 'wait' },
    { name: 'a plan view with its camera', change: { is3D: false, savedIs3D: false, currentCameraName: 'camera-plan' }, step: 'apply' },
    { name: 'a saved plan camera on the 3D view', change: { savedIs3D: false }, step: 'skip' },
    { name: 'a version already applied', change: { handledVersion: 1 }, step: 'none' },
    { name: 'no saved camera yet', change: { version: 0 }, step: 'none' },
    { name: 'a version without a camera', change: { hasState: false }, step: 'none' },
  ])('$name: $step', ({ change, step }) => {
    expect(cameraRestoreStep({ ...base, ...change })).toBe(step);
  });
});
