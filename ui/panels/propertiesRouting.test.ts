import { describe, expect, it } from 'vitest';

import { panelVisible, routeInspector, trackHeader, type PanelInputs } from './propertiesRouting';

const base: PanelInputs = {
  editMode: true,
  selection: null,
  creationMode: null,
  selectedTrackIds: [],
  selectedSceneryIds: [],
  selectedStructureCount: 0,
};
const turnouts = new Set([7]);
const route = (change: Partial<PanelInputs>) => routeInspector({ ...base, ...change }, (id) => turnouts.has(id));

describe('the properties panel routing', () => {
  it.each<[string, Partial<PanelInputs>, string | null, string | null]>([
    ['nothing selected', {}, null, null],
    ['creating a locomotive', { creationMode: 'locomotive' }, 'locomotive', 'loco'],
    ['a selected locomotive', { selection: { type: 'locomotive', id: 1 } }, 'locomotive', 'loco'],
    ['a level', { selection: { type: 'level', id: 2 } }, 'level', 'level'],
    ['a scenery object', { selection: { type: 'scenery', id: 3 } }, 'sceneryObject', 'scenery'],
    ['structures', { selectedStructureCount: 2 }, 'structures', 'scenery'],
    ['several scenery objects', { selectedSceneryIds: [1, 2] }, 'sceneryMany', 'scenery'],
    ['a train', { selection: { type: 'train', id: 4 } }, 'train', 'loco'],
    ['a plain track', { selection: { type: 'track', id: 5 } }, 'track', 'track'],
    ['a turnout', { selection: { type: 'track', id: 7 } }, 'track', 'switch'],
    ['the only selected track', { selectedTrackIds: [7] }, 'track', 'switch'],
    ['creating a sensor', { creationMode: 'sensor' }, 'sensor', 'sensor'],
    ['a sensor', { selection: { type: 'sensor', id: 9 } }, 'sensor', 'sensor'],
    ['creating a block', { creationMode: 'block' }, 'block', 'block'],
    ['a block', { selection: { type: 'block', id: 8 } }, 'block', 'block'],
    ['several tracks', { selectedTrackIds: [1, 2, 3] }, 'tracks', 'track'],
    ['several tracks while a tool is on', { selectedTrackIds: [1, 2], creationMode: 'travelRequest' }, 'travel', 'travel'],
    ['a new travel', { creationMode: 'travelRequest' }, 'travel', 'travel'],
    ['the project settings', { creationMode: 'project' }, 'project', 'project'],
    ['outside Edit mode, a block', { editMode: false, selection: { type: 'block', id: 8 } }, 'block', 'block'],
    ['outside Edit mode, a locomotive', { editMode: false, selection: { type: 'locomotive', id: 1 } }, 'locomotive', 'loco'],
    ['outside Edit mode, several tracks', { editMode: false, selectedTrackIds: [1, 2] }, null, null],
    ['outside Edit mode, creating a block', { editMode: false, creationMode: 'block' }, null, null],
    ['outside Edit mode, the project settings', { editMode: false, creationMode: 'project' }, 'project', 'project'],
    ['the selection before the only selected track', { selection: { type: 'block', id: 8 }, selectedTrackIds: [5] }, 'block', 'block'],
  ])('%s', (_name, change, kind, category) => {
    const chosen = route(change);
    expect(chosen?.kind ?? null).toBe(kind);
    expect(chosen?.category ?? null).toBe(category);
  });

  it('shows the selected entity, the only selected track, or the entity being created', () => {
    expect(route({ selectedTrackIds: [5] })?.entity).toEqual({ type: 'track', id: 5 });
    expect(route({ creationMode: 'block' })?.entity).toBeNull();
    expect(route({ creationMode: 'locomotive' })?.entity).toBeNull();
  });

  it('picks the icon by selection type, then tool, then multi-selection', () => {
    expect(route({ selectedTrackIds: [5] })?.iconType).toBe('track');
    expect(route({ creationMode: 'sensor' })?.iconType).toBe('sensor');
    expect(route({ selectedTrackIds: [1, 2] })?.iconType).toBe('track');
    expect(route({ selectedSceneryIds: [1, 2] })?.iconType).toBe('scenery');
  });

  it('hides in Edit mode only when nothing at all is chosen', () => {
    expect(panelVisible({ ...base, selectedTrackIds: [3] })).toBe(true);
    expect(panelVisible({ ...base, editMode: false, creationMode: 'travelRequest' })).toBe(true);
    expect(panelVisible({ ...base, editMode: false, creationMode: 'sensor' })).toBe(false);
  });
});

describe('the track header', () => {
  it.each([
    ['a plain track', { turnout: false, addresses: [] }, 'track.title', null, false],
    ['a turnout with its addresses', { turnout: true, addresses: [12, 5] }, 'track.turnout_title', '12, 5', false],
    ['a turnout without actuators', { turnout: true, addresses: [] }, 'track.turnout_title', null, true],
    ['a turnout with one address unset', { turnout: true, addresses: [12, 0] }, 'track.turnout_title', null, true],
  ])('%s', (_name, change, titleKey, addresses, missing) => {
    const header = trackHeader({ id: 4, hasDefinition: true, vendor: 'Acme', reference: 'G1', ...change });
    expect(header).toEqual({ titleKey, addresses, piece: 'Acme G1', missingAddress: missing });
  });

  it('has no piece text without a definition', () => {
    expect(trackHeader({ id: 4, turnout: false, addresses: [], hasDefinition: false }).piece).toBeNull();
  });
});
