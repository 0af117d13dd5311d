import { describe, expect, it } from 'vitest';

import { tracksShown, type ShownEdit, type ShownMirror } from './trackShown';

const edit = (over: Partial<ShownEdit> = {}): ShownEdit => ({
  appMode: 'Edit',
  creationMode: null,
  selection: null,
  hoveredSelection: null,
  selectedTrackIds: [],
  boxPreviewTrackIds: [],
  editingBlockId: null,
  editingSensorId: null,
  ...over,
});

const tracks = [
  { id: 1, turnout: false, ports: [10, 11] },
  { id: 2, turnout: true, ports: [20, 21, 22] },
  { id: 3, turnout: false, ports: [30, 31] },
];

const mirror = (over: Partial<ShownMirror> = {}): ShownMirror => ({
  trackToBlock: { 1: 7, 2: 7 },
  blocks: { 7: { id: 7, name: 'Station', from: { track: 1, port: 10 }, occupied: true } },
  sensors: { 4: { id: 4, state: true } },
  sensorSegments: { 4: [[2, 1, 0, 50]] },
  connections: [[{ track: 1, port: 11 }, { track: 2, port: 20 }], [{ track: 2, port: 20 }, { track: 1, port: 11 }]],
  connectivityIssues: [{ track_id: 3, port_id: 30, suggested_port_id: 31 }],
  speedLimits: { tracks: { 3: 400 }, blocks: { 7: 250 }, diverging: { 2: 300, 1: 999 } },
  snapshotVersion: 5,
  ...over,
});

describe('what each track shows', () => {
  it('hands every track its block, sensors, markers, signs and flags', () => {
    const shown = tracksShown(tracks, mirror(), edit({ selectedTrackIds: [3], selection: { type: 'block', id: 7 } }));
    const [first, turnout, third] = [shown.get(1)!, shown.get(2)!, shown.get(3)!];
    expect(first.block?.id).toBe(7);
    expect(first.blockSelected).toBe(true);
    expect(first.markers).toEqual([{ port: 11, faulty: false }]);
    expect(first.startingBlocks).toEqual([{ id: 7, name: 'Station', port: 10, limit: 250 }]);
    expect(first.divergingLimit).toBeUndefined();
    expect(first.snapshot).toBe(0);
    expect(turnout.sensors).toEqual([{ sensorId: 4, pathId: 1, from: 0, to: 50, active: true, selected: false, hovered: false }]);
    expect(turnout.divergingLimit).toBe(300);
    expect(turnout.snapshot).toBe(5);
    expect(third.block).toBeUndefined();
    expect(third.selected).toBe(true);
    expect(third.trackLimit).toBe(400);
    expect(third.markers).toEqual([
      { port: 30, faulty: true },
      { port: 31, faulty: true },
    ]);
  });

  it('shows connections only while editing, faults always, and hides what is being edited', () => {
    const shown = tracksShown(tracks, mirror(), edit({ appMode: 'Manual', editingBlockId: 7, editingSensorId: 4 }));
    expect(shown.get(1)!.markers).toEqual([]);
    expect(shown.get(1)!.block).toBeUndefined();
    expect(shown.get(1)!.hoverable).toBe(false);
    expect(shown.get(2)!.sensors).toEqual([]);
    expect(shown.get(3)!.markers.map((m) => m.port)).toEqual([30, 31]);
  });

  it('keeps the same object for a track whose part did not change', () => {
    const before = tracksShown(tracks, mirror(), edit());
    const moreIssues = mirror({ connectivityIssues: [{ track_id: 3, port_id: 30 }], sensors: { 4: { id: 4, state: true } } });
    const after = tracksShown(tracks, moreIssues, edit({ hoveredSelection: { type: 'track', id: 1 } }), before);
    expect(after.get(2)).toBe(before.get(2));
    expect(after.get(1)).not.toBe(before.get(1));
    expect(after.get(1)!.hovered).toBe(true);
    expect(after.get(3)!.markers).toEqual([{ port: 30, faulty: true }]);
    const hoveredBlock = tracksShown(tracks, moreIssues, edit({ hoveredSelection: { type: 'block', id: 7 } }), after);
    expect(hoveredBlock.get(3)).toBe(after.get(3));
    expect(hoveredBlock.get(2)!.blockHovered).toBe(true);
  });
});
