// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { renderWithTexts } from '../../kit/testing';
import { withFacts } from './assistantFixture';
import { AssistantBubble, CHEER_DISMISS_MS, OFFER_FOLD_MS } from './AssistantBubble';
import { AssistantPanel } from './AssistantPanel';
import { AssistantPointer } from './AssistantPointer';
import { GESTURES } from './topics';
import type { AssistantApi } from './useAssistant';

function api(change: Partial<AssistantApi> = {}): AssistantApi {
  const noop = () => undefined;
  return {
    facts: withFacts({}),
    open: false,
    topic: null,
    suggested: 'frame',
    toggle: noop,
    close: noop,
    openTopic: vi.fn(),
    showMe: vi.fn(),
    doTask: vi.fn(async () => undefined),
    openLink: vi.fn(async () => undefined),
    tour: null,
    gesture: null,
    nextGesture: vi.fn(),
    stopTour: noop,
    offer: null,
    cheer: null,
    acceptOffer: vi.fn(),
    foldOffer: vi.fn(),
    dismiss: vi.fn(),
    muted: false,
    setMuted: vi.fn(),
    checked: [],
    toggleCheck: vi.fn(),
    reset: vi.fn(),
    ...change,
  } as AssistantApi;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

describe('the bubble', () => {
  const offer = { id: 'frame_fit', text: { key: 'frame_fit' }, action: 'do_it' as const, folded: false };

  it('folds an offer after 14 s, but not while the pointer is over it', async () => {
    const a = api({ offer });
    await renderWithTexts(<AssistantBubble a={a} />);
    const bubble = screen.getByTestId('assistant-bubble');
    expect(bubble.textContent).toContain('I can draw the baseboard around your tracks.');
    fireEvent.pointerEnter(bubble);
    act(() => void vi.advanceTimersByTime(OFFER_FOLD_MS * 2));
    expect(a.foldOffer).not.toHaveBeenCalled();
    fireEvent.pointerLeave(bubble);
    act(() => void vi.advanceTimersByTime(OFFER_FOLD_MS - 1));
    expect(a.foldOffer).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(1));
    expect(a.foldOffer).toHaveBeenCalledTimes(1);
  });

  it('dismisses a cheer after 9 s, a success with its tick, a failure without', async () => {
    const a = api({ cheer: 'frame_fitted' });
    const view = await renderWithTexts(<AssistantBubble a={a} />);
    expect(screen.getByTestId('assistant-bubble').classList.contains('success')).toBe(true);
    act(() => void vi.advanceTimersByTime(CHEER_DISMISS_MS));
    expect(a.dismiss).toHaveBeenCalledTimes(1);
    view.rerender(<AssistantBubble a={api({ cheer: 'task_failed' })} />);
    expect(screen.getByTestId('assistant-bubble').classList.contains('success')).toBe(false);
  });

  it('rises over the suggestion bar that covers it', async () => {
    const bar = document.body.appendChild(document.createElement('div'));
    bar.className = 'track-suggestion-bar';
    vi.spyOn(bar, 'getBoundingClientRect').mockReturnValue(DOMRect.fromRect({ x: 0, y: 700, width: 800, height: 40 }));
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue(DOMRect.fromRect({ x: 10, y: 650, width: 300, height: 100 }));
    await renderWithTexts(<AssistantBubble a={api({ offer })} />);
    act(() => void vi.advanceTimersByTime(50));
    const bubble = screen.getByTestId('assistant-bubble');
    expect(bubble.classList.contains('lifted')).toBe(true);
    expect(bubble.style.getPropertyValue('--assistant-lift')).toBe('58px');
  });
});

describe('the card', () => {
  it('shows the topics with their state and the suggested one', async () => {
    await renderWithTexts(<AssistantPanel a={api()} className="assistant-card" />);
    const card = screen.getByTestId('assistant-card');
    expect(card.dataset.view).toBe('home');
    expect(screen.getAllByRole('button').filter((b) => b.dataset.testid?.startsWith('assistant-topic-'))).toHaveLength(8);
    expect(screen.getByTestId('assistant-topic-frame').textContent).toContain('suggested');
    expect(card.textContent).toContain('0 of 8');
  });

  it('offers the fit task on the current step of the baseboard topic, once tracks are laid', async () => {
    const a = api({ topic: 'frame', facts: withFacts({ tracks: 3, freeEnds: 2 }) });
    await renderWithTexts(<AssistantPanel a={a} className="assistant-card" />);
    expect(screen.getByTestId('assistant-card').dataset.view).toBe('frame');
    fireEvent.click(screen.getByTestId('assistant-task-fit_frame'));
    expect(a.doTask).toHaveBeenCalledWith('fit_frame');
  });

  it('turns the list into checkboxes to reset, and resets the topics ticked in order', async () => {
    const a = api();
    await renderWithTexts(<AssistantPanel a={a} className="assistant-card" />);
    fireEvent.click(screen.getByText('Reset'));
    const boxes = screen.getAllByRole('checkbox').filter((b) => b.getAttribute('role') !== 'switch');
    expect(boxes).toHaveLength(8);
    for (const b of boxes.slice(1, 7)) fireEvent.click(b);
    fireEvent.click(screen.getAllByText('Reset').at(-1)!);
    expect(a.reset).toHaveBeenCalledWith(['frame', 'real']);
  });
});

describe('the pointer', () => {
  const rect = (x: number, y: number, width: number, height: number) => DOMRect.fromRect({ x, y, width, height });

  it('unfolds the collapsed section once, then rings the target', async () => {
    const section = document.body.appendChild(document.createElement('section'));
    section.dataset.assist = 'loco-position';
    const head = section.appendChild(document.createElement('button'));
    head.className = 'vli-section__head';
    head.setAttribute('aria-expanded', 'false');
    const unfold = vi.fn(() => {
      const place = section.appendChild(document.createElement('button'));
      place.dataset.assist = 'loco-place';
      vi.spyOn(place, 'getBoundingClientRect').mockReturnValue(rect(100, 300, 120, 30));
    });
    head.addEventListener('click', unfold);
    const tour = { topic: 'rolling' as const, item: 'place', gestures: ['loco_place'], index: 0, since: withFacts({}), held: 'none' as const };
    await renderWithTexts(<AssistantPointer a={api({ tour, gesture: GESTURES.loco_place! })} />);
    act(() => void vi.advanceTimersByTime(100));
    expect(unfold).toHaveBeenCalledTimes(1);
    const ring = screen.getByTestId('assistant-ring');
    expect([ring.style.left, ring.style.top, ring.style.width, ring.style.height]).toEqual(['96px', '296px', '128px', '38px']);
    expect(screen.getByTestId('assistant-pointer').dataset.side).toBe('right');
    expect(screen.getByTestId('assistant-pointer').textContent).toContain('Select from view');
  });

  it('lies as a line under the layout view when the target is missing, and a click step waits for Next', async () => {
    const view = document.body.appendChild(document.createElement('div'));
    view.className = 'track-view-container';
    vi.spyOn(view, 'getBoundingClientRect').mockReturnValue(rect(300, 40, 600, 500));
    const tour = { topic: 'manual' as const, item: 'stop', gestures: ['emergency_stop'], index: 0, since: withFacts({}), held: 'none' as const };
    const a = api({ tour, gesture: GESTURES.emergency_stop! });
    await renderWithTexts(<AssistantPointer a={a} />);
    act(() => void vi.advanceTimersByTime(100));
    const pointer = screen.getByTestId('assistant-pointer');
    expect(pointer.dataset.side).toBe('line');
    expect(screen.queryByTestId('assistant-ring')).toBeNull();
    expect(pointer.textContent).toContain('Got it');
    fireEvent.click(screen.getByTestId('assistant-next'));
    expect(a.nextGesture).toHaveBeenCalledTimes(1);
  });

  it('advances a click step on a click on its target', async () => {
    const stop = document.body.appendChild(document.createElement('button'));
    stop.dataset.assist = 'emergency-stop';
    const tour = { topic: 'manual' as const, item: 'stop', gestures: ['emergency_stop'], index: 0, since: withFacts({}), held: 'none' as const };
    const a = api({ tour, gesture: GESTURES.emergency_stop! });
    await renderWithTexts(<AssistantPointer a={a} />);
    fireEvent.click(stop);
    expect(a.nextGesture).toHaveBeenCalledTimes(1);
  });
});
