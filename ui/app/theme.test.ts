// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';

import { installInputModality } from './inputModality';
import { applyTheme, initialLight } from './theme';

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
});

describe('theme', () => {
  it.each([
    { stored: {}, attribute: null, light: false },
    { stored: { 'quennet-theme': 'light' }, attribute: null, light: true },
    { stored: { 'quennet-theme': 'light', 'velmora-theme': 'dark' }, attribute: null, light: false },
    { stored: {}, attribute: 'light', light: true },
    { stored: { 'velmora-theme': 'dark' }, attribute: 'light', light: false },
  ])('starts light: $light with $stored and attribute $attribute', ({ stored, attribute, light }) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    if (attribute) document.documentElement.setAttribute('data-theme', attribute);
    expect(initialLight()).toBe(light);
  });

  it('keeps the attribute and the stored choice together', () => {
    localStorage.setItem('quennet-theme', 'light');
    applyTheme(initialLight());
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    expect(localStorage.getItem('velmora-theme')).toBe('light');
    applyTheme(false);
    expect(document.documentElement.hasAttribute('data-theme')).toBe(false);
    expect(localStorage.getItem('velmora-theme')).toBe('dark');
  });
});

describe('input modality', () => {
  it('follows the last key press without modifiers or pointer press', () => {
    installInputModality();
    installInputModality();
    const root = document.documentElement;
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true }));
    expect(root.getAttribute('data-input')).toBe('keyboard');
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }));
    expect(root.getAttribute('data-input')).toBe('pointer');
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'c', ctrlKey: true, bubbles: true }));
    expect(root.getAttribute('data-input')).toBe('pointer');
  });
});
