import { describe, expect, it } from 'vitest';

import {
  badgePosition,
  boxResult,
  boxSelectionAllowed,
  clickOutcome,
  groundClick,
  oneSceneryKind,
  structurePickIds,
  trackPickingAllowed,
  unionSelection,
  unionStructures,
  type BoxList,
} from './selectionRules';

const idle = { appMode: 'Edit', sceneryTool: null, creationMode: null, selectedTrackDef: null, pathEditingTrackId: null, dragging: false };

describe('when the pointer picks tracks', () => {
  it.each([
    { change: {}, pick: true, box: true },
    { change: { appMode: 'Manual' }, pick: false, box: false },
    { change: { sceneryTool: 'tree' }, pick: false, box: false },
    { change: { creationMode: 'block' }, pick: false, box: true },
    { change: { selectedTrackDef: { id: 3 } }, pick: false, box: false },
    { change: { pathEditingTrackId: 4 }, pick: false, box: true },
    { change: { dragging: true }, pick: false, box: false },
  ])('$change', ({ change, pick, box }) => {
    expect(trackPickingAllowed({ ...idle, ...change })).toBe(pick);
    expect(boxSelectionAllowed({ ...idle, ...change })).toBe(box);
  });
});

describe('clickOutcome', () => {
  const free = { placing: false, flexEditing: false };
  it.each([
    { picked: 5, shift: false, selected: [1, 2], flags: free, outcome: { kind: 'select', ids: [5] } },
    { picked: 5, shift: true, selected: [1, 2], flags: free, outcome: { kind: 'select', ids: [1, 2, 5] } },
    { picked: 2, shift: true, selected: [1, 2], flags: free, outcome: { kind: 'select', ids: [1] } },
    { picked: null, shift: false, selected: [1], flags: free, outcome: { kind: 'clear' } },
    { picked: null, shift: true, selected: [1], flags: free, outcome: { kind: 'none' } },
    { picked: null, shift: false, selected: [1], flags: { placing: true, flexEditing: false }, outcome: { kind: 'none' } },
    { picked: null, shift: false, selected: [1], flags: { placing: false, flexEditing: true }, outcome: { kind: 'none' } },
    { picked: null, shift: false, selected: [], flags: { ...free, pickingEnds: true }, outcome: { kind: 'none' } },
    { picked: 5, shift: false, selected: [], flags: { ...free, pickingEnds: true }, outcome: { kind: 'none' } },
  ])('picked $picked, shift $shift, selected $selected, $flags', ({ picked, shift, selected, flags, outcome }) => {
    expect(clickOutcome(picked, shift, selected, flags)).toEqual(outcome);
  });
});

it('a box adds to the selection without repeating a track', () => {
  expect(unionSelection([4, 1], [2, 4])).toEqual([1, 2, 4]);
});

describe('the count badge stays inside the canvas', () => {
  const canvas = { width: 800, height: 600 };
  it.each([
    { pointer: { x: 100, y: 100 }, at: { x: 114, y: 114 } },
    { pointer: { x: 700, y: 100 }, at: { x: 466, y: 114 } },
    { pointer: { x: 100, y: 580 }, at: { x: 114, y: 530 } },
  ])('$pointer', ({ pointer, at }) => {
    expect(badgePosition(pointer, canvas)).toEqual(at);
  });
});

describe('boxResult', () => {
  const tracks = (...ids: number[]): BoxList => ({ kind: 'track', ids });
  const scenery = (...ids: number[]): BoxList => ({ kind: 'scenery', ids });
  it.each([
    { why: 'tracks boxed, no scenery to fall back on', main: tracks(1, 2), fallback: null, chosen: tracks(1, 2), key: 'track.box_selection_count', count: 2 },
    { why: 'nothing boxed, no scenery', main: tracks(), fallback: null, chosen: tracks(), key: 'track.box_selection_count', count: 0 },
    { why: 'tracks boxed over scenery: the tracks only', main: tracks(3), fallback: scenery(7), chosen: tracks(3), key: 'track.box_selection_count', count: 1 },
    { why: 'no track boxed: the objects', main: tracks(), fallback: scenery(7, 8), chosen: scenery(7, 8), key: 'scenery.box_selection_count', count: 2 },
    { why: 'scenery in hand: the objects first', main: scenery(7), fallback: tracks(3), chosen: scenery(7), key: 'scenery.box_selection_count', count: 1 },
    { why: 'scenery in hand, only tracks boxed', main: scenery(), fallback: tracks(3), chosen: tracks(3), key: 'track.box_selection_count', count: 1 },
    { why: 'neither boxed', main: tracks(), fallback: scenery(), chosen: tracks(), key: 'scenery.box_selection_empty', count: 0 },
  ])('$why', ({ main, fallback, chosen, key, count }) => {
    expect(boxResult(main, fallback)).toEqual({ chosen, badge: { key, count } });
  });
});

// Two structures shown: pick ids -1 and -2.
const bridge = { key: 'bridge:4' };
const tunnel = { key: 'tunnel:7' };
const shown = [bridge, tunnel];

describe('groundClick: a track, then a structure, then an object', () => {
  const free = { placing: false, flexEditing: false };
  const selected = { tracks: [1], objects: [30, 31] };
  it.each([
    { why: 'a track wins over the structure under it', track: 5, scenery: -1, shift: false, outcome: { kind: 'tracks', ids: [5] } },
    { why: 'a structure alone', track: null, scenery: -2, shift: false, outcome: { kind: 'structure', item: tunnel, toggle: false } },
    { why: 'Shift toggles a structure', track: null, scenery: -1, shift: true, outcome: { kind: 'structure', item: bridge, toggle: true } },
    { why: 'an object alone', track: null, scenery: 32, shift: false, outcome: { kind: 'objects', ids: [32] } },
    { why: 'Shift adds an object', track: null, scenery: 32, shift: true, outcome: { kind: 'objects', ids: [30, 31, 32] } },
    { why: 'Shift removes an object', track: null, scenery: 30, shift: true, outcome: { kind: 'objects', ids: [31] } },
    { why: 'a structure no longer shown: as on nothing', track: null, scenery: -3, shift: false, outcome: { kind: 'clear' } },
    { why: 'nothing', track: null, scenery: null, shift: false, outcome: { kind: 'clear' } },
    { why: 'nothing with Shift', track: null, scenery: null, shift: true, outcome: { kind: 'none' } },
  ])('$why', ({ track, scenery, shift, outcome }) => {
    expect(groundClick({ track, scenery }, shift, selected, shown, free)).toEqual(outcome);
  });
});

describe('a box over scenery selects objects or structures, not both', () => {
  it.each([
    { why: 'objects only', ids: [3, 5], inHand: false, chosen: [3, 5] },
    { why: 'structures only', ids: [-2, -1], inHand: false, chosen: [-2, -1] },
    { why: 'both, objects in hand or nothing: the objects', ids: [-1, 3], inHand: false, chosen: [3] },
    { why: 'both, structures in hand: the structures', ids: [-1, 3], inHand: true, chosen: [-1] },
    { why: 'none', ids: [], inHand: true, chosen: [] },
  ])('$why', ({ ids, inHand, chosen }) => {
    expect(oneSceneryKind(ids, inHand)).toEqual(chosen);
  });
});

it('a box adds structures by key to those selected, and skips the selected ones by their pick ids', () => {
  expect(structurePickIds([tunnel, { key: 'bridge:gone' }], shown)).toEqual([-2]);
  expect(unionStructures([tunnel], [-2, -1, -9], shown)).toEqual([tunnel, bridge]);
});
