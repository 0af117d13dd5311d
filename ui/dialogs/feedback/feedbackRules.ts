// The rules of a problem report: the contact kept between reports, what must be filled in, the
// report sent to the back end and the name proposed for its archive.

export type FeedbackKind = 'bug' | 'suggestion';

export interface Contact {
  name: string;
  email: string;
}

export interface FeedbackForm extends Contact {
  kind: FeedbackKind;
  message: string;
  includeProject: boolean;
  includeLogs: boolean;
  includeScreenshot: boolean;
}

export interface FeedbackInput {
  kind: FeedbackKind;
  name: string;
  email: string;
  message: string;
  include_project: boolean;
  include_logs: boolean;
  screenshot_png: string | null;
  lang: 'fr' | 'en';
}

export const CONTACT_KEY = 'velmora.feedback.contact';

/** Where an exported report is to be mailed; the same address the archive's report.txt names. */

interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export function readContact(store: KeyValueStore | undefined = globalThis.localStorage): Contact {
  try {
    const value: unknown = JSON.parse(store?.getItem(CONTACT_KEY) ?? 'null');
    const record = (value && typeof value === 'object' ? value : {}) as Record<string, unknown>;
    return {
      name: typeof record.name === 'string' ? record.name : '',
      email: typeof record.email === 'string' ? record.email : '',
    };
  } catch {
    return { name: '', email: '' };
  }
}

export function writeContact(contact: Contact, store: KeyValueStore | undefined = globalThis.localStorage): void {
  try {
    store?.setItem(CONTACT_KEY, JSON.stringify({ name: contact.name.trim(), email: contact.email.trim() }));
  } catch {
    // Only the contact proposed next time is lost.
  }
}

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export interface FieldErrors {
  name?: string;
  email?: string;
  message?: string;
}

/** The keys of the texts that say what is missing; empty when the report can go. */
export function formErrors(form: Pick<FeedbackForm, 'name' | 'email' | 'message'>): FieldErrors {
  const errors: FieldErrors = {};
  if (!form.name.trim()) errors.name = 'feedback.name_missing';
  if (!EMAIL.test(form.email.trim())) errors.email = 'feedback.email_invalid';
  if (!form.message.trim()) errors.message = 'feedback.message_missing';
  return errors;
}

export function isValid(errors: FieldErrors): boolean {
  return !errors.name && !errors.email && !errors.message;
}

/** A layout worth attaching holds at least one track or one locomotive. */
export function projectAvailable(tracks: Record<string, unknown> | undefined, locomotives: Record<string, unknown> | undefined): boolean {
  return Object.keys(tracks ?? {}).length > 0 || Object.keys(locomotives ?? {}).length > 0;
}

export function feedbackInput(form: FeedbackForm, hasProject: boolean, screenshot: string | null, language: string): FeedbackInput {
  return {
    kind: form.kind,
    name: form.name.trim(),
    email: form.email.trim(),
    message: form.message.trim(),
    include_project: hasProject && form.includeProject,
    include_logs: form.includeLogs,
    screenshot_png: form.includeScreenshot && screenshot ? screenshot : null,
    lang: language.startsWith('fr') ? 'fr' : 'en',
  };
}

const two = (n: number) => String(n).padStart(2, '0');

/** "Velmora-bug-2026-12-27-20h06.zip", in local time. */
export function exportFileName(kind: FeedbackKind, now: Date): string {
  const date = `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
  return `Velmora-${kind === 'bug' ? 'bug' : 'idea'}-${date}-${two(now.getHours())}h${two(now.getMinutes())}.zip`;
}

export type SubmitOutcome = { done: 'sent' | 'queued' } | { error: string };

/** Only "sent" and "queued" are a success; anything else is a refusal with the site's message. */
export function submitOutcome(answer: unknown): SubmitOutcome {
  const record = (answer && typeof answer === 'object' ? answer : {}) as { status?: unknown; message?: unknown };
  if (record.status === 'sent' || record.status === 'queued') return { done: record.status };
  return { error: typeof record.message === 'string' ? record.message : '' };
}
