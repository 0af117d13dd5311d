import { describe, expect, it } from 'vitest';

import { viewKeyAction, type KeyContext, type KeyPress } from './viewKeys';

const context: KeyContext = {
  editMode: true,
  is3D: true,
  hasControls: true,
  terrainBrush: false,
  locoPositioning: false,
  scenerySelected: false,
  sceneryObjectsSelected: false,
  tracksSelected: true,
};

const cases: { press: KeyPress; change?: Partial<KeyContext>; action: unknown }[] = [
  { press: { key: 'ArrowLeft' }, action: { kind: 'pan', right: -0.5, forward: 0 } },
  { press: { key: 'ArrowUp' }, action: { kind: 'pan', right: 0, forward: 0.5 } },
  { press: { key: 'ArrowRight', altKey: true }, action: { kind: 'orbit', turn: 0.05, tilt: 0 } },
  { press: { key: 'ArrowDown', altKey: true }, action: { kind: 'orbit', turn: 0, tilt: -0.05 } },
  { press: { key: 'ArrowRight', altKey: true }, change: { is3D: false }, action: { kind: 'pan', right: 0.5, forward: 0 } },
  { press: { key: 'ArrowLeft' }, change: { hasControls: false }, action: null },
  { press: { key: '=' }, action: { kind: 'zoom', factor: 1 / 0.9 } },
  { press: { key: '_' }, action: { kind: 'zoom', factor: 1 / 1.1 } },
  { press: { key: '+' }, change: { terrainBrush: true }, action: null },
  { press: { key: 'Escape' }, action: { kind: 'cancel' } },
  { press: { key: 'Escape', inTextField: true }, action: { kind: 'cancel' } },
  { press: { key: 'Escape', defaultPrevented: true }, action: null },
  { press: { key: 'Delete', inTextField: true }, action: null },
  { press: { key: 'Delete' }, action: { kind: 'delete-tracks' } },
  { press: { key: 'Backspace' }, action: { kind: 'delete-tracks' } },
  { press: { key: 'Delete' }, change: { tracksSelected: false }, action: null },
  { press: { key: 'Delete' }, change: { editMode: false }, action: null },
  { press: { key: 'Delete' }, change: { sceneryObjectsSelected: true, scenerySelected: true }, action: { kind: 'delete-scenery' } },
  { press: { key: 'd', ctrlKey: true }, change: { sceneryObjectsSelected: true }, action: { kind: 'duplicate-scenery' } },
  { press: { key: 'd', metaKey: true }, action: null },
  { press: { key: 'a', metaKey: true }, action: { kind: 'select-all' } },
  { press: { key: 'A', ctrlKey: true }, change: { editMode: false }, action: null },
  { press: { key: ' ' }, change: { locoPositioning: true, editMode: false }, action: { kind: 'flip-loco' } },
  { press: { key: ' ' }, action: null },
];

describe('viewKeyAction', () => {
  it.each(cases)('$press.key $press with $change', ({ press, change, action }) => {
    expect(viewKeyAction(press, { ...context, ...change })).toEqual(action);
  });
});
