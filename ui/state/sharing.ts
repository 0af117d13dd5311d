// Structural sharing of a refetched value with the one the mirror holds: every part equal to
// the part before is that same object, so that what reads the mirror by identity (selectors,
// memoised components, the view's per-track caches) sees only what really changed, and the
// old copies are not kept beside new equal ones.

type Plain = Record<string, unknown>;

function isPlainObject(value: unknown): value is Plain {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value) as unknown;
  return proto === Object.prototype || proto === null;
}

function shareArray(before: unknown[], next: unknown[]): unknown[] {
  let same = before.length === next.length;
  const out = next.map((item, i) => {
    const shared = i < before.length ? shareStructure(before[i], item) : item;
    if (shared !== before[i]) same = false;
    return shared;
  });
  return same ? before : out;
}

function shareObject(before: Plain, next: Plain): Plain {
  const keys = Object.keys(next);
  let same = keys.length === Object.keys(before).length;
  const out: Plain = {};
  for (const key of keys) {
    const had = Object.prototype.hasOwnProperty.call(before, key);
    const shared = had ? shareStructure(before[key], next[key]) : next[key];
    if (!had || shared !== before[key]) same = false;
    out[key] = shared;
  }
  return same ? before : out;
}

/** `next`, with every part deeply equal to the matching part of `before` replaced by it. */
export function shareStructure<T>(before: unknown, next: T): T {
  if (Object.is(before, next)) return before as T;
  if (Array.isArray(before) && Array.isArray(next)) return shareArray(before, next) as T;
  if (isPlainObject(before) && isPlainObject(next)) return shareObject(before, next) as T;
  return next;
}
