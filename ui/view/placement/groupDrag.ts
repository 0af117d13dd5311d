// The poses of the selected tracks while the group is dragged, drawn in place of their stored ones.
import { create } from 'zustand';

export interface DraggedPose {
  /** Scene units. */
  x: number;
  y: number;
  /** Radians. */
  rotation: number;
}

interface GroupDragState {
  poses: ReadonlyMap<number, DraggedPose>;
  set(poses: ReadonlyMap<number, DraggedPose>): void;
}

export const useGroupDrag = create<GroupDragState>()((set) => ({
  poses: new Map(),
  set: (poses) => set({ poses }),
}));
