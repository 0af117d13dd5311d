// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';

import {
  appendLive,
  columnWidth,
  distinctSources,
  filterEntries,
  loadLogPreferences,
  MAX_ENTRIES,
  mergeHistory,
  panelHeight,
  rangeSelection,
  severityTagClick,
  sourceTagClick,
  toggleSeverity,
  toggleSource,
  visibleWindow,
  type LogEntry,
  type Severity,
} from './logRules';

const entry = (id: number, severity: Severity = 'Info', source = 'System', extra: Partial<LogEntry> = {}): LogEntry => ({
  id,
  timestamp: `12:00:0${id % 10}`,
  severity,
  key: 'log.system.started',
  source,
  ...extra,
});
const ids = (list: readonly LogEntry[]) => list.map((e) => e.id);

describe('the list of entries', () => {
  it('does not duplicate an entry received live before the history, and keeps id order', () => {
    let list = appendLive([], entry(5));
    list = appendLive(list, entry(5));
    expect(ids(mergeHistory(list, [entry(3), entry(5), entry(4)]))).toEqual([3, 4, 5]);
  });

  it('keeps only the newest entries beyond the cap', () => {
    const history = Array.from({ length: 12 }, (_, i) => entry(i + 1));
    expect(ids(mergeHistory([], history, 10))).toEqual([3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
    const full = mergeHistory([], history, 10);
    expect(ids(appendLive(full, entry(13), 10))).toEqual([4, 5, 6, 7, 8, 9, 10, 11, 12, 13]);
  });

  it('holds at most MAX_ENTRIES by default', () => {
    let list: readonly LogEntry[] = mergeHistory([], Array.from({ length: MAX_ENTRIES }, (_, i) => entry(i)));
    list = appendLive(list, entry(MAX_ENTRIES));
    expect(list).toHaveLength(MAX_ENTRIES);
    expect(list[0]?.id).toBe(1);
  });
});

describe('the filters', () => {
  const entries = [
    entry(1, 'Info', 'System', { params: { path: '/home/Layout.vlm' } }),
    entry(2, 'Warning', 'Z21', { message: 'Raw Frame' }),
    entry(3, 'Error', 'WIO'),
    entry(4, 'Debug', 'Voice'),
  ];
  const all: Severity[] = ['Info', 'Warning', 'Error', 'Debug'];

  it.each([
    ['everything', { search: '', severities: all, sources: null }, [1, 2, 3, 4]],
    ['the search in a parameter, ignoring case', { search: 'layout.VLM', severities: all, sources: null }, [1]],
    ['the search in the raw message', { search: 'raw f', severities: all, sources: null }, [2]],
    ['the search in the source', { search: 'wi', severities: all, sources: null }, [3]],
    ['the search does not read the translated text', { search: 'Application started', severities: all, sources: null }, []],
    ['no severity shows nothing', { search: '', severities: [], sources: null }, []],
    ['some severities', { search: '', severities: ['Error', 'Debug'] as Severity[], sources: null }, [3, 4]],
    ['some sources', { search: '', severities: all, sources: ['Z21', 'Voice'] }, [2, 4]],
    ['an empty source list shows nothing', { search: '', severities: all, sources: [] }, []],
  ])('%s', (_name, filter, expected) => {
    expect(ids(filterEntries(entries, filter))).toEqual(expected);
  });

  it.each([
    ['a severity button removes a selected one', () => toggleSeverity(all, 'Warning'), ['Info', 'Error', 'Debug']],
    ['and adds it back in the canonical order', () => toggleSeverity(['Debug', 'Info'], 'Warning'), ['Info', 'Warning', 'Debug']],
    ['a click on a severity tag shows that one only', () => severityTagClick('Error', false), ['Error']],
    ['Shift-click on a severity tag restores all', () => severityTagClick('Error', true), all],
    ['a click on a source shows that one only', () => sourceTagClick('Z21', false), ['Z21']],
    ['Shift-click on a source shows all sources', () => sourceTagClick('Z21', true), null],
    ['the source menu from "all" keeps every other source', () => toggleSource(null, 'WIO', ['System', 'WIO', 'Z21']), ['System', 'Z21']],
    ['the source menu adds a source', () => toggleSource(['System'], 'WIO', ['System', 'WIO']), ['System', 'WIO']],
    ['the source menu removes a source', () => toggleSource(['System', 'WIO'], 'System', ['System', 'WIO']), ['WIO']],
  ])('%s', (_name, run, expected) => {
    expect(run()).toEqual(expected);
  });

  it('lists the sources once, in code-unit order', () => {
    expect(distinctSources([...entries, entry(9, 'Info', 'Z21'), entry(10, 'Info', 'feedback')])).toEqual(['System', 'Voice', 'WIO', 'Z21', 'feedback']);
  });
});

describe('selection, columns, height and the drawn rows', () => {
  const shown = [entry(10), entry(11), entry(12), entry(13)];
  it.each([
    ['forwards', 1, 3, [11, 12, 13]],
    ['backwards', 3, 0, [10, 11, 12, 13]],
    ['one row', 2, 2, [12]],
  ])('a Shift-click selects the range %s', (_name, anchor, index, expected) => {
    expect(rangeSelection(shown, anchor, index)).toEqual(expected);
  });

  it.each([
    [100, 30, 130],
    [100, -49, 51],
    [100, -80, 50],
  ])('a column of %i dragged by %i is %i wide', (start, dx, expected) => {
    expect(columnWidth(start, dx)).toBe(expected);
  });

  it.each([
    ['inside the band', 1000, 700, 268],
    ['60 px or below is refused', 1000, 908, null],
    ['just above 60 px', 1000, 907, 61],
    ['70 % of the window or above is refused', 1000, 268, null],
    ['just below 70 %', 1000, 269, 699],
  ])('the panel height %s', (_name, inner, y, expected) => {
    expect(panelHeight(inner, y)).toBe(expected);
  });

  it.each([
    ['at the top', 10000, 0, 220, 22, { first: 0, last: 20 }],
    ['in the middle', 10000, 22000, 220, 22, { first: 990, last: 1020 }],
    ['at the end', 10000, 219780, 220, 22, { first: 9980, last: 10000 }],
    ['a short list', 3, 0, 220, 22, { first: 0, last: 3 }],
  ])('the rows drawn %s', (_name, count, top, height, row, expected) => {
    expect(visibleWindow(count, top, height, row)).toEqual(expected);
  });
});

describe('the stored preferences', () => {
  beforeEach(() => localStorage.clear());

  it('falls back to the defaults for what cannot be read, and reads the legacy keys', () => {
    localStorage.setItem('velmora-log-severities', '{not json');
    localStorage.setItem('quennet-log-sources', '["Z21"]');
    localStorage.setItem('velmora-log-col-widths', '{"time": 20, "source": "wide"}');
    localStorage.setItem('quennet-log-autoscroll', 'false');
    expect(loadLogPreferences()).toEqual({
      severities: ['Info', 'Warning', 'Error', 'Debug'],
      sources: ['Z21'],
      autoscroll: false,
      widths: { time: 50, severity: 100, source: 150 },
    });
  });
});
