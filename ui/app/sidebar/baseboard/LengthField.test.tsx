// @vitest-environment jsdom
import { cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { Field } from '../../../kit/inspector';
import { renderWithTexts } from '../../../kit/testing';
import { LengthField } from './LengthField';

afterEach(() => cleanup());

describe('a length field of the baseboard', () => {
  it.each([
    ['a negative margin', 'mm', '-5', 'At least 0\u00a0mm.'],
    ['letters', 'mm', 'abc', 'Type a number.'],
    ['a negative margin in inches', 'in', '-0.5', 'At least 0\u00a0in.'],
  ] as const)('keeps %s as typed after leaving, says why and sends nothing', async (_name, unit, typed, reason) => {
    const onInput = vi.fn();
    const onLeave = vi.fn();
    await renderWithTexts(
      <Field testId="holder">
        <LengthField label="Margin" value={20} unit={unit} min={0} onInput={onInput} onLeave={onLeave} testId="margin" />
      </Field>,
    );
    const input = screen.getByTestId('margin') as HTMLInputElement;
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: typed } });
    fireEvent.blur(input);
    expect(input.value).toBe(typed);
    expect(screen.getByTestId('holder').querySelector('.vli-error')?.textContent).toBe(reason);
    expect(onInput).not.toHaveBeenCalled();
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: '12,5' } });
    expect(onInput).toHaveBeenLastCalledWith(unit === 'in' ? 12.5 * 25.4 : 12.5);
    expect(screen.getByTestId('holder').querySelector('.vli-error')).toBeNull();
  });
});
