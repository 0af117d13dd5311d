// The few fields of a mirrored table that a list shows of other entities (their names, who
// reserves a block), as a table that stays the same object while those fields do: a card that
// names a train does not render again each time a train's speed changes.
import type { ProjectMirror } from './mirror';
import { shareStructure } from './sharing';

type Entry = Record<string, unknown> | undefined;

/** A selector of `fields` of every entry of a table, memoised on the table and shared with its last answer. */
export function fieldsSelector<T>(table: (mirror: ProjectMirror) => Record<string, unknown> | undefined, fields: readonly string[]) {
  let input: Record<string, unknown> | undefined;
  let output: Record<string, T> = {};
  return (mirror: ProjectMirror): Record<string, T> => {
    const source = table(mirror);
    if (source === input) return output;
    input = source;
    const next: Record<string, Record<string, unknown>> = {};
    for (const [key, value] of Object.entries(source ?? {})) {
      const picked: Record<string, unknown> = {};
      for (const field of fields) {
        const held = (value as Entry)?.[field];
        if (held !== undefined) picked[field] = held;
      }
      next[key] = picked;
    }
    output = shareStructure(output, next as Record<string, T>);
    return output;
  };
}
