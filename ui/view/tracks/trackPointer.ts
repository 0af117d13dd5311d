// What the pointer does on a track, a block band or a sensor strip, whether the track is drawn
// alone or in a batch.
import type { ThreeEvent } from '@react-three/fiber';

import { invoke } from '../../state/bridge';
import type { EditStore } from '../../state/edit/editStore';

type Store = Pick<EditStore, 'getState'>;

export interface TrackTarget {
  id: number;
  turnout: boolean;
}

/** Where the last press on a track was, to tell a shift-click from a shift-drag. */
export type PressedAt = { current: { x: number; y: number } | null };

export function pressTrack(pressed: PressedAt, event: ThreeEvent<PointerEvent>): void {
  pressed.current = { x: event.nativeEvent.clientX, y: event.nativeEvent.clientY };
}

export function clickTrack(
  store: Store,
  track: TrackTarget,
  pressed: PressedAt,
  event: ThreeEvent<MouseEvent>,
  onToggleTurnout?: (trackId: number) => void,
): void {
  const state = store.getState();
  const { actions } = state;
  if (state.appMode !== 'Edit') {
    if (state.appMode === 'Manual' && track.turnout && onToggleTurnout) {
      event.stopPropagation();
      onToggleTurnout(track.id);
    }
    return;
  }
  if (state.selectedTrackDef !== null || (state.sceneryTool !== null && state.creationMode === null)) return;
  // Picking a block's or a sensor's ends is the pick layer's.
  if (state.creationMode === 'block' || state.creationMode === 'sensor') return;
  if (event.nativeEvent.button !== 0) return;
  event.stopPropagation();
  if (event.nativeEvent.shiftKey) {
    const start = pressed.current;
    const moved = start ? Math.hypot(event.nativeEvent.clientX - start.x, event.nativeEvent.clientY - start.y) : 0;
    if (moved <= 2) void actions.toggleTrackSelection(track.id);
  } else {
    void actions.setTrackSelection([track.id]);
  }
}

export function pointerOverTrack(store: Store, track: TrackTarget, event: ThreeEvent<PointerEvent>): void {
  const state = store.getState();
  const manualTurnout = state.appMode === 'Manual' && track.turnout;
  if (!(state.appMode === 'Edit' && state.creationMode === null && state.sceneryTool === null) && !manualTurnout) return;
  event.stopPropagation();
  state.actions.setHoveredSelection({ type: 'track', id: track.id });
  document.body.style.cursor = 'pointer';
}

export function pointerOutOfTrack(store: Store, trackId: number): void {
  const state = store.getState();
  if (state.hoveredSelection?.type === 'track' && state.hoveredSelection.id === trackId) state.actions.setHoveredSelection(null);
  document.body.style.cursor = 'default';
}

export function clickBlock(store: Store, blockId: number, event: ThreeEvent<MouseEvent>): void {
  const s = store.getState();
  if (s.creationMode !== null || s.assigningLocoId !== null) return;
  event.stopPropagation();
  void s.actions.setSelection({ type: 'block', id: blockId });
}

export function pointerOverBlock(store: Store, blockId: number, event: ThreeEvent<PointerEvent>): void {
  if (store.getState().creationMode !== null) return;
  event.stopPropagation();
  store.getState().actions.setHoveredSelection({ type: 'block', id: blockId });
  document.body.style.cursor = 'pointer';
}

export function clickSensor(store: Store, sensorId: number, event: ThreeEvent<MouseEvent>): void {
  const s = store.getState();
  if (s.creationMode !== null) return;
  event.stopPropagation();
  if (event.nativeEvent.shiftKey) {
    invoke('toggle_sensor', { id: sensorId }).catch((failure: unknown) => console.error('Failed to toggle the sensor:', failure));
  } else {
    void s.actions.setSelection({ type: 'sensor', id: sensorId });
  }
}

export function pointerOverSensor(store: Store, sensorId: number, event: ThreeEvent<PointerEvent>): void {
  if (store.getState().creationMode !== null) return;
  event.stopPropagation();
  store.getState().actions.setHoveredSelection({ type: 'sensor', id: sensorId });
  document.body.style.cursor = 'pointer';
}

/** Leaving a band or a strip. */
export function pointerOutOfOverlay(store: Store): void {
  store.getState().actions.setHoveredSelection(null);
  document.body.style.cursor = 'default';
}
