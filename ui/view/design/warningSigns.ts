// Which warning signs the view shows and how: only those of a visible track when levels are
// hidden; those of the flexible track being shaped dimmed, so that they neither hide the track
// nor catch the pointer, and its tight-curve sign not at all while the user is still bending it.
import { issueTracks, type DesignIssue } from './designChecks';

export interface ShownSign {
  issue: DesignIssue;
  dimmed: boolean;
}

export function shownSigns(issues: readonly DesignIssue[], visibleTrackIds: ReadonlySet<number> | null, shaping: ReadonlySet<number>): ShownSign[] {
  const shown: ShownSign[] = [];
  for (const issue of issues) {
    const tracks = issueTracks(issue);
    if (visibleTrackIds && !tracks.some((id) => visibleTrackIds.has(id))) continue;
    if (issue.kind === 'tight_curve' && shaping.has(issue.track)) continue;
    shown.push({ issue, dimmed: tracks.some((id) => shaping.has(id)) });
  }
  return shown;
}

/** The flexible tracks being shaped (next to the piece laid) or having their path edited. */
export function shapingTracks(shapingTrackId: number | null, pathEditingTrackId: number | null): Set<number> {
  const ids = new Set<number>();
  if (shapingTrackId !== null) ids.add(shapingTrackId);
  if (pathEditingTrackId !== null) ids.add(pathEditingTrackId);
  return ids;
}
