// What the structure inspector shows for the selected stretches: one section per kind, bridges
// first, with the choice all their tracks share (none when they differ) and the automatic ones.
import { CHOICES, choiceFor, type StructureChoice, type StructureKind } from '../../view/relief/reliefOptions';

export interface SelectedStretch {
  key: string;
  kind: StructureKind;
  tracks: number[];
  auto: StructureChoice;
}

export type ShownChoice = StructureChoice | 'Auto';

export interface StructureSection {
  kind: StructureKind;
  count: number;
  tracks: number[];
  /** The choice every track has (a missing one counts as automatic), null when they differ. */
  common: ShownChoice | null;
  offered: ShownChoice[];
  autos: StructureChoice[];
}

const KINDS: StructureKind[] = ['bridge', 'tunnel'];

/** The stretches of a selection that name a kind, a list of tracks and an automatic choice. */
export function selectedStretches(items: readonly Record<string, unknown>[]): SelectedStretch[] {
  return items.filter((i): i is Record<string, unknown> & SelectedStretch =>
    (i.kind === 'bridge' || i.kind === 'tunnel') && Array.isArray(i.tracks) && typeof i.auto === 'string' && typeof i.key === 'string',
  );
}

export function structureSections(stretches: readonly SelectedStretch[], stored: Readonly<Record<string, unknown>> | null): StructureSection[] {
  return KINDS.flatMap((kind) => {
    const of = stretches.filter((s) => s.kind === kind);
    if (of.length === 0) return [];
    const tracks = [...new Set(of.flatMap((s) => s.tracks))].sort((a, b) => a - b);
    const choices = new Set(tracks.map((t): ShownChoice => choiceFor(kind, stored?.[String(t)]) ?? 'Auto'));
    return [
      {
        kind,
        count: of.length,
        tracks,
        common: choices.size === 1 ? ([...choices][0] as ShownChoice) : null,
        offered: ['Auto' as const, ...CHOICES[kind]],
        autos: [...new Set(of.map((s) => s.auto))],
      },
    ];
  });
}

/** The arguments of `set_track_structures` for a choice made in a section. */
export function structureArgs(section: StructureSection, choice: ShownChoice) {
  return { tracks: section.tracks, choice: choice === 'Auto' ? null : choice };
}
