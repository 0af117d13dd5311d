// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';

import { shortcutFor } from './shortcuts';

const press = (key: string, mods: KeyboardEventInit = {}, target?: HTMLElement) => {
  const event = new KeyboardEvent('keydown', { key, ctrlKey: true, ...mods });
  if (target) Object.defineProperty(event, 'target', { value: target });
  return shortcutFor(event);
};

describe('window shortcuts', () => {
  it.each([
    ['b', {}, 'toggle-sidebar'],
    ['z', {}, 'undo'],
    ['Z', { shiftKey: true }, 'redo'],
    ['s', {}, 'save'],
    ['S', { shiftKey: true }, 'save-as'],
    ['o', {}, 'open'],
    ['n', {}, 'new'],
    ['z', { ctrlKey: false, metaKey: true }, 'undo'],
    ['z', { altKey: true }, null],
    ['z', { ctrlKey: false }, null],
    ['B', { shiftKey: true }, null],
    ['q', {}, null],
  ] as const)('%s %j is %s', (key, mods, expected) => {
    expect(press(key, mods)).toBe(expected);
  });

  it.each(['input', 'textarea'])('are left to a focused %s', (tag) => {
    const field = document.createElement(tag);
    document.body.append(field);
    field.focus();
    expect(press('z', {}, field)).toBeNull();
    field.remove();
  });

  it('are left to an editable element', () => {
    const editable = document.createElement('div');
    editable.contentEditable = 'true';
    Object.defineProperty(editable, 'isContentEditable', { value: true });
    expect(press('s', {}, editable)).toBeNull();
  });
});
