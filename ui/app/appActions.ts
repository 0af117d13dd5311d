// The actions the application hands to the sidebar lists and the main view. Each reports its
// failure in the error toast under its own name.
import type { Failure, Translate } from '../state/errors';
import { sortedLevels, type LevelTable } from '../state/levelHelpers';
import type { Invoke } from '../state/refetch';
import { scaleFactor } from '../state/units';

const MM_PER_INCH = 25.4;

/** One level's height: 100, 60 or 40 mm by scale, or 4, 2.5 and 1.5 in for a project in inches. */
export function levelHeight(scale: unknown, unit: unknown): number {
  const factor = scaleFactor(scale);
  if (unit === 'Inch') return (factor === 160 ? 2.5 : factor === 220 ? 1.5 : 4) * MM_PER_INCH;
  return factor === 160 ? 60 : factor === 220 ? 40 : 100;
}

export interface NewLevel {
  name: string;
  altitude: number;
}

/** The levels "add a level" creates: the ground and level 1 at first, else one above the highest. */
export function levelsToCreate(levels: LevelTable | null | undefined, height: number, t: Translate): NewLevel[] {
  const sorted = sortedLevels(levels);
  if (sorted.length === 0) {
    return [
      { name: t('levels.ground', {}), altitude: 0 },
      { name: t('levels.default_name', { n: 1 }), altitude: height },
    ];
  }
  const highest = Math.max(...sorted.map((level) => level.altitude ?? 0));
  return [{ name: t('levels.default_name', { n: sorted.length }), altitude: highest + height }];
}

export interface AppActionDeps {
  invoke: Invoke;
  t: Translate;
  reportError: (action: string, failure: Failure) => void;
  metadata: () => { scale?: unknown; unit?: unknown } | null;
  levels: () => LevelTable | null | undefined;
  /** Shows the picker, makes the level the working one and selects it. */
  showLevel: (id: number) => void;
}

export function createAppActions(deps: AppActionDeps) {
  const { invoke, reportError } = deps;
  const send = (action: string, cmd: string, args: Record<string, unknown>) =>
    invoke(cmd, args).then(
      () => undefined,
      (failure: unknown) => reportError(action, failure),
    );
  return {
    setLocomotiveStatus: (id: number, status: unknown) => send('status', 'set_locomotive_status', { id, status }),
    setLocomotiveSpeed: (id: number, speed: number) => send('speed', 'set_locomotive_speed', { id, speed: Number(speed) }),
    toggleTurnout: (id: number) => send('turnout_toggle', 'activate_track_next_path', { id }),
    dropTravel: (id: number) => send('drop_travel', 'drop_queued_travel', { id }),
    cancelTravel: (trainId: number) => send('cancel_travel', 'cancel_travel', { trainId }),
    pauseTravel: (trainId: number) => send('pause_travel', 'pause_travel', { trainId }),
    resumeTravel: (trainId: number) => send('resume_travel', 'resume_travel', { trainId }),
    async addLevelAbove() {
      const metadata = deps.metadata();
      const height = levelHeight(metadata?.scale, metadata?.unit);
      let created: number | null = null;
      try {
        for (const level of levelsToCreate(deps.levels(), height, deps.t)) {
          created = await invoke<number>('create_level', { name: level.name, altitude: level.altitude });
        }
      } catch (failure) {
        reportError('create_level', failure);
      }
      // A ground level made before level 1 was refused is still shown.
      if (created !== null) deps.showLevel(created);
    },
  };
}

export type AppActions = ReturnType<typeof createAppActions>;
