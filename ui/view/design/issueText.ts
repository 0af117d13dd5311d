// The wording of a design issue, for the warning sign's title and the status list.
import type { Translate } from '../../state/errors';
import { formatGrade } from '../../state/levelHelpers';
import { formatLength, type LengthUnit } from '../../state/units';
import { edgeName } from '../baseboard/baseboardGeometry';
import type { DesignIssue } from './designChecks';

export function issueText(issue: DesignIssue, t: Translate, unit: LengthUnit, language: string): string {
  const length = (mm: number, decimals?: number) => formatLength(mm, unit, language, decimals);
  const inches = unit === 'in';
  switch (issue.kind) {
    case 'too_steep':
      return t('levels.issue.too_steep', { track: issue.track, grade: formatGrade(issue.grade) });
    case 'step':
      return t('levels.issue.step', { a: issue.a.track, b: issue.b.track, difference: length(issue.difference, inches ? 2 : 1), unit });
    case 'grade_change':
      return t('levels.issue.grade_change', { a: issue.a.track, b: issue.b.track, change: formatGrade(issue.change) });
    case 'clearance':
      return t('levels.issue.clearance', { a: issue.tracks[0], b: issue.tracks[1], clearance: length(issue.clearance), required: length(issue.required), unit });
    case 'tight_curve':
      return t('levels.issue.tight_curve', {
        track: issue.track,
        radius: length(issue.radius, inches ? 1 : 0),
        required: length(issue.required, inches ? 1 : 0),
        unit,
        scale: issue.scale,
      });
    case 'off_baseboard':
      return t('levels.issue.off_baseboard', { track: issue.track, overhang: length(issue.overhang, inches ? 2 : 0), unit });
    case 'edge_margin':
      return t('levels.issue.edge_margin', {
        track: issue.track,
        edge: edgeName(issue.edge, issue.corners),
        distance: length(issue.distance),
        required: length(issue.required),
        unit,
      });
  }
}
