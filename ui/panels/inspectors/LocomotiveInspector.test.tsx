// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { createBridge, useBridge } from '../../state/bridge';
import { renderInEditor } from '../../state/edit/renderInEditor';
import type { EditStore } from '../../state/edit/editStore';
import { resetMirror } from '../../state/mirror';
import { LocomotiveInspector } from './LocomotiveInspector';

let calls: [string, Record<string, unknown>][] = [];
let placeFails = true;
let closed = 0;
let edit: EditStore;

beforeEach(() => {
  resetMirror();
  calls = [];
  placeFails = true;
  closed = 0;
  useBridge(
    createBridge({
      async post({ cmd, args }) {
        if (cmd === 'plugin:event|listen') return { ok: true, value: 1 };
        calls.push([cmd, args as Record<string, unknown>]);
        if (cmd === 'create_locomotive') return { ok: true, value: 7 };
        if (cmd === 'get_locomotive') return { ok: true, value: { name: 'Ceres', address: 5, scale: 'N', status: 'OffNetwork', forward_direction: false, functions: [], length_mm: 20000 / 87 } };
        if (cmd === 'assign_locomotive' && placeFails) return { ok: false, error: 'The track is occupied' };
        return { ok: true, value: null };
      },
    }),
  );
});
afterEach(() => cleanup());

async function showNew(id?: number) {
  edit = await renderInEditor(<LocomotiveInspector {...(id !== undefined ? { id } : {})} isNew={id === undefined} onClose={() => (closed += 1)} />);
}

describe('a new locomotive saved with a place', () => {
  it('is created once: when the placement fails, saving again retries only the placement', async () => {
    await showNew();
    expect((screen.getByTestId('loco-name') as HTMLInputElement).value).toBe('Locomotive 1');
    fireEvent.click(screen.getByTestId('loco-place'));
    expect(edit.getState().isLocoPositioning).toBe(true);
    await act(async () => edit.getState().actions.setPendingLocoPosition({ track_id: 4, path_id: 1, abscissa: 30 }));
    expect(edit.getState().isLocoPositioning).toBe(false);

    await act(async () => fireEvent.click(screen.getByTestId('loco-save')));
    expect(screen.getByTestId('loco-error').textContent).toBe('The track is occupied');
    expect(closed).toBe(0);

    placeFails = false;
    await act(async () => fireEvent.click(screen.getByTestId('loco-save')));
    expect(calls.map(([cmd]) => cmd).filter((cmd) => cmd.endsWith('_locomotive'))).toEqual([
      'create_locomotive',
      'assign_locomotive',
      'update_locomotive',
      'assign_locomotive',
    ]);
    expect(calls.find(([cmd]) => cmd === 'update_locomotive')?.[1].id).toBe(7);
    expect(calls.filter(([cmd]) => cmd === 'assign_locomotive').at(-1)?.[1]).toEqual({ locoId: 7, pos: { track_id: 4, path_id: 1, abscissa: 30 }, forward: true });
    expect(closed).toBe(1);
  });
});

describe('an existing locomotive in Manual mode', () => {
  it('is placed as soon as a place is picked, and the form shows no change afterwards', async () => {
    placeFails = false;
    await showNew(3);
    await act(async () => edit.getState().actions.syncAppModeFromServer('Manual'));
    expect((screen.getByTestId('loco-name') as HTMLInputElement).disabled).toBe(true);
    fireEvent.click(screen.getByTestId('loco-place'));
    await act(async () => edit.getState().actions.setPendingLocoPosition({ track_id: 2, path_id: 1, abscissa: 12 }));
    expect(calls.filter(([cmd]) => cmd === 'assign_locomotive').map(([, args]) => args)).toEqual([
      { locoId: 3, pos: { track_id: 2, path_id: 1, abscissa: 12 }, forward: false },
    ]);
    expect(edit.getState().isSelectionDirty).toBe(false);
    expect(screen.queryByTestId('loco-save')).toBeNull();
  });
});


describe('the place button in Auto mode', () => {
  it('assigns an existing locomotive to a block through the view, facing as the form says, and is off for a new one', async () => {
    await showNew(3);
    await act(async () => edit.getState().actions.syncAppModeFromServer('Auto'));
    const button = screen.getByTestId('loco-place');
    expect(button.textContent).toBe('Assign to block');
    fireEvent.click(button);
    expect(edit.getState().assigningLocoId).toBe(3);
    expect(edit.getState().locoPositioningForward).toBe(false);
    expect(edit.getState().isLocoPositioning).toBe(false);
    expect(button.textContent).toBe('Cancel selection');
    fireEvent.click(button);
    expect(edit.getState().assigningLocoId).toBeNull();
    cleanup();

    await showNew();
    await act(async () => edit.getState().actions.syncAppModeFromServer('Auto'));
    expect((screen.getByTestId('loco-place') as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('numbers out of range in the function and calibration forms', () => {
  const number = (testId: string) => screen.getByTestId(testId) as HTMLInputElement;
  // Typed, then left: the field must keep what was typed for the form to refuse it.
  function typeAndLeave(testId: string, text: string) {
    fireEvent.focus(number(testId));
    fireEvent.change(number(testId), { target: { value: text } });
    fireEvent.blur(number(testId));
  }

  it.each([
    ['above 28', '40'],
    ['below 0', '-1'],
  ])('a function number %s is refused with the range, not saved as another number', async (_, typed) => {
    await showNew();
    fireEvent.click(screen.getByText('Add a function'));
    typeAndLeave('dcc-function-number', typed);
    expect(number('dcc-function-number').value).toBe(typed);
    fireEvent.click(within(screen.getByTestId('dcc-function-form')).getByText('Add'));
    expect(screen.getByTestId('dcc-function-form').textContent).toContain('Index must be between 0 and 28.');
    expect(screen.queryByTestId(`loco-fkey-${typed}`)).toBeNull();
    expect(screen.queryByTestId('loco-fkey-28')).toBeNull();
  });

  it.each([
    ['above the highest step', '40', 'DCC step cannot exceed 28'],
    ['below 0', '-1', 'DCC step cannot be below 0'],
  ])('a DCC step %s is refused with its reason and nothing is added', async (_, typed, message) => {
    await showNew();
    const head = screen.getByText('Calibration').closest('button') as HTMLButtonElement;
    if (head.getAttribute('aria-expanded') !== 'true') fireEvent.click(head);
    typeAndLeave('loco-calibration-step', typed);
    expect(number('loco-calibration-step').value).toBe(typed);
    fireEvent.click(screen.getByTestId('loco-calibration-add'));
    expect(screen.getByText(message)).toBeTruthy();
    expect(screen.getByText('No calibration data available.')).toBeTruthy();
  });
});

describe('numbers out of range in the locomotive form', () => {
  const number = (testId: string) => screen.getByTestId(testId) as HTMLInputElement;
  const save = () => screen.getByTestId('loco-save') as HTMLButtonElement;
  const reason = (testId: string) => number(testId).closest('.vli-field')?.querySelector('.vli-error')?.textContent;
  function type(testId: string, text: string) {
    fireEvent.focus(number(testId));
    fireEvent.change(number(testId), { target: { value: text } });
  }

  it.each([
    ['an address above the highest', 'loco-address', '20000', 'From 1 to 10,239.', '42', { address: 42 }],
    ['an address of 0', 'loco-address', '0', 'From 1 to 10,239.', '3', { address: 3 }],
    ['an emptied address', 'loco-address', '', 'Type a number.', '6', { address: 6 }],
    ['a length below a millimetre', 'loco-length', '0.5', 'At least 1.', '120', { lengthMm: 120 }],
    ['a grade sensitivity above 30 %', 'loco-grade-sensitivity', '45', 'From 0 to 30\u00a0%.', '12.5', { gradeSensitivity: 12.5 }],
  ])('%s stays as typed, says why beside its field and is not saved until it is valid', async (_name, testId, typed, why, valid, saved) => {
    await showNew(3);
    for (const head of document.querySelectorAll('.vli-section__head[aria-expanded="false"]')) fireEvent.click(head);
    type(testId, typed);
    fireEvent.blur(number(testId));
    expect(number(testId).value).toBe(typed);
    expect(reason(testId)).toBe(why);
    expect(save().disabled).toBe(true);

    type(testId, valid);
    fireEvent.blur(number(testId));
    expect(reason(testId)).toBeUndefined();
    await act(async () => fireEvent.click(save()));
    expect(calls.find(([cmd]) => cmd === 'update_locomotive')?.[1]).toMatchObject({ id: 3, ...saved });
  });
});

describe('the texts of a new locomotive', () => {
  it('labels F0 "Headlights", names its colour "Primary color" and offers the icons by what they do', async () => {
    await showNew();
    expect(screen.getByTestId('loco-fkey-0').parentElement?.querySelector('.fn-list__label')?.textContent).toBe('Headlights');
    expect(screen.getByText('Primary color')).toBeTruthy();
    fireEvent.click(screen.getByText('Add a function'));
    const icons = within(screen.getByTestId('dcc-function-form')).getAllByRole('option').map((o) => o.textContent);
    expect(icons).toEqual([
      'Headlights', 'Daylight', 'Night lights', 'Sound', 'Sound start', 'Power', 'Bell', 'Whistle', 'Steam', 'Fan',
      'Cabin lights', 'Horn', 'High horn', 'Low horn', 'Two-tone horn', 'Slow speed', 'Close doors', 'Open doors',
    ]);
  });
});

describe('the length of a loaded locomotive', () => {
  it('is shown to a tenth of a millimetre, as a length carried over from another scale has many decimals', async () => {
    await showNew(3);
    expect((screen.getByTestId('loco-length') as HTMLInputElement).value).toBe('229.9');
  });
});
