// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { renderWithTexts } from '../../kit/testing';
import { Sidebar, useSidebarState } from './Sidebar';

beforeEach(() => localStorage.clear());
afterEach(() => cleanup());

function Harness({ appMode = 'Edit', onCreate = () => {} }: { appMode?: string; onCreate?: (tool: string) => void }) {
  const state = useSidebarState();
  return <Sidebar state={state} appMode={appMode} stations="simulated" onCreate={onCreate} renderSection={(id) => `content of ${id}`} />;
}

const sectionIds = () => [...document.querySelectorAll('.sidebar-section')].map((s) => s.getAttribute('data-category'));
const stored = () => JSON.parse(localStorage.getItem('velmora_sidebar_items') ?? 'null');

describe('Sidebar', () => {
  it('hides a section, shows every category again, and keeps the list', async () => {
    await renderWithTexts(<Harness />);
    expect(sectionIds()).toEqual(['locomotives', 'trains', 'switches', 'travelRequests', 'baseboard', 'library', 'scenery']);
    const trains = document.querySelector('[data-category="trains"] .sidebar-section__hide') as HTMLElement;
    fireEvent.click(trains);
    expect(sectionIds()).not.toContain('trains');
    expect(stored().map((i: { id: string }) => i.id)).not.toContain('trains');
    fireEvent.click(screen.getByText('Show all'));
    expect(sectionIds()).toHaveLength(9);
    expect(screen.queryByText('Show all')).toBeNull();
  });

  it('opens and closes a section by its title', async () => {
    await renderWithTexts(<Harness />);
    expect(screen.queryByText('content of scenery')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'SCENERY' }));
    expect(screen.getByText('content of scenery')).toBeDefined();
    expect(stored().find((i: { id: string }) => i.id === 'scenery').isExpanded).toBe(true);
  });

  it('offers "+" only in the mode its tool belongs to', async () => {
    const onCreate = vi.fn();
    await renderWithTexts(<Harness appMode="Edit" onCreate={onCreate} />);
    fireEvent.click(screen.getByRole('button', { name: 'Add LOCOMOTIVES' }));
    expect(onCreate).toHaveBeenCalledWith('locomotive');
    expect(screen.queryByRole('button', { name: /^Add Travel/ })).toBeNull();
  });

  it('folds to a bar of icons that opens a section again', async () => {
    vi.useFakeTimers();
    try {
      await renderWithTexts(<Harness />);
      fireEvent.click(document.querySelector('.sidebar-header button') as HTMLElement);
      expect(localStorage.getItem('velmora_sidebar_collapsed')).toBe('true');
      expect(document.querySelector('.sidebar')?.getAttribute('style')).toContain('width: 60px');
      expect(screen.queryByText('Show all')).toBeNull();
      fireEvent.click(screen.getByRole('button', { name: 'SCENERY' }));
      await act(async () => {
        vi.advanceTimersByTime(400);
      });
      expect(document.querySelector('.sidebar')?.getAttribute('style')).toContain('width: 320px');
      expect(screen.getByText('content of scenery')).toBeDefined();
    } finally {
      vi.useRealTimers();
    }
  });

  it('does not reorder for a drag shorter than 5 px', async () => {
    await renderWithTexts(<Harness />);
    const before = sectionIds();
    const grip = document.querySelector('[data-category="locomotives"] .sidebar-grip') as HTMLElement;
    fireEvent.pointerDown(grip, { clientX: 10, clientY: 10, isPrimary: true, button: 0 });
    fireEvent.pointerMove(document, { clientX: 10, clientY: 14 });
    fireEvent.pointerUp(document, { clientX: 10, clientY: 14 });
    expect(sectionIds()).toEqual(before);
    expect(localStorage.getItem('velmora_sidebar_items')).toBeNull();
  });
});
