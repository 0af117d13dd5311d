import { describe, expect, it } from 'vitest';

import type { DesignIssue } from './designChecks';
import { shownSigns } from './warningSigns';

const at = { x: 0, y: 0, z: 0 };
const steep: DesignIssue = { kind: 'too_steep', track: 1, grade: 0.05, at };
const tight: DesignIssue = { kind: 'tight_curve', track: 2, radius: 100, required: 345, scale: 'HO', at };
const clearance: DesignIssue = { kind: 'clearance', tracks: [2, 3], clearance: 50, required: 80, at };

describe('warning signs shown', () => {
  it.each<[string, Set<number> | null, Set<number>, [string, boolean][]]>([
    ['all of them, none dimmed, when nothing is hidden or shaped', null, new Set(), [['too_steep', false], ['tight_curve', false], ['clearance', false]]],
    ['those with a visible track when levels are hidden', new Set([3]), new Set(), [['clearance', false]]],
    ['the shaped track\'s dimmed, its tight curve left out', null, new Set([2]), [['too_steep', false], ['clearance', true]]],
    ['a tight curve of another track stays', null, new Set([1]), [['too_steep', true], ['tight_curve', false], ['clearance', false]]],
  ])('%s', (_, visible, shaping, expected) => {
    expect(shownSigns([steep, tight, clearance], visible, shaping).map((s) => [s.issue.kind, s.dimmed])).toEqual(expected);
  });
});
