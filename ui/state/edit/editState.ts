// What the window is editing: the modes as shown, the selection, the active tool and the
// half-finished edits. The reset rules say what each change clears before it sets its value.

export type SelectionType = 'locomotive' | 'train' | 'track' | 'block' | 'sensor' | 'level' | 'scenery' | 'travelRequest';

export interface Entity {
  type: SelectionType;
  id: number | string;
}

export type AppMode = 'Edit' | 'Manual' | 'Auto';
export type ExecMode = 'Normal' | 'Simulation';

export interface StructureItem {
  key: string;
  [member: string]: unknown;
}

export interface EditState {
  appMode: AppMode;
  execMode: ExecMode;
  projectMetadata: Record<string, unknown> | null;
  selection: Entity | null;
  hoveredSelection: Entity | null;
  /** The automatic structure under the pointer, by its key: it draws its outline. */
  hoveredStructureKey: string | null;
  creationMode: string | null;
  selectedTrackDef: unknown;
  selectedTrackIds: number[];
  boxPreviewTrackIds: number[];
  pathEditingTrackId: number | null;
  blockCreationState: unknown;
  pendingBlockBoundaries: unknown;
  editingBlockId: number | null;
  pendingBlockName: string;
  sensorCreationState: unknown;
  pendingSensorBoundaries: unknown;
  editingSensorId: number | null;
  pendingSensorAddress: unknown;
  pendingSensorInverted: boolean;
  pendingSensorBlockId: number | null;
  isLocoPositioning: boolean;
  pendingLocoPosition: unknown;
  locoPositioningForward: boolean;
  assigningLocoId: number | null;
  hoveredAssignmentTarget: unknown;
  isPickingTravelTarget: boolean;
  pickedTravelTarget: unknown;
  hoveredTravelTarget: unknown;
  editingLocoPosition: unknown;
  editingLocoRepresentation: unknown;
  editingLocoScale: unknown;
  editingLocoLengthMm: unknown;
  editingTrainPreview: unknown;
  selectedSceneryIds: number[];
  selectedStructures: StructureItem[];
  editingSceneryPointsId: number | null;
  sceneryTool: string | null;
  sceneryPreview: unknown;
  isSelectionDirty: boolean;
}

export function initialEditState(defaultSensorAddress: unknown = null): EditState {
  return {
    appMode: 'Edit',
    execMode: 'Simulation',
    projectMetadata: null,
    ...clearedEdits(defaultSensorAddress),
    boxPreviewTrackIds: [],
    sceneryPreview: null,
  };
}

/** Every field that clearing the selection resets, at its initial value. */
export function clearedEdits(defaultSensorAddress: unknown) {
  return {
    selection: null,
    hoveredSelection: null,
    hoveredStructureKey: null,
    creationMode: null,
    selectedTrackDef: null,
    selectedTrackIds: [],
    pathEditingTrackId: null,
    blockCreationState: null,
    pendingBlockBoundaries: null,
    editingBlockId: null,
    pendingBlockName: '',
    sensorCreationState: null,
    pendingSensorBoundaries: null,
    editingSensorId: null,
    pendingSensorAddress: defaultSensorAddress,
    pendingSensorInverted: false,
    pendingSensorBlockId: null,
    ...noPositioning,
    ...noPicking,
    ...noAssignment,
    ...noPreviews,
    selectedSceneryIds: [],
    selectedStructures: [],
    editingSceneryPointsId: null,
    sceneryTool: null,
    isSelectionDirty: false,
  } satisfies Partial<EditState>;
}

const noPositioning = { isLocoPositioning: false, pendingLocoPosition: null, locoPositioningForward: true };
const noPicking = { isPickingTravelTarget: false, pickedTravelTarget: null, hoveredTravelTarget: null };
const noAssignment = { assigningLocoId: null, hoveredAssignmentTarget: null };
const noPreviews = {
  editingLocoPosition: null,
  editingLocoRepresentation: null,
  editingLocoScale: null,
  editingLocoLengthMm: null,
  editingTrainPreview: null,
};
const noSceneryChoice = { selectedSceneryIds: [], selectedStructures: [] };

export function sameEntity(a: Entity | null, b: Entity | null): boolean {
  if (a === null || b === null) return a === b;
  return a.type === b.type && a.id === b.id;
}

const sameSet = <T>(a: readonly T[], b: readonly T[]) => a.length === b.length && a.every((x) => b.includes(x));

/**
 * One change of the editing state: whether the inspector's unvalidated edits must be
 * confirmed away first, whether a flexible path edit is cancelled, and the fields it sets.
 * A null change does nothing.
 */
export interface EditChange {
  askDiscard: boolean;
  cancelFlex: boolean;
  next: Partial<EditState>;
}

export function selectionChange(s: EditState, v: Entity | null): EditChange {
  const differs = !sameEntity(s.selection, v);
  const next: Partial<EditState> = { selection: v };
  if (v !== null) {
    Object.assign(next, {
      sceneryTool: null,
      creationMode: null,
      selectedTrackDef: null,
      editingBlockId: null,
      pendingBlockBoundaries: null,
      editingSensorId: null,
      pendingSensorBoundaries: null,
      ...noPositioning,
      ...noPicking,
      ...noAssignment,
      ...noPreviews,
      pathEditingTrackId: null,
    });
    if (v.type !== 'track') next.selectedTrackIds = [];
    if (v.type !== 'scenery') Object.assign(next, noSceneryChoice);
    if (!(v.type === 'scenery' && v.id === s.editingSceneryPointsId)) next.editingSceneryPointsId = null;
    if (differs) Object.assign(next, { pendingBlockName: '', pendingSensorBlockId: null });
  }
  return { askDiscard: differs, cancelFlex: differs && s.isSelectionDirty, next };
}

export function creationModeChange(s: EditState, tool: string | null): EditChange {
  const keepsEdit = (tool === 'block' && s.editingBlockId !== null) || (tool === 'sensor' && s.editingSensorId !== null);
  const next: Partial<EditState> = { creationMode: tool };
  if (tool !== null) {
    Object.assign(next, {
      selection: null,
      selectedTrackDef: null,
      selectedTrackIds: [],
      ...noSceneryChoice,
      editingSceneryPointsId: null,
      sceneryTool: null,
      blockCreationState: null,
      pendingBlockBoundaries: null,
      ...noPositioning,
      ...noPicking,
      ...noAssignment,
      ...noPreviews,
    });
    if (tool !== 'block') next.editingBlockId = null;
    if (tool !== 'sensor') next.editingSensorId = null;
  }
  return { askDiscard: tool !== s.creationMode && !keepsEdit, cancelFlex: false, next };
}

export function trackDefChange(_s: EditState, def: unknown): EditChange {
  const chosen = def !== null && def !== undefined;
  const next: Partial<EditState> = { selectedTrackDef: chosen ? def : null };
  if (chosen) {
    Object.assign(next, {
      pathEditingTrackId: null,
      selectedTrackIds: [],
      selection: null,
      creationMode: null,
      ...noSceneryChoice,
      sceneryTool: null,
    });
  }
  return { askDiscard: chosen, cancelFlex: chosen, next };
}

/**
 * The next-rail suggestions changing the piece in hand: only while one is in hand. Judged again
 * when it is applied, so that a suggestion worked out before the user turned to something else
 * (a creation tool, another mode) does not take them back to laying track.
 */
export function suggestedPieceChange(s: EditState, def: unknown): EditChange {
  const inHand = s.appMode === 'Edit' && s.selectedTrackDef !== null && s.creationMode === null;
  return inHand ? trackDefChange(s, def) : { askDiscard: false, cancelFlex: false, next: {} };
}

function trackSelectionFields(s: EditState, ids: number[]): Partial<EditState> {
  const next: Partial<EditState> = { selectedTrackIds: ids };
  const only = ids.length === 1 ? ids[0] : undefined;
  if (only !== undefined) next.selection = { type: 'track', id: only };
  else if (ids.length > 1 || s.selection?.type === 'track') next.selection = null;
  return next;
}

export function toggleTrackChange(s: EditState, id: number): EditChange {
  const ids = s.selectedTrackIds.includes(id) ? s.selectedTrackIds.filter((x) => x !== id) : [...s.selectedTrackIds, id];
  return { askDiscard: true, cancelFlex: false, next: trackSelectionFields(s, ids) };
}

export function trackSelectionChange(s: EditState, ids: number[]): EditChange {
  const next = trackSelectionFields(s, ids);
  if (ids.length > 0) {
    Object.assign(next, {
      creationMode: null,
      selectedTrackDef: null,
      ...noSceneryChoice,
      editingSceneryPointsId: null,
      sceneryTool: null,
    });
  }
  return { askDiscard: !sameSet(s.selectedTrackIds, ids), cancelFlex: false, next };
}

export function scenerySelectionChange(s: EditState, ids: number[]): EditChange {
  const next: Partial<EditState> = { selectedSceneryIds: ids };
  const editingThis = ids.length === 1 && ids[0] === s.editingSceneryPointsId;
  if (!editingThis) next.editingSceneryPointsId = null;
  const only = ids.length === 1 ? ids[0] : undefined;
  if (only !== undefined) next.selection = { type: 'scenery', id: only };
  else if (ids.length > 1 || s.selection?.type === 'scenery') next.selection = null;
  if (ids.length > 0) {
    Object.assign(next, { selectedTrackIds: [], creationMode: null, selectedTrackDef: null, sceneryTool: null, selectedStructures: [] });
  }
  return { askDiscard: !sameSet(s.selectedSceneryIds, ids), cancelFlex: false, next };
}

export function toggleIn<T>(list: readonly T[], item: T): T[] {
  return list.includes(item) ? list.filter((x) => x !== item) : [...list, item];
}

export function structureSelectionChange(_s: EditState, items: StructureItem[]): EditChange {
  const next: Partial<EditState> = { selectedStructures: items };
  if (items.length > 0) {
    Object.assign(next, {
      selectedSceneryIds: [],
      editingSceneryPointsId: null,
      selection: null,
      selectedTrackIds: [],
      creationMode: null,
      selectedTrackDef: null,
      sceneryTool: null,
    });
  }
  return { askDiscard: true, cancelFlex: false, next };
}

export function toggleStructure(list: readonly StructureItem[], item: StructureItem): StructureItem[] {
  return list.some((x) => x.key === item.key) ? list.filter((x) => x.key !== item.key) : [...list, item];
}

export function sceneryToolChange(_s: EditState, tool: string | null): EditChange {
  const next: Partial<EditState> = { sceneryTool: tool };
  if (tool !== null) {
    Object.assign(next, {
      selectedTrackIds: [],
      ...noSceneryChoice,
      editingSceneryPointsId: null,
      selection: null,
      creationMode: null,
      selectedTrackDef: null,
    });
  }
  return { askDiscard: tool !== null, cancelFlex: false, next };
}

/** Whether anything is selected, chosen, being created, placed, picked, assigned or dirty. */
export function hasEdition(s: EditState): boolean {
  return (
    s.selection !== null ||
    s.creationMode !== null ||
    s.selectedTrackDef !== null ||
    s.selectedTrackIds.length > 0 ||
    s.selectedSceneryIds.length > 0 ||
    s.selectedStructures.length > 0 ||
    s.sceneryTool !== null ||
    s.editingSceneryPointsId !== null ||
    s.pathEditingTrackId !== null ||
    s.blockCreationState !== null ||
    s.editingBlockId !== null ||
    s.sensorCreationState !== null ||
    s.editingSensorId !== null ||
    s.isLocoPositioning ||
    s.isPickingTravelTarget ||
    s.assigningLocoId !== null ||
    s.isSelectionDirty
  );
}
