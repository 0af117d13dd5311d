import { describe, expect, it } from 'vitest';

import { exportFileName, feedbackInput, formErrors, projectAvailable, readContact, submitOutcome, writeContact, type FeedbackForm } from './feedbackRules';

function memory(initial: string | null, failWrites = false) {
  let value = initial;
  return {
    getItem: () => value,
    setItem: (_key: string, next: string) => {
      if (failWrites) throw new Error('quota');
      value = next;
    },
    read: () => value,
  };
}

const form: FeedbackForm = {
  kind: 'bug',
  name: ' Ann ',
  email: ' ann@example.org ',
  message: ' The points stick ',
  includeProject: true,
  includeLogs: false,
  includeScreenshot: true,
};

describe('the remembered contact', () => {
  it.each([
    [null, { name: '', email: '' }],
    ['not json', { name: '', email: '' }],
    ['{"name": 3, "email": "a@b.c"}', { name: '', email: 'a@b.c' }],
    ['[1]', { name: '', email: '' }],
    ['{"name": "Ann", "email": "ann@x.org"}', { name: 'Ann', email: 'ann@x.org' }],
  ])('%j reads as %j', (stored, expected) => {
    expect(readContact(memory(stored))).toEqual(expected);
  });

  it('is written trimmed, and a failing store changes nothing else', () => {
    const store = memory(null);
    writeContact({ name: ' Ann ', email: ' a@b.c ' }, store);
    expect(JSON.parse(store.read() ?? '')).toEqual({ name: 'Ann', email: 'a@b.c' });
    expect(() => writeContact({ name: 'x', email: 'y' }, memory(null, true))).not.toThrow();
  });
});

describe('the form', () => {
  it.each([
    ['ann@example', false],
    ['ann@example.org', true],
    ['ann @example.org', false],
    ['ann@exa mple.org', false],
    ['@example.org', false],
    ['  ann@example.org  ', true],
  ])('the address %j is valid: %s', (email, valid) => {
    expect(formErrors({ name: 'A', email, message: 'm' }).email === undefined).toBe(valid);
  });

  it('asks for a name and a message that are more than blanks', () => {
    expect(formErrors({ name: '  ', email: 'a@b.c', message: '\n' })).toEqual({ name: 'feedback.name_missing', message: 'feedback.message_missing' });
  });
});

describe('the report sent', () => {
  it('is trimmed, and carries the project only when there is one', () => {
    expect(feedbackInput(form, true, 'data:image/png;base64,AA', 'fr-FR')).toEqual({
      kind: 'bug',
      name: 'Ann',
      email: 'ann@example.org',
      message: 'The points stick',
      include_project: true,
      include_logs: false,
      screenshot_png: 'data:image/png;base64,AA',
      lang: 'fr',
    });
    const empty = feedbackInput(form, false, null, 'en-US');
    expect(empty.include_project).toBe(false);
    expect(empty.screenshot_png).toBeNull();
    expect(empty.lang).toBe('en');
    expect(feedbackInput({ ...form, includeScreenshot: false }, true, 'data:x', 'en').screenshot_png).toBeNull();
  });

  it.each([
    [{}, {}, false],
    [{ 1: {} }, {}, true],
    [undefined, { 2: {} }, true],
  ])('tracks %j and locomotives %j make a project: %s', (tracks, locomotives, expected) => {
    expect(projectAvailable(tracks, locomotives)).toBe(expected);
  });

  it.each([
    ['bug', 'Velmora-bug-2026-01-05-09h07.zip'],
    ['suggestion', 'Velmora-idea-2026-01-05-09h07.zip'],
  ] as const)('a %s is saved as %s', (kind, name) => {
    expect(exportFileName(kind, new Date(2026, 0, 5, 9, 7))).toBe(name);
  });

  it.each([
    [{ status: 'sent' }, { done: 'sent' }],
    [{ status: 'queued' }, { done: 'queued' }],
    [{ status: 'rejected', message: 'Too long' }, { error: 'Too long' }],
    [{ status: 'rejected' }, { error: '' }],
    [null, { error: '' }],
  ])('the answer %j is %j', (answer, outcome) => {
    expect(submitOutcome(answer)).toEqual(outcome);
  });
});
