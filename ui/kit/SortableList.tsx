// A vertical list whose rows move by their grip, with the pointer or the keyboard; dropping a
// row over another moves it to that row's place.
import { closestCenter, DndContext, KeyboardSensor, PointerSensor, useSensor, useSensors, type DragEndEvent } from '@dnd-kit/core';
import { SortableContext, sortableKeyboardCoordinates, useSortable, verticalListSortingStrategy } from '@dnd-kit/sortable';
import { CSS } from '@dnd-kit/utilities';
import type { ReactNode } from 'react';

import { GripVerticalIcon } from './icons';

export interface SortableListProps {
  ids: string[];
  onMove: (from: number, to: number) => void;
  /** A row, given the grip to place in it (null when the list cannot be reordered). */
  renderRow: (id: string, index: number, grip: ReactNode) => ReactNode;
  disabled?: boolean;
  gripLabel: string;
}

export function SortableList({ ids, onMove, renderRow, disabled = false, gripLabel }: SortableListProps) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 5 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const onDragEnd = (event: DragEndEvent) => {
    const from = ids.indexOf(String(event.active.id));
    const to = event.over ? ids.indexOf(String(event.over.id)) : -1;
    if (from >= 0 && to >= 0 && from !== to) onMove(from, to);
  };
  if (disabled) return <>{ids.map((id, index) => renderRow(id, index, null))}</>;
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={ids} strategy={verticalListSortingStrategy}>
        {ids.map((id, index) => (
          <SortableRow key={id} id={id} gripLabel={gripLabel}>
            {(grip) => renderRow(id, index, grip)}
          </SortableRow>
        ))}
      </SortableContext>
    </DndContext>
  );
}

function SortableRow({ id, gripLabel, children }: { id: string; gripLabel: string; children: (grip: ReactNode) => ReactNode }) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition, isDragging } = useSortable({ id });
  const grip = (
    <button type="button" className="vli-icon-btn sortable-grip" ref={setActivatorNodeRef} aria-label={gripLabel} title={gripLabel} {...attributes} {...listeners}>
      <GripVerticalIcon />
    </button>
  );
  return (
    <div ref={setNodeRef} style={{ transform: CSS.Transform.toString(transform), transition, opacity: isDragging ? 0.5 : 1 }}>
      {children(grip)}
    </div>
  );
}
