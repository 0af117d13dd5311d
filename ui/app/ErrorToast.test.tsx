// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { createI18n } from '../i18n';
import { ErrorToast } from './ErrorToast';
import { useAppError } from './useAppError';

function Harness({ failures }: { failures: { current?: (action: string, failure: unknown) => void } }) {
  const { error, reportError, clearError } = useAppError();
  failures.current = reportError;
  return <ErrorToast message={error} onClose={clearError} />;
}

function mount(lng: string) {
  const i18n = createI18n();
  void i18n.changeLanguage(lng);
  const failures: { current?: (action: string, failure: unknown) => void } = {};
  render(
    <I18nextProvider i18n={i18n}>
      <Harness failures={failures} />
    </I18nextProvider>,
  );
  return (action: string, failure: unknown) => act(() => failures.current?.(action, failure));
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('error toast', () => {
  it('shows a failed action in words, in the current language', () => {
    const fail = mount('fr');
    expect(screen.queryByRole('alert')).toBeNull();
    fail('resume_travel', 'travel.error.auto_mode_required');
    expect(screen.getByRole('alert').textContent).toBe(
      "ERREUR: Impossible de reprendre le trajet : Le trajet automatique n'est possible qu'en mode Auto×",
    );
    expect(screen.getByRole('button').getAttribute('aria-label')).toBe('Fermer');
  });

  it('gives a second failure its full 8 s', () => {
    const fail = mount('en');
    fail('speed', 'Locomotive not found');
    act(() => vi.advanceTimersByTime(5000));
    fail('speed', 'Locomotive not found');
    act(() => vi.advanceTimersByTime(7999));
    expect(screen.getByRole('alert').textContent).toContain('Could not change the speed: Locomotive not found');
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('closes by its button and shows the next failure of the same action again', () => {
    const fail = mount('en');
    fail('status', { key: 'locomotive.error.loco_not_found', params: {} });
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('alert')).toBeNull();
    fail('status', { key: 'locomotive.error.loco_not_found', params: {} });
    expect(screen.getByRole('alert').textContent).toContain('Could not change the locomotive status: Locomotive not found');
  });

  it('translates a plain text as its own default and a message with its params as given', () => {
    const i18n = createI18n();
    void i18n.changeLanguage('en');
    const onClose = vi.fn();
    const { rerender } = render(
      <I18nextProvider i18n={i18n}>
        <ErrorToast message="Command get_levels not found" onClose={onClose} />
      </I18nextProvider>,
    );
    expect(screen.getByRole('alert').textContent).toBe('ERROR: Command get_levels not found×');
    rerender(
      <I18nextProvider i18n={i18n}>
        <ErrorToast message={{ key: 'block.reserved_for', params: { name: '$t(travel.error.another_train)' } }} onClose={onClose} />
      </I18nextProvider>,
    );
    expect(screen.getByRole('alert').textContent).toBe('ERROR: Reserved for another train×');
    act(() => vi.advanceTimersByTime(8000));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
