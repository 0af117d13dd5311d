// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

import type { DialogApi } from '../../kit/DialogProvider';
import { createI18n } from '../../i18n';
import { initialMirror, type ProjectMirror } from '../mirror';
import { createEditStore, type EditDeps, type EditStoreState } from './editStore';
import { isLevelPickerShown } from './levelView';

const t = createI18n().t as unknown as EditDeps['t'];

function setup(mirror: ProjectMirror = initialMirror(), answers: boolean[] = []) {
  const calls: [string, unknown][] = [];
  const asked: string[] = [];
  const alerts: unknown[] = [];
  let failing: Record<string, unknown> = {};
  const dialog: DialogApi = {
    confirm: vi.fn(async ({ title }) => {
      asked.push(String(title));
      return answers.shift() ?? true;
    }),
    alert: vi.fn(async (options) => {
      alerts.push(options);
    }),
    confirmDelete: vi.fn(async () => true),
  };
  const invoke = vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
    calls.push([cmd, args]);
    if (cmd in failing) throw failing[cmd];
    return null;
  }) as unknown as EditDeps['invoke'];
  const store = createEditStore({ invoke, dialog, t, mirror: () => mirror, defaultSensorAddress: () => null });
  const fail = (f: Record<string, unknown>) => {
    failing = f;
  };
  return { store, actions: store.getState().actions, calls, asked, alerts, fail };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => localStorage.clear());

describe('mode switches', () => {
  function withTravelsAndATrain(): ProjectMirror {
    const mirror = initialMirror();
    mirror.travels.active.entities = { 1: { id: 9 }, 2: { id: 10 } };
    mirror.locomotives.entities = { 5: { id: 5, target_speed: -30 }, 6: { id: 6, target_speed: 0 } };
    mirror.trains.entities = {
      3: { id: 3, composition: [{ type: 'Locomotive', id: 5 }] },
      4: { id: 4, composition: [{ type: 'Locomotive', id: 6 }] },
    };
    return mirror;
  }

  it('asks once before leaving Auto with travels; a refusal changes and sends nothing', async () => {
    const { store, actions, calls, asked } = setup(withTravelsAndATrain(), [false]);
    store.setState({ appMode: 'Auto' });
    await actions.setAppMode('Manual');
    expect(asked).toEqual(['Leave Auto mode?']);
    expect(store.getState().appMode).toBe('Auto');
    expect(calls).toEqual([]);
  });

  it('asks before Edit stops running trains in Normal mode only', async () => {
    const normal = setup(withTravelsAndATrain());
    normal.store.setState({ appMode: 'Manual', execMode: 'Normal' });
    await normal.actions.setAppMode('Edit');
    expect(normal.asked).toEqual(['Stop the running trains?']);
    expect(normal.store.getState().appMode).toBe('Edit');
    expect(normal.calls).toEqual([['set_interaction_mode', { mode: 'Edit' }]]);

    const simulated = setup(withTravelsAndATrain());
    simulated.store.setState({ appMode: 'Manual', execMode: 'Simulation' });
    await simulated.actions.setAppMode('Edit');
    expect(simulated.asked).toEqual([]);
    expect(simulated.store.getState().appMode).toBe('Edit');
  });

  it('does not count a train twice when leaving Auto for Edit', async () => {
    const mirror = withTravelsAndATrain();
    mirror.travels.active.entities = { 3: { id: 1 } };
    const { store, actions, asked } = setup(mirror);
    store.setState({ appMode: 'Auto', execMode: 'Normal' });
    await actions.setAppMode('Edit');
    expect(asked).toEqual(['Leave Auto mode?']);
  });

  it('stops when the inspector keeps its edits', async () => {
    const { store, actions, calls, asked } = setup(initialMirror(), [false]);
    store.setState({ appMode: 'Manual', isSelectionDirty: true, selection: { type: 'block', id: 1 } });
    await actions.setAppMode('Edit');
    expect(asked).toEqual(['Discard your changes?']);
    expect(store.getState()).toMatchObject({ appMode: 'Manual', selection: { type: 'block', id: 1 } });
    expect(calls).toEqual([]);
  });

  it('puts the execution mode back and says why when the back end refuses it', async () => {
    const { store, actions, alerts, fail } = setup();
    fail({ set_execution_mode: 'travel.error.internal' });
    const silence = vi.spyOn(console, 'error').mockImplementation(() => {});
    await actions.setExecMode('Normal');
    silence.mockRestore();
    expect(store.getState().execMode).toBe('Simulation');
    expect(alerts).toEqual([
      { title: 'The execution mode could not be changed', message: 'Internal error', tone: 'warning' },
    ]);
  });

  it('follows the back end without asking, clearing the selection outside Edit', async () => {
    const { store, actions, asked } = setup();
    store.setState({ selection: { type: 'track', id: 2 } });
    actions.syncAppModeFromServer('Auto');
    await settle();
    expect(store.getState()).toMatchObject({ appMode: 'Auto', selection: null });
    actions.syncExecModeFromServer('Normal');
    expect(store.getState().execMode).toBe('Normal');
    expect(asked).toEqual([]);
  });
});

describe('selection', () => {
  it('keeps the pending block name and asks nothing when the same entity is selected again', async () => {
    const { store, actions, asked } = setup();
    store.setState({ selection: { type: 'block', id: 4 }, pendingBlockName: 'Gare', isSelectionDirty: true });
    expect(await actions.setSelection({ type: 'block', id: 4 })).toBe(true);
    expect(asked).toEqual([]);
    expect(store.getState().pendingBlockName).toBe('Gare');
    expect(await actions.setSelection({ type: 'block', id: 5 })).toBe(true);
    expect(asked).toEqual(['Discard your changes?']);
    expect(store.getState()).toMatchObject({ pendingBlockName: '', isSelectionDirty: false, selection: { id: 5 } });
  });

  it('lets a block tool start while the block is being edited, without asking', async () => {
    const { store, actions, asked } = setup();
    store.setState({ editingBlockId: 3, isSelectionDirty: true, creationMode: null });
    await actions.setCreationMode('block');
    expect(asked).toEqual([]);
    expect(store.getState()).toMatchObject({ creationMode: 'block', editingBlockId: 3 });
    await actions.setCreationMode('sensor');
    expect(asked).toEqual(['Discard your changes?']);
    expect(store.getState()).toMatchObject({ creationMode: 'sensor', editingBlockId: null });
  });

  it.each([
    { name: 'a track keeps the track list', select: { type: 'track', id: 1 }, kept: { selectedTrackIds: [1, 2] } },
    { name: 'a block drops the track list', select: { type: 'block', id: 1 }, kept: { selectedTrackIds: [] } },
    { name: 'scenery keeps the scenery list', select: { type: 'scenery', id: 7 }, kept: { selectedSceneryIds: [7, 8] } },
    { name: 'the point-edited object keeps its edit', select: { type: 'scenery', id: 7 }, kept: { editingSceneryPointsId: 7 } },
    { name: 'another object ends the point edit', select: { type: 'scenery', id: 8 }, kept: { editingSceneryPointsId: null } },
  ] as const)('selecting $name', async ({ select, kept }) => {
    const { store, actions } = setup();
    store.setState({
      selectedTrackIds: [1, 2],
      selectedSceneryIds: [7, 8],
      editingSceneryPointsId: 7,
      creationMode: 'sensor',
      isLocoPositioning: true,
    });
    await actions.setSelection(select);
    expect(store.getState()).toMatchObject({ ...kept, creationMode: null, isLocoPositioning: false, selection: select });
  });

  it('follows the track list with the selection', async () => {
    const { store, actions } = setup();
    await actions.toggleTrackSelection(4);
    expect(store.getState().selection).toEqual({ type: 'track', id: 4 });
    await actions.toggleTrackSelection(5);
    expect(store.getState().selection).toBeNull();
    await actions.toggleTrackSelection(4);
    expect(store.getState().selection).toEqual({ type: 'track', id: 5 });
    await actions.toggleTrackSelection(5);
    expect(store.getState()).toMatchObject({ selection: null, selectedTrackIds: [] });

    store.setState({ flexDragInProgressRef: { current: true } });
    expect(await actions.setTrackSelection([1, 2])).toBe(false);
    expect(store.getState().selectedTrackIds).toEqual([]);
  });

  it('shows scenery again when a scenery tool is taken, and clears a scenery choice when it is hidden', async () => {
    const { store, actions } = setup();
    actions.setSceneryShown(false);
    expect(localStorage.getItem('velmora-scenery-shown')).toBe('false');
    await actions.setSceneryTool('tree');
    expect(store.getState()).toMatchObject({ sceneryTool: 'tree', isSceneryShown: true });
    await actions.setScenerySelection([3]);
    expect(store.getState()).toMatchObject({ selection: { type: 'scenery', id: 3 }, sceneryTool: null });
    actions.setSceneryShown(false);
    await settle();
    expect(store.getState()).toMatchObject({ selectedSceneryIds: [], selection: null });
  });

  it('clears every edit but the modes, the previews and the level state', async () => {
    const { store, actions } = setup();
    store.setState({
      appMode: 'Manual',
      selection: { type: 'sensor', id: 1 },
      pendingSensorInverted: true,
      assigningLocoId: 3,
      locoPositioningForward: false,
      boxPreviewTrackIds: [8],
      sceneryPreview: { x: 1 },
      hoveredSelection: { type: 'track', id: 2 },
    });
    expect(await actions.clearSelection()).toBe(true);
    expect(store.getState()).toMatchObject({
      appMode: 'Manual',
      selection: null,
      pendingSensorInverted: false,
      assigningLocoId: null,
      locoPositioningForward: true,
      boxPreviewTrackIds: [8],
      sceneryPreview: { x: 1 },
      hoveredSelection: null,
    });
  });
});

describe('the piece a suggestion puts in hand', () => {
  const curve = { id: 11 };
  const straight = { id: 12 };

  it.each([
    { name: 'a piece in hand is swapped', state: { appMode: 'Edit', selectedTrackDef: curve }, piece: straight },
    { name: 'no piece in hand stays so', state: { appMode: 'Edit', selectedTrackDef: null }, piece: null },
    { name: 'a creation tool is kept', state: { appMode: 'Edit', selectedTrackDef: null, creationMode: 'block' }, piece: null },
    { name: 'outside the edit mode nothing is taken', state: { appMode: 'Manual', selectedTrackDef: curve }, piece: curve },
  ] as { name: string; state: Partial<EditStoreState>; piece: unknown }[])('$name', async ({ state, piece }) => {
    const { store, actions } = setup();
    store.setState(state);
    await actions.setSuggestedTrackDef(straight);
    expect(store.getState()).toMatchObject({ ...state, selectedTrackDef: piece });
  });

  it('a suggestion that lands after "+" leaves the block creation on', async () => {
    const { store, actions } = setup();
    store.setState({ appMode: 'Edit', selectedTrackDef: curve });
    const late = actions.setSuggestedTrackDef(straight);
    await actions.setCreationMode('block');
    await late;
    expect(store.getState()).toMatchObject({ creationMode: 'block', selectedTrackDef: null });
  });
});

describe('plain fields', () => {
  it('each have a setter; assigning a locomotive starts it facing forward', () => {
    const { store, actions } = setup();
    actions.setLocoPositioningForward(false);
    actions.setAssigningLocoId(4);
    expect(store.getState()).toMatchObject({ assigningLocoId: 4, locoPositioningForward: true });
    actions.setLocoPositioningForward(false);
    actions.setAssigningLocoId(null);
    expect(store.getState()).toMatchObject({ assigningLocoId: null, locoPositioningForward: false });
    actions.setHoveredSelection({ type: 'block', id: 2 });
    actions.setIsSelectionDirty(true);
    expect(store.getState()).toMatchObject({ hoveredSelection: { type: 'block', id: 2 }, isSelectionDirty: true });
  });
});

describe('floating locomotives', () => {
  it('opens each new window 20 px further, and never twice for one locomotive', () => {
    const mirror = initialMirror();
    mirror.floating_locomotives = [
      { id: 1, position: { x: 100, y: 100 } },
      { id: 2, position: { x: 120, y: 120 } },
    ];
    const { actions, calls } = setup(mirror);
    actions.detachLocomotive(2);
    expect(calls).toEqual([]);
    actions.detachLocomotive(3);
    expect(calls).toEqual([
      [
        'set_floating_locomotives',
        {
          floatingLocomotives: [
            { id: 1, position: { x: 100, y: 100 } },
            { id: 2, position: { x: 120, y: 120 } },
            { id: 3, position: { x: 140, y: 140 } },
          ],
        },
      ],
    ]);
    actions.reattachLocomotive(1);
    actions.updateFloatingLocomotive(2, { position: { x: 5, y: 6 } });
    expect(calls.slice(1)).toEqual([
      ['set_floating_locomotives', { floatingLocomotives: [{ id: 2, position: { x: 120, y: 120 } }] }],
      [
        'set_floating_locomotives',
        {
          floatingLocomotives: [
            { id: 1, position: { x: 100, y: 100 } },
            { id: 2, position: { x: 5, y: 6 } },
          ],
        },
      ],
    ]);
  });
});

describe('flexible path editing', () => {
  it('puts the starting path and the links of the track back when cancelled', async () => {
    const mirror = initialMirror();
    const linkA = [
      { track: 4, port: 1 },
      { track: 9, port: 2 },
    ];
    const linkB = [
      { track: 3, port: 1 },
      { track: 4, port: 2 },
    ];
    mirror.infra.connections = [linkA, [{ track: 7, port: 1 }, { track: 8, port: 1 }], linkB];
    const { store, actions, calls } = setup(mirror);
    actions.startFlexPathEditing(4, ['nodes']);
    expect(store.getState().pathEditingTrackId).toBe(4);
    await actions.clearSelection();
    expect(calls).toEqual([
      ['update_flexible_track_path', { id: 4, path: ['nodes'], commit: false }],
      ['connect_ports', { a: linkA[0], b: linkA[1] }],
      ['connect_ports', { a: linkB[0], b: linkB[1] }],
    ]);
    await actions.clearFlexPathEditing();
    expect(calls).toHaveLength(3);

    actions.startFlexPathEditing(4, ['nodes']);
    actions.finishFlexPathEditing();
    await actions.clearFlexPathEditing();
    expect(calls).toHaveLength(3);
  });
});

describe('level view', () => {
  it('is remembered per project and shows the picker from the second level unless set', () => {
    localStorage.setItem('velmora-levels:p2', JSON.stringify({ working: 2, hidden: [1, 'x'], picker: false }));
    localStorage.setItem('velmora-levels:bad', '{');
    const { store, actions } = setup();
    actions.setProjectMetadata({ id: 'p2' });
    expect(store.getState().levelView).toEqual({ working: 2, hidden: [1], picker: false });
    actions.setProjectMetadata({ id: 'bad' });
    expect(store.getState().levelView).toEqual({ working: null, hidden: [], picker: null });

    actions.toggleLevelVisibility(3);
    actions.setWorkingLevelId(3);
    expect(JSON.parse(localStorage.getItem('velmora-levels:bad') ?? '')).toEqual({ working: 3, hidden: [], picker: null });

    const one = { entities: { 1: { id: 1 } } };
    const two = { entities: { 1: { id: 1 }, 2: { id: 2 } } };
    expect(isLevelPickerShown(store.getState().levelView, one)).toBe(false);
    expect(isLevelPickerShown(store.getState().levelView, two)).toBe(true);
    actions.setLevelPickerShown(false);
    expect(isLevelPickerShown(store.getState().levelView, two)).toBe(false);
  });
});

describe('level view of unsaved and saved projects', () => {
  it('keeps each project its own view although every new project has the same id', () => {
    const { store, actions } = setup();
    actions.setProjectMetadata({ id: 'default-id' });
    actions.setProjectIdentity({ session: 1, path: '/tmp/a.vlm' });
    actions.toggleLevelVisibility(2);
    actions.setWorkingLevelId(1);

    // A new project: same metadata id, no file yet.
    actions.setProjectIdentity({ session: 2, path: null });
    expect(store.getState().levelView).toEqual({ working: null, hidden: [], picker: null });
    actions.setWorkingLevelId(5);
    expect(localStorage.getItem('velmora-levels:default-id')).toBeNull();

    // Saved under a name, it keeps the view it had.
    actions.setProjectIdentity({ session: 2, path: '/tmp/b.vlm' });
    expect(store.getState().levelView.working).toBe(5);

    // Opening the first file again brings its view back.
    actions.setProjectIdentity({ session: 3, path: '/tmp/a.vlm' });
    expect(store.getState().levelView).toEqual({ working: 1, hidden: [2], picker: null });
    actions.setProjectIdentity({ session: 4, path: '/tmp/b.vlm' });
    expect(store.getState().levelView.working).toBe(5);
  });

  it('keeps the very view object when the same project is loaded again unchanged', () => {
    const { store, actions } = setup();
    actions.setProjectMetadata({ id: 'default-id' });
    actions.setProjectIdentity({ session: 1, path: '/tmp/a.vlm' });
    actions.toggleLevelVisibility(2);
    const view = store.getState().levelView;
    actions.setProjectIdentity({ session: 2, path: '/tmp/a.vlm' });
    expect(store.getState().levelView).toBe(view);
  });
});
