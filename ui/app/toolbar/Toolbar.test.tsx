// @vitest-environment jsdom
import { cleanup, fireEvent } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { renderWithTexts } from '../../kit/testing';
import { DEFAULT_LABEL_OPTIONS } from '../../view/TrackCanvas';
import { Toolbar, type ToolbarProps } from './Toolbar';

afterEach(() => cleanup());

function props(): ToolbarProps {
  const nothing = () => {};
  return {
    appMode: 'Edit', onAppMode: nothing, execMode: 'Simulation', onExecMode: nothing, light: true, onToggleTheme: nothing,
    is3D: true, onToggle3D: nothing, labels: DEFAULT_LABEL_OPTIONS, onLabels: nothing, hasBaseboard: false, hasTerrain: false,
    onEmergencyStop: nothing, onFit: nothing, onNewProject: nothing, onOpenProject: nothing, onSaveProject: nothing,
    onProjectSettings: nothing, onBillOfMaterials: vi.fn(), onPrintLayout: vi.fn(), onFeedback: vi.fn(),
  };
}

describe('the toolbar', () => {
  it('ends with the feedback button, after the view group, and opens the documents by their buttons', async () => {
    const given = props();
    const { container } = await renderWithTexts(<Toolbar {...given} />);
    const header = container.querySelector('header.main-header')!;
    const last = header.lastElementChild as HTMLElement;
    expect(last.dataset.testid).toBe('open-feedback');
    expect(last.textContent).toBe('Bug or idea?');
    expect(last.previousElementSibling?.querySelector('[data-testid="toggle-tags-dropdown"]')).not.toBeNull();
    for (const [testId, handler] of [
      ['open-bill-of-materials', given.onBillOfMaterials],
      ['open-print-layout', given.onPrintLayout],
      ['open-feedback', given.onFeedback],
    ] as const) {
      fireEvent.click(header.querySelector(`[data-testid="${testId}"]`)!);
      expect(handler).toHaveBeenCalledTimes(1);
    }
  });
});
