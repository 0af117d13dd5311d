// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { DEFAULT_LABEL_OPTIONS } from '../view/TrackCanvas';
import { loadConsoleHeight, loadConsoleVisible, loadLabelOptions } from './viewPreferences';

beforeEach(() => localStorage.clear());

describe('the stored view preferences', () => {
  it.each([
    ['nothing stored: the defaults', {}, DEFAULT_LABEL_OPTIONS],
    ['stored switches over the defaults', { 'velmora-label-options': '{"ports": true, "baseboard": false}' }, { ...DEFAULT_LABEL_OPTIONS, ports: true, baseboard: false }],
    ['the legacy key while the current one is absent', { 'quennet-label-options': '{"trackId": true}' }, { ...DEFAULT_LABEL_OPTIONS, trackId: true }],
    ['what is no switch is left out', { 'velmora-label-options': '{"ports": "yes", "colour": true}' }, DEFAULT_LABEL_OPTIONS],
    ['unreadable JSON: the defaults', { 'velmora-label-options': '{ports' }, DEFAULT_LABEL_OPTIONS],
  ])('label switches: %s', (_name, stored, expected) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    expect(loadLabelOptions()).toEqual(expected);
    vi.restoreAllMocks();
  });

  it.each([
    [{}, true, 180],
    [{ 'velmora-console-visible': 'false', 'velmora-console-height': '240' }, false, 240],
    [{ 'quennet-console-visible': 'false', 'quennet-console-height': '300' }, false, 300],
    [{ 'velmora-console-height': 'tall' }, true, 180],
    [{ 'velmora-console-height': '-20' }, true, 180],
  ])('the log panel from %j: shown %s, %i px', (stored, visible, height) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    expect(loadConsoleVisible()).toBe(visible);
    expect(loadConsoleHeight()).toBe(height);
  });
});
