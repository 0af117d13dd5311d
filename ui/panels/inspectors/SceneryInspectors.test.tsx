// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { createBridge, useBridge } from '../../state/bridge';
import { renderInEditor } from '../../state/edit/renderInEditor';
import type { EditStore } from '../../state/edit/editStore';
import { applyUpdate, resetMirror } from '../../state/mirror';
import { findPreset } from '../../view/scenery/presets';
import type { SceneryObject } from '../../view/scenery/sceneryTypes';
import { SceneryManyInspector } from './SceneryManyInspector';
import { SceneryObjectInspector } from './SceneryObjectInspector';

let calls: [string, Record<string, unknown>][] = [];
let edit: EditStore;

const house: SceneryObject = { id: 3, position: { x: 10, y: 20 }, rotation: 0, altitude: 0, on_terrain: false, kind: findPreset('house_small')!.make(87, 1) };
const road: SceneryObject = {
  id: 4,
  position: { x: 0, y: 0 },
  rotation: 0,
  altitude: 0,
  kind: { ...findPreset('road_asphalt')!.make(87, 1), color: '#4B4F55', smooth: false, points: [{ x: 0, y: 0, z: 0 }, { x: 100, y: 0, z: 5 }, { x: 200, y: 0, z: 10 }] },
};

beforeEach(() => {
  resetMirror();
  calls = [];
  applyUpdate('scenery.objects.entities.3', house);
  applyUpdate('scenery.objects.entities.4', road);
  useBridge(
    createBridge({
      async post({ cmd, args }) {
        if (cmd === 'plugin:event|listen') return { ok: true, value: 1 };
        calls.push([cmd, args as Record<string, unknown>]);
        if (cmd === 'duplicate_scenery_objects') return { ok: true, value: [9] };
        return { ok: true, value: null };
      },
    }),
  );
});
afterEach(() => cleanup());

async function show(element: React.ReactNode) {
  edit = await renderInEditor(element);
  await act(async () => edit.getState().actions.setAppMode('Edit'));
}

describe('the scenery object inspector', () => {
  it.each([
    ['floors above sixty', 'scenery-field-floors', '70', 'A building has from 1 to 60 floors.'],
    ['a roof pitch above 75°', 'scenery-field-roof_pitch', '80', 'The roof pitch must be between 0° and 75°.'],
    ['a width below a millimetre', 'scenery-field-width', '0.5', 'At least 1\u00a0mm.'],
  ])('refuses %s beside the field with its reason and holds Validate back', async (_name, testId, typed, reason) => {
    await show(<SceneryObjectInspector id={3} onClose={() => undefined} />);
    // Another change first, so that only the refused field holds Validate back.
    fireEvent.change(screen.getByTestId('scenery-rotation'), { target: { value: '45' } });
    expect((screen.getByTestId('scenery-validate') as HTMLButtonElement).disabled).toBe(false);
    const field = screen.getByTestId(testId) as HTMLInputElement;
    fireEvent.focus(field);
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.blur(field);
    expect(field.value).toBe(typed);
    expect(field.closest('.vli-field')?.querySelector('.vli-error')?.textContent).toBe(reason);
    expect((screen.getByTestId('scenery-validate') as HTMLButtonElement).disabled).toBe(true);
  });

  it('duplicates the object at {20, -20}, selects the copy and leaves the first unchanged', async () => {
    await show(<SceneryObjectInspector id={3} onClose={() => undefined} />);
    await act(async () => fireEvent.click(screen.getByTestId('scenery-duplicate')));
    expect(calls.filter(([cmd]) => cmd.endsWith('_scenery_objects') || cmd === 'update_scenery_object')).toEqual([['duplicate_scenery_objects', { ids: [3], offset: { x: 20, y: -20 } }]]);
    expect(edit.getState().selectedSceneryIds).toEqual([9]);
  });

  it('shows a road coloured in capitals as asphalt, its points as a slope, and previews an edit until cancelled', async () => {
    await show(<SceneryObjectInspector id={4} onClose={() => undefined} />);
    expect((screen.getByTestId('scenery-field-surface') as HTMLSelectElement).value).toBe('Asphalt');
    expect((screen.getByTestId('scenery-height-choice') as HTMLSelectElement).value).toBe('slope');
    await act(async () => fireEvent.change(screen.getByTestId('scenery-field-surface'), { target: { value: 'Dirt' } }));
    expect(edit.getState().sceneryPreview).toMatchObject({ id: 4, kind: { color: '#9a7b55' } });
    expect(edit.getState().isSelectionDirty).toBe(true);
    expect((screen.getByTestId('scenery-edit-points') as HTMLButtonElement).disabled).toBe(true);
    await act(async () => fireEvent.click(screen.getByTestId('scenery-cancel')));
    expect(edit.getState().sceneryPreview).toBeNull();
  });

  it('sends the whole copy with its points put at one free height', async () => {
    await show(<SceneryObjectInspector id={4} onClose={() => undefined} />);
    await act(async () => fireEvent.change(screen.getByTestId('scenery-height-choice'), { target: { value: 'free' } }));
    await act(async () => fireEvent.click(screen.getByTestId('scenery-validate')));
    const [, args] = calls.find(([cmd]) => cmd === 'update_scenery_object')!;
    expect((args.object as SceneryObject).kind).toMatchObject({ points: [{ z: 0 }, { z: 0 }, { z: 0 }] });
  });

  it('hides the roof pitch of a flat roof', async () => {
    applyUpdate('scenery.objects.entities.3', { ...house, kind: { ...house.kind, roof: 'Flat' } });
    await show(<SceneryObjectInspector id={3} onClose={() => undefined} />);
    expect(screen.queryByTestId('scenery-field-roof_pitch')).toBeNull();
  });
});

describe('the scenery selection inspector', () => {
  it('says objects at different heights differ and puts them all at one height', async () => {
    applyUpdate('scenery.objects.entities.3', { ...house, altitude: 40 });
    await show(<SceneryManyInspector onClose={() => undefined} />);
    await act(async () => edit.getState().actions.setScenerySelection([3, 4]));
    expect(screen.getByTestId('scenery-mixed-heights')).toBeTruthy();
    await act(async () => fireEvent.change(screen.getByTestId('scenery-many-height-input'), { target: { value: '12' } }));
    await act(async () => fireEvent.click(screen.getByTestId('scenery-apply-height')));
    expect(calls.find(([cmd]) => cmd === 'set_scenery_altitude')).toEqual(['set_scenery_altitude', { ids: [3, 4], altitude: 12 }]);
  });
});
