// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { createI18n } from '../i18n';
import { DialogProvider } from '../kit/DialogProvider';
import { createBridge, useBridge } from '../state/bridge';
import { EditProvider, useEditStore } from '../state/edit/EditProvider';
import type { EditStore } from '../state/edit/editStore';
import { applyUpdates, resetMirror } from '../state/mirror';
import { useFlexShapeStore } from '../state/flexShape';
import { PropertiesPanel } from './PropertiesPanel';

let edit: EditStore;
let calls: [string, Record<string, unknown>][];
let answers: Record<string, unknown>;

beforeEach(() => {
  localStorage.clear();
  resetMirror();
  calls = [];
  answers = {};
  useBridge(
    createBridge({
      async post({ cmd, args }) {
        calls.push([cmd, args as Record<string, unknown>]);
        const answer = answers[cmd];
        if (typeof answer === 'function') return answer(args);
        return { ok: true, value: cmd === 'plugin:event|listen' ? 1 : (answer ?? null) };
      },
    }),
  );
});
afterEach(() => cleanup());

function Grab() {
  edit = useEditStore();
  return null;
}

async function mount() {
  const i18n = createI18n();
  await i18n.changeLanguage('en');
  let view!: ReturnType<typeof render>;
  await act(async () => {
    view = render(
      <I18nextProvider i18n={i18n}>
        <DialogProvider>
          <EditProvider>
            <Grab />
            <PropertiesPanel />
          </EditProvider>
        </DialogProvider>
      </I18nextProvider>,
    );
  });
  return view;
}

// One turnout, its two paths set by the motor "M1", and that motor without an address.
function turnoutLayout() {
  applyUpdates([
    { path: 'infra.definitions', value: { 9: { id: 9, vendor: 'Generic', reference: '020', track_type: 'Turnout', ports: [1, 2, 3], paths: [11, 12] } } },
    {
      path: 'infra.paths',
      value: {
        '9_11': { id: 11, from_port: 1, to_port: 2, length: 100, required_settings: { M1: 'Straight' } },
        '9_12': { id: 12, from_port: 1, to_port: 3, length: 100, required_settings: { M1: 'Thrown' } },
      },
    },
    { path: 'infra.ports', value: { 1: { label: 'A', position: { x: 0, y: 0 }, rotation: 180 }, 2: { label: 'B', position: { x: 100, y: 0 }, rotation: 0 }, 3: { label: 'C', position: { x: 100, y: 20 }, rotation: 10 } } },
    { path: 'infra.tracks.entities.5', value: { id: 5, definition: 9, position: { x: 0, y: 0 }, rotation: 0, active_path_id: 11 } },
    {
      path: 'infra.actuators.entities.7',
      value: { id: 7, track_id: 5, role: 'M1', kind: 'Binary', label: 'Motor', address: 0, is_inverted: false, mapping: {}, state: 'Straight' },
    },
  ]);
}

const sent = (cmd: string) => calls.filter(([c]) => c === cmd).map(([, args]) => args);

describe('the properties panel', () => {
  it('shows nothing until something is chosen', async () => {
    const { container } = await mount();
    expect(container.textContent).toBe('');
  });

  it('tells that a selected level no longer exists, with no subtitle', async () => {
    await mount();
    await act(async () => void (await edit.getState().actions.setSelection({ type: 'level', id: 3 })));
    expect(screen.getByTestId('properties-title').textContent).toBe('This level no longer exists.');
    expect(document.querySelector('.vli-header__subtitle')).toBeNull();
    expect(document.querySelector('.properties-panel__body')?.textContent).toBe('This level no longer exists.');
  });

  it('heads a turnout without an address with its piece and the warning', async () => {
    turnoutLayout();
    await mount();
    await act(async () => void (await edit.getState().actions.setSelection({ type: 'track', id: 5 })));
    expect(screen.getByTestId('properties-title').textContent).toBe('Turnout T:5');
    expect(document.querySelector('.vli-header__subtitle')?.textContent).toBe('Generic 020 · no address');
  });
});

describe('the level inspector', () => {
  const levels = (entities: Record<string, unknown>) => applyUpdates([{ path: 'infra.levels', value: { next_id: 9, entities } }]);

  it.each([
    ['the only level that carries tracks offers nowhere to move them', { 3: { id: 3, name: 'Upper', altitude: 80 } }, '2 tracks stand on this level, and there is no other level to move them to.', false],
    [
      'another level is offered, the nearest in height first',
      { 1: { id: 1, name: 'Ground', altitude: 0 }, 3: { id: 3, name: 'Upper', altitude: 80 }, 4: { id: 4, name: 'Top', altitude: 120 } },
      '2 tracks stand on this level. Move them to:',
      true,
    ],
  ])('deleting: %s', async (_name, entities, message, offered) => {
    levels(entities);
    answers.get_tracks_on_level = [1, 2];
    await mount();
    await act(async () => void (await edit.getState().actions.setSelection({ type: 'level', id: 3 })));
    await act(async () => fireEvent.click(screen.getByTestId('level-delete')));
    expect(screen.getByTestId('level-inspector').textContent).toContain(message);
    const target = document.querySelector('[data-testid="level-inspector"] select') as HTMLSelectElement | null;
    expect(target?.selectedOptions[0]?.textContent ?? null).toBe(offered ? 'Top (120 mm)' : null);
    expect(sent('delete_level')).toEqual([]);
  });

  it('deletes a level without tracks at once', async () => {
    levels({ 3: { id: 3, name: 'Upper', altitude: 80 } });
    answers.get_tracks_on_level = [];
    await mount();
    await act(async () => void (await edit.getState().actions.setSelection({ type: 'level', id: 3 })));
    await act(async () => fireEvent.click(screen.getByTestId('level-delete')));
    expect(sent('delete_level')).toEqual([{ id: 3, moveTo: null }]);
    expect(edit.getState().selection).toBeNull();
  });
});

// Three straight 100 mm pieces in a row, and an earlier WIO sensor so that new ones start as WIO.
function threeTracks() {
  applyUpdates([
    { path: 'infra.definitions', value: { 1: { id: 1, vendor: 'Generic', reference: '002', track_type: 'Fixed', ports: [11, 12], paths: [1] } } },
    { path: 'infra.paths', value: { '1_1': { id: 1, from_port: 11, to_port: 12, length: 100 } } },
    { path: 'infra.ports', value: { 11: { label: 'A', position: { x: 0, y: 0 }, rotation: 180 }, 12: { label: 'B', position: { x: 100, y: 0 }, rotation: 0 } } },
    { path: 'infra.tracks.entities.1', value: { id: 1, definition: 1, position: { x: 0, y: 0 }, rotation: 0 } },
    { path: 'infra.tracks.entities.2', value: { id: 2, definition: 1, position: { x: 100, y: 0 }, rotation: 0 } },
    { path: 'infra.tracks.entities.3', value: { id: 3, definition: 1, position: { x: 200, y: 0 }, rotation: 0 } },
    { path: 'infra.sensors.entities.4', value: { id: 4, address: { type: 'Wio', node: 1, pin: 1 } } },
  ]);
}

async function pickBlockEnds(toTrack: number) {
  await act(async () => {
    edit.getState().actions.setPendingBlockBoundaries({ from: { track: 1, port: 11 }, to: { track: toTrack, port: 12 } });
  });
}

describe('a new block whose sensor is refused', () => {
  it('keeps the block it made, and a second Create sends only the sensor', async () => {
    localStorage.setItem('velmora-sensor-gen-type', 'continuous');
    threeTracks();
    let refuse = true;
    answers.create_block = 42;
    answers.create_sensor = () => (refuse ? { ok: false, error: 'The address is taken' } : { ok: true, value: 8 });
    await mount();
    await act(async () => void (await edit.getState().actions.setCreationMode('block')));
    await pickBlockEnds(2);
    await act(async () => edit.getState().actions.setPendingBlockName('Station'));

    await act(async () => fireEvent.click(screen.getByTestId('block-save')));
    expect(screen.getByRole('alert').textContent).toBe('The address is taken');
    refuse = false;
    await act(async () => fireEvent.click(screen.getByTestId('block-save')));

    expect(calls.map(([cmd]) => cmd).filter((cmd) => cmd.startsWith('create_'))).toEqual(['create_block', 'create_sensor', 'create_sensor']);
    expect(sent('create_sensor').at(-1)).toMatchObject({ blockId: 42, from: { track_id: 1, path_id: 1, abscissa: 0 }, to: { track_id: 2, path_id: 1, abscissa: 100 } });
    expect(edit.getState().creationMode).toBeNull();
  });

  it('moves the kept block to ends picked after the failure, and replaces the point sensor made by the zone chosen since', async () => {
    localStorage.setItem('velmora-sensor-gen-type', 'points');
    threeTracks();
    let refuse = true;
    answers.create_block = 42;
    answers.create_sensor = (args: { address: { pin: number } }) =>
      refuse && args.address.pin === 4 ? { ok: false, error: 'The address is taken' } : { ok: true, value: 8 };
    await mount();
    await act(async () => void (await edit.getState().actions.setCreationMode('block')));
    await pickBlockEnds(2);
    await act(async () => edit.getState().actions.setPendingBlockName('Station'));
    // The end sensor takes the start's address until it is given its own.
    fireEvent.change(screen.getAllByTestId('sensor-address-pin')[0]!, { target: { value: '3' } });
    fireEvent.change(screen.getAllByTestId('sensor-address-pin')[1]!, { target: { value: '4' } });

    await act(async () => fireEvent.click(screen.getByTestId('block-save')));
    expect(screen.getByRole('alert').textContent).toBe('The address is taken');
    refuse = false;
    // The view still takes picks while the form shows; the user also changes the generation.
    await pickBlockEnds(3);
    await act(async () => fireEvent.click(screen.getByTestId('sensor-gen-continuous')));
    calls = [];
    await act(async () => fireEvent.click(screen.getByTestId('block-save')));

    expect(calls.filter(([cmd]) => /block|sensor/.test(cmd)).map(([cmd]) => cmd)).toEqual(['update_block_boundaries', 'delete_sensor', 'create_sensor']);
    expect(sent('update_block_boundaries')).toEqual([{ id: 42, from: { track: 1, port: 11 }, to: { track: 3, port: 12 } }]);
    expect(sent('delete_sensor')).toEqual([{ id: 8 }]);
    expect(sent('create_sensor')[0]).toMatchObject({ blockId: 42, from: { track_id: 1, abscissa: 0 }, to: { track_id: 3, abscissa: 100 } });
    expect(edit.getState().creationMode).toBeNull();
  });
});

describe('testing a turnout motor before Validate', () => {
  it('sends the typed address uncommitted, keeps the form changed, and puts it back when the form is left', async () => {
    turnoutLayout();
    const view = await mount();
    await act(async () => void (await edit.getState().actions.setSelection({ type: 'track', id: 5 })));
    fireEvent.change(screen.getByTestId('actuator-address'), { target: { value: '12' } });
    await act(async () => fireEvent.click(screen.getByTestId('actuator-test')));

    expect(sent('configure_actuator')).toEqual([{ id: 7, label: 'Motor', address: 12, kind: 'Binary', isInverted: false, mapping: {}, commit: false }]);
    expect(sent('switch_actuator')).toEqual([{ id: 7, stateVal: 'Thrown' }]);
    expect(edit.getState().isSelectionDirty).toBe(true);
    expect((screen.getByTestId('track-validate') as HTMLButtonElement).disabled).toBe(false);

    view.unmount();
    expect(sent('configure_actuator').at(-1)).toEqual({ id: 7, label: 'Motor', address: 0, kind: 'Binary', isInverted: false, mapping: {}, commit: false });
  });

  it('commits the tested settings on Validate and puts nothing back', async () => {
    turnoutLayout();
    const view = await mount();
    await act(async () => void (await edit.getState().actions.setSelection({ type: 'track', id: 5 })));
    fireEvent.change(screen.getByTestId('actuator-address'), { target: { value: '12' } });
    await act(async () => fireEvent.click(screen.getByTestId('actuator-test')));
    await act(async () => fireEvent.click(screen.getByTestId('track-validate')));

    expect(sent('configure_actuator').map((a) => [a.address, a.commit])).toEqual([
      [12, false],
      [12, true],
    ]);
    expect(edit.getState().selection).toBeNull();
    view.unmount();
    expect(sent('configure_actuator')).toHaveLength(2);
  });

  it('puts back a tested address typed back to its opening value when another field is validated', async () => {
    turnoutLayout();
    const view = await mount();
    await act(async () => void (await edit.getState().actions.setSelection({ type: 'track', id: 5 })));
    fireEvent.change(screen.getByTestId('actuator-address'), { target: { value: '12' } });
    await act(async () => fireEvent.click(screen.getByTestId('actuator-test')));
    // The back end now holds the tested address, uncommitted.
    applyUpdates([{ path: 'infra.actuators.entities.7.address', value: 12 }]);
    fireEvent.change(screen.getByTestId('actuator-address'), { target: { value: '' } });
    fireEvent.change(screen.getByTestId('track-speed-limit'), { target: { value: '40' } });
    await act(async () => fireEvent.click(screen.getByTestId('track-validate')));

    expect(sent('set_track_speed_limit')).toHaveLength(1);
    expect(sent('configure_actuator').map((a) => [a.address, a.commit])).toEqual([
      [12, false],
      [0, false],
    ]);
    expect(edit.getState().selection).toBeNull();
    view.unmount();
    expect(sent('configure_actuator')).toHaveLength(2);
  });

  it('activates a path with the edited motor sent uncommitted, stays changed, and puts the motor back when left', async () => {
    turnoutLayout();
    const view = await mount();
    await act(async () => void (await edit.getState().actions.setSelection({ type: 'track', id: 5 })));
    fireEvent.change(screen.getByTestId('actuator-address'), { target: { value: '12' } });
    const row = screen.getByTestId('path-row-12');
    await act(async () => fireEvent.click(row.querySelector('button')!));

    expect(sent('configure_actuator')).toEqual([{ id: 7, label: 'Motor', address: 12, kind: 'Binary', isInverted: false, mapping: {}, commit: false }]);
    expect(sent('activate_track_path')).toEqual([{ id: 5, pathIndex: 1 }]);
    // The mirror follows the uncommitted settings and the new path: the form is still changed.
    await act(async () => {
      applyUpdates([
        { path: 'infra.actuators.entities.7.address', value: 12 },
        { path: 'infra.actuators.entities.7.state', value: 'Thrown' },
        { path: 'infra.tracks.entities.5.active_path_id', value: 12 },
      ]);
    });
    expect(screen.getByTestId('path-row-12').textContent).toContain('Active');
    expect(edit.getState().isSelectionDirty).toBe(true);
    expect((screen.getByTestId('track-validate') as HTMLButtonElement).disabled).toBe(false);

    view.unmount();
    expect(sent('configure_actuator').at(-1)).toEqual({ id: 7, label: 'Motor', address: 0, kind: 'Binary', isInverted: false, mapping: {}, commit: false });
  });

  it('says why a path of a turnout without a motor is not activated, in the words of the sidebar toast', async () => {
    turnoutLayout();
    applyUpdates([{ path: 'infra.actuators.entities.7', value: null }]);
    answers.activate_track_path = () => ({ ok: false, error: "No actuator found for role 'M1' on track 5" });
    await mount();
    await act(async () => void (await edit.getState().actions.setSelection({ type: 'track', id: 5 })));
    await act(async () => fireEvent.click(screen.getByTestId('path-row-12').querySelector('button')!));

    expect(sent('activate_track_path')).toEqual([{ id: 5, pathIndex: 1 }]);
    expect(screen.getByTestId('dialog').textContent).toContain("Could not switch the turnout: No actuator found for role 'M1' on track 5");
  });

  it('refuses an address above the Lenz range', async () => {
    turnoutLayout();
    applyUpdates([{ path: 'hardware', value: { command_stations: [{ id: 'lenz', kind: 'Lenz' }] } }]);
    await mount();
    await act(async () => void (await edit.getState().actions.setSelection({ type: 'track', id: 5 })));
    fireEvent.change(screen.getByTestId('actuator-address'), { target: { value: '1500' } });
    expect((screen.getByTestId('actuator-test') as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByTestId('track-validate') as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('the shape of a flexible track', () => {
  // A flexible piece of 600 mm laid with a gentle bend, and two curves of its maker and scale.
  function flexibleLayout() {
    const curve = (id: number, label: string, port: number) => ({ id, vendor: 'Peco', scale: 'HO', reference: `C${id}`, label, track_type: 'Fixed', ports: [port, port + 1], paths: [1] });
    applyUpdates([
      {
        path: 'infra.definitions',
        value: {
          3: { id: 3, vendor: 'Peco', scale: 'HO', reference: 'SL-300', label: 'Flexible', track_type: 'Flexible', ports: [1, 2], paths: [1] },
          4: curve(4, 'Curve R2 22.5°', 10),
          5: curve(5, 'Curve 45°', 20),
        },
      },
      {
        path: 'infra.paths',
        value: {
          '3_1': { id: 1, from_port: 1, to_port: 2, length: 600 },
          '4_1': { id: 1, from_port: 10, to_port: 11, length: 172 },
          '5_1': { id: 1, from_port: 20, to_port: 21, length: 344 },
        },
      },
      {
        path: 'infra.ports',
        value: {
          1: { label: 'A', position: { x: 0, y: 0 }, rotation: 180 },
          2: { label: 'B', position: { x: 600, y: 0 }, rotation: 0 },
          10: { position: { x: 0, y: 0 }, rotation: 180 },
          11: { position: { x: 168.4, y: 33.5 }, rotation: 22.5 },
          20: { position: { x: 0, y: 0 }, rotation: 180 },
          21: { position: { x: 353.55, y: 146.45 }, rotation: 45 },
        },
      },
      {
        path: 'infra.tracks.entities.8',
        value: {
          id: 8,
          definition: 3,
          position: { x: 0, y: 0 },
          rotation: 0,
          flexible_data: { length: 560, path: [{ position: { x: 0, y: 0 }, right_handle: { x: 200, y: 0 } }, { position: { x: 540, y: 120 }, left_handle: { x: 340, y: 120 } }] },
        },
      },
    ]);
  }

  it('offers the radii of its family, and edits the path in the view from the button or the radius field', async () => {
    flexibleLayout();
    await mount();
    await act(async () => void (await edit.getState().actions.setSelection({ type: 'track', id: 8 })));
    expect([...screen.getByTestId('flex-suggested-radii').querySelectorAll('button')].map((b) => b.textContent)).toEqual(['R2 · 440 mm', '500 mm']);
    expect(screen.getByTestId('flex-measure').textContent).toMatch(/^Tightest radius \d+ mm · length \d+ mm of 600$/);

    await act(async () => fireEvent.click(screen.getByTestId('flex-edit-path')));
    expect(edit.getState().pathEditingTrackId).toBe(8);
    expect(screen.getByTestId('flex-edit-path').textContent).toBe('Finish editing');
    await act(async () => fireEvent.click(screen.getByTestId('flex-edit-path')));
    expect(edit.getState().pathEditingTrackId).toBeNull();

    await act(async () => fireEvent.focus(screen.getByLabelText('Radius')));
    expect(edit.getState().pathEditingTrackId).toBe(8);
  });

  it('starts the editing from a suggested radius and applies it once the view serves the track', async () => {
    flexibleLayout();
    await mount();
    await act(async () => void (await edit.getState().actions.setSelection({ type: 'track', id: 8 })));
    const chip = [...screen.getByTestId('flex-suggested-radii').querySelectorAll('button')][0] as HTMLButtonElement;
    await act(async () => fireEvent.click(chip));
    expect(edit.getState().pathEditingTrackId).toBe(8);
    // The editor in the view comes a moment later, as the layout view mounts it.
    const shape = vi.fn(() => true);
    act(() => {
      useFlexShapeStore.getState().reset(8);
      useFlexShapeStore.getState().setEditor({ shape, path: () => [], restore: () => {} });
    });
    expect(shape).toHaveBeenCalledTimes(1);
    expect(shape).toHaveBeenCalledWith(true);
    expect(useFlexShapeStore.getState().radius).toBeCloseTo(440, 0);
    act(() => useFlexShapeStore.getState().setEditor(null));
  });
});
