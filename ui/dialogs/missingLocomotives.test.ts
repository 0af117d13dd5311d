import { describe, expect, it } from 'vitest';

import { nextAnnouncement, NOTHING_ANNOUNCED, type Announcement } from './missingLocomotives';

const A = 1;
const B = 2;
const C = 3;

describe('the announcement of missing locomotives', () => {
  // Each step: the list received, whether the user closes the dialog after it, and whether it is open.
  it.each([
    ['[A, B] opens; after closing, [A] does not reopen; [A, C] does', [[[A, B], true, true], [[A], false, false], [[A, C], false, true]]],
    ['after an empty list, [A] opens again', [[[A], true, true], [[], false, false], [[A], false, true]]],
    ['the same list again keeps the dialog as the user left it', [[[A, B], false, true], [[B, A], false, true]]],
  ] as [string, [number[], boolean, boolean][]][])('%s', (_name, steps) => {
    let state: Announcement = NOTHING_ANNOUNCED;
    for (const [ids, closeAfter, open] of steps) {
      state = nextAnnouncement(state, ids);
      expect(state.open).toBe(open);
      if (closeAfter) state = { ...state, open: false };
    }
  });
});
