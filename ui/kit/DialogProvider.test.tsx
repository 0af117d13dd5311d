// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import { DialogProvider, useDialog, type DialogApi } from './DialogProvider';
import { Modal } from './Modal';
import { renderWithTexts } from './testing';

afterEach(() => cleanup());

let api: DialogApi;
function Grab() {
  api = useDialog();
  return <button type="button">outside</button>;
}

async function mount() {
  await renderWithTexts(
    <DialogProvider>
      <Grab />
    </DialogProvider>,
  );
}

const dialog = () => screen.queryByTestId('dialog');

describe('DialogProvider', () => {
  it('shows queued questions one after the other', async () => {
    await mount();
    let first: Promise<boolean> | undefined;
    let second: Promise<boolean> | undefined;
    act(() => {
      first = api.confirm({ title: 'First?' });
      second = api.confirm({ title: 'Second?', confirmLabel: 'Go' });
    });
    expect(screen.getByRole('heading').textContent).toBe('First?');
    let secondAnswered = false;
    void second?.then(() => {
      secondAnswered = true;
    });
    await act(async () => fireEvent.click(screen.getByTestId('dialog-cancel')));
    await expect(first).resolves.toBe(false);
    expect(screen.getByRole('heading').textContent).toBe('Second?');
    expect(screen.getByTestId('dialog-confirm').textContent).toBe('Go');
    expect(secondAnswered).toBe(false);
    await act(async () => fireEvent.click(screen.getByTestId('dialog-confirm')));
    await expect(second).resolves.toBe(true);
    expect(dialog()).toBeNull();
  });

  it('labels its buttons and starts the focus where the tone says', async () => {
    await mount();
    act(() => void api.confirm({ title: 'Plain' }));
    expect(screen.getByTestId('dialog-confirm').className).toBe('vli-btn vli-btn--primary');
    expect(screen.getByTestId('dialog-confirm').textContent).toBe('OK');
    expect(screen.getByTestId('dialog-cancel').textContent).toBe('Cancel');
    expect(document.activeElement).toBe(screen.getByTestId('dialog-confirm'));
    await act(async () => fireEvent.click(screen.getByTestId('dialog-confirm')));

    let deleted: Promise<boolean> | undefined;
    act(() => {
      deleted = api.confirmDelete('Delete the block?');
    });
    expect(screen.getByTestId('dialog-confirm').className).toBe('vli-btn vli-btn--danger-fill');
    expect(screen.getByTestId('dialog-confirm').textContent).toBe('Delete');
    expect(screen.getByTestId('dialog').textContent).toContain('You can undo it with Edit › Undo.');
    expect(document.activeElement).toBe(screen.getByTestId('dialog-cancel'));
    await act(async () => fireEvent(screen.getByTestId('dialog'), new Event('cancel', { cancelable: true })));
    await expect(deleted).resolves.toBe(false);

    let alerted: Promise<void> | undefined;
    act(() => {
      alerted = api.alert({ title: 'Done', tone: 'danger' });
    });
    expect(screen.queryByTestId('dialog-cancel')).toBeNull();
    expect(screen.getByTestId('dialog-confirm').className).toBe('vli-btn vli-btn--primary');
    await act(async () => fireEvent.click(screen.getByTestId('dialog-confirm')));
    await expect(alerted).resolves.toBeUndefined();
  });

  it('lets a question go when the engine closes its dialog without a cancel', async () => {
    await mount();
    let asked: Promise<boolean> | undefined;
    act(() => {
      asked = api.confirmDelete('Delete the block?');
    });
    const shown = screen.getByTestId('dialog') as HTMLDialogElement;
    shown.removeAttribute('open');
    await act(async () => fireEvent(shown, new Event('close')));
    await expect(asked).resolves.toBe(false);
    expect(dialog()).toBeNull();
  });

  it('closes on the backdrop only when the press started there too', async () => {
    await mount();
    let answer: Promise<boolean> | undefined;
    act(() => {
      answer = api.confirm({ title: 'Stay?' });
    });
    const element = screen.getByTestId('dialog');
    const content = screen.getByRole('heading');
    fireEvent.pointerDown(content);
    fireEvent.click(element);
    expect(dialog()).not.toBeNull();
    fireEvent.pointerDown(element);
    await act(async () => fireEvent.click(element));
    await expect(answer).resolves.toBe(false);
  });

  it('refuses to work outside its provider', async () => {
    const silence = console.error;
    console.error = () => {};
    try {
      await expect(renderWithTexts(<Grab />)).rejects.toThrow('useDialog must be used within a DialogProvider');
    } finally {
      console.error = silence;
    }
  });
});

describe('Modal', () => {
  it('keeps keys inside and gives the focus back when it goes', async () => {
    let windowKeys = 0;
    const onKey = () => {
      windowKeys += 1;
    };
    window.addEventListener('keydown', onKey);
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    const { rerender } = await renderWithTexts(
      <Modal open onClose={() => {}} title="T" size="md">
        <input data-autofocus />
      </Modal>,
    );
    const input = screen.getByRole('textbox');
    expect(document.activeElement).toBe(input);
    fireEvent.keyDown(input, { key: 'z', ctrlKey: true });
    expect(windowKeys).toBe(0);
    expect(document.querySelector('.vld__header--ruled')).not.toBeNull();
    expect(document.querySelector('.vld__body')).not.toBeNull();
    rerender(<Modal open={false} onClose={() => {}} title="T" />);
    expect(document.activeElement).toBe(opener);
    window.removeEventListener('keydown', onKey);
    opener.remove();
  });

  it('keeps a key from the window behind when the focus has fallen out of the dialog', async () => {
    const pressed: string[] = [];
    const onKey = (event: KeyboardEvent) => {
      pressed.push(event.key);
      event.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    const { rerender } = await renderWithTexts(
      <Modal open onClose={() => {}} title="T" size="md">
        <input data-autofocus />
      </Modal>,
    );
    (document.activeElement as HTMLElement).blur();
    expect(document.activeElement).toBe(document.body);
    const escape = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
    document.body.dispatchEvent(escape);
    // Left for the engine to close the dialog with.
    expect(escape.defaultPrevented).toBe(false);
    expect(pressed).toEqual([]);
    rerender(<Modal open={false} onClose={() => {}} title="T" />);
    fireEvent.keyDown(document.body, { key: 'Delete' });
    expect(pressed).toEqual(['Delete']);
    window.removeEventListener('keydown', onKey);
  });
});
