// What a key pressed over the layout view does when no tool took it: camera moves, cancel,
// select all, delete and duplicate. Pure: the caller reads the state and carries out the action.

export interface KeyPress {
  key: string;
  altKey?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
  shiftKey?: boolean;
  defaultPrevented?: boolean;
  /** The focus is in a text field. */
  inTextField?: boolean;
}

export interface KeyContext {
  editMode: boolean;
  is3D: boolean;
  hasControls: boolean;
  terrainBrush: boolean;
  locoPositioning: boolean;
  /** Scenery objects or structures are selected. */
  scenerySelected: boolean;
  sceneryObjectsSelected: boolean;
  tracksSelected: boolean;
}

/** Scene units per arrow press (50 mm). */
export const PAN_STEP = 0.5;
/** Radians per orbit press. */
export const ORBIT_STEP = 0.05;

export type ViewKeyAction =
  | { kind: 'pan'; right: number; forward: number }
  | { kind: 'orbit'; turn: number; tilt: number }
  | { kind: 'zoom'; factor: number }
  | { kind: 'cancel' }
  | { kind: 'flip-loco' }
  | { kind: 'select-all' }
  | { kind: 'delete-scenery' }
  | { kind: 'duplicate-scenery' }
  | { kind: 'delete-tracks' };

const ARROWS: Record<string, [number, number]> = {
  ArrowLeft: [-1, 0],
  ArrowRight: [1, 0],
  ArrowUp: [0, 1],
  ArrowDown: [0, -1],
};

/** Zoom factor of the plan view's zoom (the 3D distance is divided by it). */
const ZOOM_IN = 1 / 0.9;
const ZOOM_OUT = 1 / 1.1;

export function viewKeyAction(press: KeyPress, context: KeyContext): ViewKeyAction | null {
  if (press.defaultPrevented) return null;
  if (press.inTextField && press.key !== 'Escape') return null;
  const mod = Boolean(press.ctrlKey || press.metaKey);
  const arrow = ARROWS[press.key];
  if (arrow) {
    if (!context.hasControls) return null;
    const [x, y] = arrow;
    if (press.altKey && context.is3D) return { kind: 'orbit', turn: x * ORBIT_STEP, tilt: y * ORBIT_STEP };
    return { kind: 'pan', right: x * PAN_STEP, forward: y * PAN_STEP };
  }
  if (!context.terrainBrush && !mod) {
    if (press.key === '+' || press.key === '=') return { kind: 'zoom', factor: ZOOM_IN };
    if (press.key === '-' || press.key === '_') return { kind: 'zoom', factor: ZOOM_OUT };
  }
  if (press.key === 'Escape') return { kind: 'cancel' };
  if (press.key === ' ' && context.locoPositioning) return { kind: 'flip-loco' };
  if (!context.editMode) return null;
  const letter = press.key.toLowerCase();
  if (mod && letter === 'a') return { kind: 'select-all' };
  const erase = press.key === 'Delete' || press.key === 'Backspace';
  // Scenery first: with both kinds selected, Delete takes the scenery only.
  if (context.sceneryObjectsSelected) {
    if (erase && !mod) return { kind: 'delete-scenery' };
    if (mod && letter === 'd') return { kind: 'duplicate-scenery' };
    return null;
  }
  if (context.tracksSelected && erase && !mod) return { kind: 'delete-tracks' };
  return null;
}
