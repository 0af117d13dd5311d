// Which inspector the properties panel shows, from the selection, the multi-selections and the
// creation tool of the edit context. The first row that matches wins.

export type PanelCategory = 'loco' | 'level' | 'scenery' | 'switch' | 'track' | 'sensor' | 'block' | 'travel' | 'project';

export type InspectorKind =
  | 'locomotive'
  | 'level'
  | 'sceneryObject'
  | 'structures'
  | 'sceneryMany'
  | 'train'
  | 'track'
  | 'sensor'
  | 'block'
  | 'tracks'
  | 'travel'
  | 'project';

export interface PanelEntity {
  type: string;
  id: number | string;
}

export interface PanelInputs {
  editMode: boolean;
  selection: PanelEntity | null;
  creationMode: string | null;
  selectedTrackIds: readonly number[];
  selectedSceneryIds: readonly number[];
  selectedStructureCount: number;
}

export interface PanelRoute {
  kind: InspectorKind;
  category: PanelCategory;
  /** The entity the inspector shows, when it shows one. */
  entity: PanelEntity | null;
  /** The type that picks the header's icon and styles the panel. */
  iconType: string;
}

/** The multi-selections count only in Edit mode, with nothing selected and no tool. */
function derived(inputs: PanelInputs) {
  const free = inputs.editMode && inputs.selection === null && inputs.creationMode === null;
  return {
    severalTracks: free && inputs.selectedTrackIds.length > 1,
    severalScenery: free && inputs.selectedSceneryIds.length > 1,
    structures: free && inputs.selectedStructureCount > 0,
  };
}

export function panelVisible(inputs: PanelInputs): boolean {
  const flags = derived(inputs);
  if (inputs.editMode) {
    return (
      inputs.selection !== null ||
      inputs.selectedTrackIds.length === 1 ||
      flags.severalTracks ||
      flags.severalScenery ||
      flags.structures ||
      inputs.creationMode !== null
    );
  }
  return inputs.creationMode === 'travelRequest' || inputs.creationMode === 'project' || inputs.selection !== null;
}

/** The selection, else the only selected track. */
export function effectiveSelection(inputs: PanelInputs): PanelEntity | null {
  if (inputs.selection) return inputs.selection;
  const only = inputs.selectedTrackIds.length === 1 ? inputs.selectedTrackIds[0] : undefined;
  return only === undefined ? null : { type: 'track', id: only };
}

function iconType(inputs: PanelInputs): string {
  const flags = derived(inputs);
  const effective = effectiveSelection(inputs);
  if (effective) return effective.type;
  if (inputs.creationMode) return inputs.creationMode;
  if (flags.severalTracks) return 'track';
  if (flags.severalScenery || flags.structures) return 'scenery';
  return 'default';
}

/** The inspector to show, or null when the panel shows nothing. */
export function routeInspector(inputs: PanelInputs, isTurnout: (trackId: number) => boolean): PanelRoute | null {
  if (!panelVisible(inputs)) return null;
  const flags = derived(inputs);
  const selection = inputs.selection;
  const creating = inputs.creationMode;
  const selected = (type: string) => selection?.type === type;
  const route = (kind: InspectorKind, category: PanelCategory, entity: PanelEntity | null = selection): PanelRoute => ({
    kind,
    category,
    entity,
    iconType: iconType(inputs),
  });

  if (creating === 'locomotive' || selected('locomotive')) return route('locomotive', 'loco', creating === 'locomotive' ? null : selection);
  if (selected('level')) return route('level', 'level');
  if (selected('scenery')) return route('sceneryObject', 'scenery');
  if (flags.structures) return route('structures', 'scenery', null);
  if (flags.severalScenery) return route('sceneryMany', 'scenery', null);
  if (selected('train')) return route('train', 'loco');
  const effective = effectiveSelection(inputs);
  if (effective?.type === 'track') return route('track', isTurnout(Number(effective.id)) ? 'switch' : 'track', effective);
  if (creating === 'sensor' || selected('sensor')) return route('sensor', 'sensor', selected('sensor') ? selection : null);
  if (creating === 'block' || selected('block')) return route('block', 'block', selected('block') ? selection : null);
  if (flags.severalTracks) return route('tracks', 'track', null);
  if (creating === 'travelRequest') return route('travel', 'travel', null);
  if (creating === 'project') return route('project', 'project', null);
  return null;
}

export interface TrackHeaderInput {
  id: number;
  turnout: boolean;
  /** The addresses of the turnout's actuators, by ascending actuator id. */
  addresses: number[];
  vendor?: string | undefined;
  reference?: string | undefined;
  hasDefinition: boolean;
}

export interface TrackHeader {
  titleKey: 'track.turnout_title' | 'track.title';
  /** The DCC addresses joined for `track.title_address`, when the turnout has them all. */
  addresses: string | null;
  /** The vendor and reference, or null to show `common.edit`. */
  piece: string | null;
  missingAddress: boolean;
}

export function trackHeader(input: TrackHeaderInput): TrackHeader {
  const missing = input.turnout && (input.addresses.length === 0 || input.addresses.some((a) => !(a > 0)));
  return {
    titleKey: input.turnout ? 'track.turnout_title' : 'track.title',
    addresses: input.turnout && !missing ? input.addresses.join(', ') : null,
    piece: input.hasDefinition ? [input.vendor, input.reference].filter((p) => p !== undefined && p !== '').join(' ') : null,
    missingAddress: missing,
  };
}
