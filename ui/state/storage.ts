// The page's preferences in local storage: every read is guarded (a missing, unreadable or
// malformed value gives the default) and a write that fails is ignored.

/** The value under `key`, or under `legacyKey` only while `key` is absent. */
export function readText(key: string, legacyKey?: string): string | null {
  try {
    const value = localStorage.getItem(key);
    if (value !== null || !legacyKey) return value;
    return localStorage.getItem(legacyKey);
  } catch {
    return null;
  }
}

export function writeText(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // A full or refused storage only loses the preference.
  }
}

export function readBool(key: string, fallback: boolean, legacyKey?: string): boolean {
  const text = readText(key, legacyKey);
  if (text === 'true') return true;
  if (text === 'false') return false;
  return fallback;
}

export function writeBool(key: string, value: boolean): void {
  writeText(key, value ? 'true' : 'false');
}

export function readJson<T>(key: string, fallback: T, legacyKey?: string): T {
  const text = readText(key, legacyKey);
  if (text === null) return fallback;
  try {
    return JSON.parse(text) as T;
  } catch {
    return fallback;
  }
}

export function writeJson(key: string, value: unknown): void {
  writeText(key, JSON.stringify(value));
}

export function readInteger(key: string): number | null {
  const text = readText(key);
  if (text === null || !/^[+-]?\d+$/.test(text.trim())) return null;
  return Number(text.trim());
}
