// What the open log panel does with a full list: one live entry appended, the filters applied
// again, and the rows in sight picked for a scroll position.
import { bench, describe } from 'vitest';

import { appendLive, filterEntries, MAX_ENTRIES, mergeHistory, SEVERITIES, visibleWindow, type LogEntry } from './logRules';

const SOURCES = ['System', 'Z21', 'WIO', 'Project', 'Voice'];
const entries: LogEntry[] = Array.from({ length: MAX_ENTRIES }, (_, i) => ({
  id: i + 1,
  timestamp: '12:00:00.000',
  severity: SEVERITIES[i % 4] as LogEntry['severity'],
  key: 'log.z21.online',
  params: { host: '127.0.0.1', port: String(21105 + (i % 7)) },
  source: SOURCES[i % SOURCES.length] as string,
}));
const full = mergeHistory([], entries);
let next = MAX_ENTRIES + 1;

describe('the log panel with 10,000 entries', () => {
  bench('append one live entry', () => {
    appendLive(full, { ...entries[0], id: next++ } as LogEntry);
  });
  bench('filter by severity and source', () => {
    filterEntries(full, { search: '', severities: ['Error', 'Warning'], sources: ['Z21', 'WIO'] });
  });
  bench('filter by a searched text', () => {
    filterEntries(full, { search: '21106', severities: SEVERITIES, sources: null });
  });
  bench('pick the rows in sight', () => {
    visibleWindow(full.length, 123456, 300, 24);
  });
});
