// @vitest-environment jsdom
import { act, cleanup, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { createBridge, useBridge } from '../../state/bridge';
import { renderInEditor } from '../../state/edit/renderInEditor';
import { useSuggestionStore } from '../../state/suggestions';
import { InteractionHint } from './InteractionHint';

beforeEach(() => useBridge(createBridge({ post: async () => ({ ok: true, value: null }) })));
afterEach(() => {
  cleanup();
  useSuggestionStore.setState({ shapingTrackId: null, candidates: [] });
});

describe('the hint badge while a flexible track is shaped', () => {
  it.each([
    ['Mm', 'Type a radius in mm, then Enter'],
    ['Inch', 'Type a radius in in, then Enter'],
  ])('names the unit of the project (%s) in the radius tip', async (unit, tip) => {
    const edit = await renderInEditor(<InteractionHint />);
    await act(async () => {
      edit.getState().actions.setProjectMetadata({ name: 'Loft', scale: 'HO', unit, speed_unit: 'Percent' });
      await edit.getState().actions.setSelectedTrackDef({ id: 1 });
      useSuggestionStore.setState({ shapingTrackId: 4, candidates: [{} as never] });
    });
    expect(screen.getByTestId('interaction-hint').textContent).toContain(tip);
    expect(screen.getByTestId('interaction-hint').textContent).not.toContain('{{');
  });
});
