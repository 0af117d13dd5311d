// How far the open of a project has come, for the view to show: the back end reads the file,
// the page fetches the layout, the view draws it. Each step hands over to the next; a failure
// or the view's first drawing of the new layout ends it.
import { create } from 'zustand';

export type LoadPhase = 'reading' | 'fetching' | 'drawing';

export const LOAD_PHASES: readonly LoadPhase[] = ['reading', 'fetching', 'drawing'];

export const useLoadProgress = create<{ phase: LoadPhase | null }>()(() => ({ phase: null }));

/** A load starts: the back end reads the file. */
export function loadStarted(): void {
  useLoadProgress.setState({ phase: 'reading' });
}

/** A later step of a load under way; nothing when no load is. */
export function loadReached(phase: LoadPhase): void {
  const now = useLoadProgress.getState().phase;
  if (now !== null && LOAD_PHASES.indexOf(phase) > LOAD_PHASES.indexOf(now)) useLoadProgress.setState({ phase });
}

/** The load is over (drawn or failed). */
export function loadEnded(): void {
  if (useLoadProgress.getState().phase !== null) useLoadProgress.setState({ phase: null });
}

/** The share of a load done when `phase` begins, for a bar. */
export function loadShare(phase: LoadPhase): number {
  return LOAD_PHASES.indexOf(phase) / LOAD_PHASES.length;
}
