// @vitest-environment jsdom
import { cleanup, fireEvent, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { placeBubble } from './InfoTip';
import { useRefusals } from './fieldRefusal';
import { ControlFrame, Field, InlineRow, Section, Segmented } from './inspector';
import { NumberInput } from './NumberInput';
import { Select } from './Select';
import { renderWithTexts } from './testing';

beforeEach(() => localStorage.clear());
afterEach(() => cleanup());

describe('NumberInput', () => {
  function field(props: Partial<Parameters<typeof NumberInput>[0]> = {}, inField = false) {
    const onChange = vi.fn();
    const onValidityChange = vi.fn();
    const control = <NumberInput value={3} onChange={onChange} onValidityChange={onValidityChange} testId="n" {...props} />;
    const view = renderWithTexts(inField ? <Field testId="holder">{control}</Field> : control);
    return { onChange, onValidityChange, view };
  }
  const input = () => screen.getByTestId('n') as HTMLInputElement;
  const type = (text: string) => fireEvent.change(input(), { target: { value: text } });

  it.each([
    ['above the bounds', { min: 1, max: 20 }, '25', 'From 1 to 20.'],
    ['above a bound alone', { max: 16 }, '40', 'At most 16.'],
    ['a decimal in a whole field', {}, '7.5', 'Type a whole number.'],
    ['an emptied field', {}, '', 'Type a number.'],
  ])('refuses %s: sends nothing, keeps the text on leaving, says why beside the field', async (_name, bounds, text, reason) => {
    const { onChange, onValidityChange, view } = field(bounds, true);
    await view;
    fireEvent.focus(input());
    type(text);
    expect(onChange).not.toHaveBeenCalled();
    expect(onValidityChange).toHaveBeenLastCalledWith(false);
    fireEvent.blur(input());
    expect(input().value).toBe(text);
    expect(input().getAttribute('aria-invalid')).toBe('true');
    expect(screen.getByTestId('holder').querySelector('.vli-error')?.textContent).toBe(reason);
    expect(screen.getByTestId('holder').classList.contains('is-invalid')).toBe(true);
    fireEvent.focus(input());
    type('7');
    expect(onChange).toHaveBeenLastCalledWith(7);
    expect(onValidityChange).toHaveBeenLastCalledWith(true);
    expect(screen.getByTestId('holder').querySelector('.vli-error')).toBeNull();
  });

  it('writes a bound with the unit of its frame, in the language of the interface', async () => {
    await renderWithTexts(
      <Field testId="holder">
        <ControlFrame unit="mm" numeric>
          <NumberInput value={3} float min={1.5} onChange={() => {}} testId="n" />
        </ControlFrame>
      </Field>,
      'fr',
    );
    fireEvent.focus(input());
    type('0');
    expect(screen.getByTestId('holder').querySelector('.vli-error')?.textContent).toBe('Au moins 1,5\u00a0mm.');
  });

  it('holds a form back while one of its inputs refuses its text', async () => {
    function Form() {
      const { refused, Scope } = useRefusals();
      return (
        <Scope>
          <InlineRow label="Value">
            <NumberInput value={3} min={0} onChange={() => {}} testId="n" />
          </InlineRow>
          <button type="button" disabled={refused}>
            Save
          </button>
        </Scope>
      );
    }
    await renderWithTexts(<Form />);
    const save = screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement;
    fireEvent.focus(input());
    type('-2');
    expect(save.disabled).toBe(true);
    expect(document.querySelector('.vli-inline__error')?.textContent).toBe('At least 0.');
    type('2');
    expect(save.disabled).toBe(false);
  });

  it('forgets a refused text when a new value comes while the field is left', async () => {
    const { rerender } = await renderWithTexts(
      <Field testId="holder">
        <NumberInput value={3} min={1} max={9} onChange={() => {}} testId="n" />
      </Field>,
    );
    fireEvent.focus(input());
    type('12');
    fireEvent.blur(input());
    rerender(
      <Field testId="holder">
        <NumberInput value={4} min={1} max={9} onChange={() => {}} testId="n" />
      </Field>,
    );
    expect(input().value).toBe('4');
    expect(screen.getByTestId('holder').querySelector('.vli-error')).toBeNull();
  });

  it('takes decimals when float, and keeps its text while focused', async () => {
    const onChange = vi.fn();
    const { rerender } = await renderWithTexts(<NumberInput value={1} float onChange={onChange} testId="n" />);
    fireEvent.focus(input());
    type('2.50');
    expect(onChange).toHaveBeenLastCalledWith(2.5);
    rerender(<NumberInput value={9} float onChange={onChange} testId="n" />);
    expect(input().value).toBe('2.50');
    fireEvent.blur(input());
    rerender(<NumberInput value={4} float onChange={onChange} testId="n" />);
    expect(input().value).toBe('4');
  });

  it('shows nothing for the empty value', async () => {
    await renderWithTexts(<NumberInput value={0} emptyValue={0} onChange={() => {}} testId="n" />);
    expect(input().value).toBe('');
  });
});

describe('Select', () => {
  function Chooser({ onChange }: { onChange: (v: string) => void }) {
    const [value, setValue] = useState<string | null>(null);
    return (
      <Select
        options={[
          { value: 'a', label: 'Alpha' },
          { value: 'b', label: 'Beta' },
          { value: 'c', label: 'Gamma' },
        ]}
        value={value}
        onChange={(v) => {
          setValue(v);
          onChange(v);
        }}
      />
    );
  }

  it('opens by keyboard, steps round the options without closing, and closes on Escape', async () => {
    const onChange = vi.fn();
    await renderWithTexts(<Chooser onChange={onChange} />);
    const trigger = screen.getByRole('combobox');
    expect(trigger.textContent).toBe('Select...');
    fireEvent.keyDown(trigger, { key: 'ArrowDown' });
    expect(screen.queryByRole('listbox')).toBeNull();
    fireEvent.keyDown(trigger, { key: 'Enter' });
    fireEvent.keyDown(trigger, { key: 'ArrowDown' });
    fireEvent.keyDown(trigger, { key: 'ArrowUp' });
    fireEvent.keyDown(trigger, { key: 'ArrowUp' });
    expect(onChange.mock.calls.map(([v]) => v)).toEqual(['a', 'c', 'b']);
    expect(screen.getByRole('listbox')).toBeDefined();
    expect(screen.getByRole('option', { selected: true }).textContent).toBe('Beta');
    fireEvent.keyDown(trigger, { key: 'Escape' });
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(trigger.textContent).toBe('Beta');
  });

  it('chooses by pointer and closes on a press outside', async () => {
    const onChange = vi.fn();
    await renderWithTexts(<Chooser onChange={onChange} />);
    fireEvent.click(screen.getByRole('combobox'));
    fireEvent.click(screen.getByText('Gamma'));
    expect(onChange).toHaveBeenLastCalledWith('c');
    expect(screen.queryByRole('listbox')).toBeNull();
    fireEvent.click(screen.getByRole('combobox'));
    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole('listbox')).toBeNull();
  });
});

describe('Segmented', () => {
  it('moves the choice and the focus with the arrows, Home and End, wrapping round', async () => {
    function Choice() {
      const [value, setValue] = useState('b');
      return (
        <Segmented
          options={['a', 'b', 'c'].map((v) => ({ value: v, label: v.toUpperCase() }))}
          value={value}
          onChange={setValue}
          ariaLabel="letters"
        />
      );
    }
    await renderWithTexts(<Choice />);
    const radios = screen.getAllByRole('radio');
    expect(radios.map((r) => r.tabIndex)).toEqual([-1, 0, -1]);
    const checked = () => screen.getAllByRole('radio').findIndex((r) => r.getAttribute('aria-checked') === 'true');
    fireEvent.keyDown(radios[1] as HTMLElement, { key: 'ArrowRight' });
    expect(checked()).toBe(2);
    expect(document.activeElement).toBe(radios[2]);
    fireEvent.keyDown(radios[2] as HTMLElement, { key: 'ArrowDown' });
    expect(checked()).toBe(0);
    fireEvent.keyDown(radios[0] as HTMLElement, { key: 'ArrowLeft' });
    expect(checked()).toBe(2);
    fireEvent.keyDown(radios[2] as HTMLElement, { key: 'Home' });
    expect(checked()).toBe(0);
    fireEvent.keyDown(radios[0] as HTMLElement, { key: 'End' });
    expect(checked()).toBe(2);
  });
});

describe('Section', () => {
  it('remembers whether it is open under its key', async () => {
    localStorage.setItem('velmora-test-section-a', 'false');
    await renderWithTexts(
      <>
        <Section title="A" storageKey="velmora-test-section-a">
          body A
        </Section>
        <Section title="B" storageKey="velmora-test-section-b" defaultOpen={false} meta="3">
          body B
        </Section>
      </>,
    );
    expect(screen.queryByText('body A')).toBeNull();
    expect(screen.queryByText('body B')).toBeNull();
    expect(document.querySelector('.vli-section__meta')?.textContent).toBe('3');
    fireEvent.click(screen.getByRole('button', { name: /B/ }));
    expect(screen.getByText('body B')).toBeDefined();
    expect(localStorage.getItem('velmora-test-section-b')).toBe('true');
    expect(screen.getByRole('button', { name: /B/ }).getAttribute('aria-expanded')).toBe('true');
  });

  it('falls back to its default for a value it cannot read', async () => {
    localStorage.setItem('velmora-test-section-c', 'maybe');
    await renderWithTexts(
      <Section title="C" storageKey="velmora-test-section-c">
        body C
      </Section>,
    );
    expect(screen.getByText('body C')).toBeDefined();
  });
});

describe('information tip placement', () => {
  const view = { width: 800, height: 600 };
  it.each([
    ['centred below', { left: 390, top: 100, width: 20, height: 20 }, 60, { left: 280, top: 126 }],
    ['kept inside on the left', { left: 2, top: 100, width: 20, height: 20 }, 60, { left: 8, top: 126 }],
    ['kept inside on the right', { left: 790, top: 100, width: 10, height: 20 }, 60, { left: 552, top: 126 }],
    ['above near the bottom', { left: 390, top: 560, width: 20, height: 20 }, 60, { left: 280, top: 494 }],
    ['below when it fits nowhere else', { left: 390, top: 40, width: 20, height: 20 }, 560, { left: 280, top: 66 }],
  ])('%s', (_name, trigger, height, expected) => {
    expect(placeBubble(trigger, height, view)).toEqual(expected);
  });
});
