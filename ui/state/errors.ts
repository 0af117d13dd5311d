// How a command's failure reaches the user: the back end rejects with a plain string (an
// English text, a marker or a translation key) or with a message object {key, params}.

export type MessageParams = Record<string, string>;

export interface I18nMessage {
  key: string;
  params?: MessageParams;
}

/** What a failed command rejects with, exactly as the back end produced it. */
export type Failure = unknown;

/** The translation function of the text engine, as far as failures need it. */
export type Translate = (key: string, options: Record<string, unknown>) => string;

const NESTED_KEY = /^\$t\((.+)\)$/;

export function isI18nMessage(failure: unknown): failure is I18nMessage {
  return typeof failure === 'object' && failure !== null && typeof (failure as I18nMessage).key === 'string';
}

/** A copy of the params in which each whole nested key "$t(key)" is replaced by its text. */
export function resolveMessageParams(params: MessageParams | undefined, t: Translate): MessageParams | undefined {
  if (!params) return params;
  const resolved: MessageParams = {};
  for (const [name, value] of Object.entries(params)) {
    const nested = typeof value === 'string' ? NESTED_KEY.exec(value) : null;
    resolved[name] = nested?.[1] ? t(nested[1], {}) : value;
  }
  return resolved;
}

/** The text shown for a failure, in the current language. */
export function errorText(failure: Failure, t: Translate): string {
  if (isI18nMessage(failure)) return t(failure.key, resolveMessageParams(failure.params, t) ?? {});
  const text = plainText(failure);
  // The text as its own default: a key is shown translated, any other text as it is (and
  // its ":" or "." are never read as separators).
  return t(text, { defaultValue: text });
}

/** A failure as plain text, untranslated. */
export function plainText(failure: Failure): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  if (isI18nMessage(failure)) return failure.key;
  return String(failure);
}
