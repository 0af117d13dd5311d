// The rules of a locomotive's function list: the next free number and the checks of a save.
import type { LocoFunction } from './locomotiveForm';

export const HIGHEST_FUNCTION = 28;

export function nextFunctionNumber(functions: LocoFunction[]): number {
  return functions.length === 0 ? 0 : Math.max(...functions.map((f) => f.f_num)) + 1;
}

export type FunctionSave = { functions: LocoFunction[] } | { error: 'locomotive.func_num_invalid' | 'locomotive.func_num_exists' };

/** Adds the function, or replaces the one numbered `editing`, and sorts the list by number. */
export function saveFunction(functions: LocoFunction[], draft: LocoFunction, editing: number | null): FunctionSave {
  if (!Number.isInteger(draft.f_num) || draft.f_num < 0 || draft.f_num > HIGHEST_FUNCTION) return { error: 'locomotive.func_num_invalid' };
  if (functions.some((f) => f.f_num === draft.f_num && f.f_num !== editing)) return { error: 'locomotive.func_num_exists' };
  const saved = { ...draft, label: draft.label.trim() };
  const rest = editing === null ? functions : functions.filter((f) => f.f_num !== editing);
  return { functions: [...rest, saved].sort((a, b) => a.f_num - b.f_num) };
}
