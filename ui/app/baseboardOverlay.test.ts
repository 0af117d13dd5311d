// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import { useBaseboardEditStore } from '../view/baseboard/baseboardEditStore';
import { DEFAULT_LABEL_OPTIONS, type LabelOptions } from '../view/TrackCanvas';
import { useBaseboardOverlay } from './baseboardOverlay';

afterEach(() => useBaseboardEditStore.getState().stopEditing());

function overlay(baseboard: boolean) {
  const changes: LabelOptions[] = [];
  let labels = { ...DEFAULT_LABEL_OPTIONS, baseboard };
  const hook = renderHook(() => useBaseboardOverlay(labels, (next) => {
    changes.push(next);
    labels = next;
  }));
  return { changes, hook };
}

describe('the baseboard overlay and its editor', () => {
  it.each([
    ['editing', () => useBaseboardEditStore.getState().setEditing(true)],
    ['drawing', () => useBaseboardEditStore.getState().setDrawing(true)],
  ])('turns the overlay on when %s starts while it is off', (_, start) => {
    const { changes, hook } = overlay(false);
    act(start);
    hook.rerender();
    expect(changes.map((c) => c.baseboard)).toEqual([true]);
  });

  it.each([
    ['editing', () => useBaseboardEditStore.getState().setEditing(true)],
    ['drawing', () => useBaseboardEditStore.getState().setDrawing(true)],
  ])('ends the %s when the overlay is turned off, and leaves it going when another label changes', (_, start) => {
    const { hook } = overlay(true);
    act(start);
    act(() => hook.result.current({ ...DEFAULT_LABEL_OPTIONS, baseboard: true, ports: true }));
    expect(useBaseboardEditStore.getState().editing || useBaseboardEditStore.getState().drawing).toBe(true);
    act(() => hook.result.current({ ...DEFAULT_LABEL_OPTIONS, baseboard: false }));
    expect(useBaseboardEditStore.getState()).toMatchObject({ editing: false, drawing: false });
  });
});
