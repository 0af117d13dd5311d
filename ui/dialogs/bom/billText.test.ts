import { describe, expect, it } from 'vitest';

import {
  billFromReply,
  billRows,
  billTotals,
  csvCell,
  defaultFileName,
  delimitedText,
  filterBill,
  flexDetail,
  hasCuttingPlan,
  stockRailText,
  type Bill,
  type BillTexts,
  type TrackRow,
} from './billText';

// Keys come back with their parameters so that the tests see which text was chosen.
const texts: BillTexts = {
  t: (key, params) => (params ? `${key}${JSON.stringify(params)}` : key),
  length: (mm) => new Intl.NumberFormat('en', { maximumFractionDigits: 0 }).format(mm),
  modelName: (id) => (id === 'bb67000' ? 'BB67000' : id),
};

function track(over: Partial<TrackRow> = {}): TrackRow {
  return {
    vendor: 'Acme',
    reference: 'R1',
    label: 'Straight',
    series: null,
    track_type: 'Fixed',
    quantity_to_buy: 3,
    pieces: 3,
    cut_pieces: 0,
    total_length_mm: null,
    nominal_length_mm: null,
    ...over,
  };
}

const flex = track({
  reference: 'F9',
  label: 'Flex',
  track_type: 'Flexible',
  quantity_to_buy: 2,
  pieces: 3,
  total_length_mm: 1234.6,
  nominal_length_mm: 914,
  cutting_plan: [{ cuts: [{ track_id: 4, length_mm: 600, part: 1, parts: 2 }], offcut_mm: 314 }],
});

describe('csv cells', () => {
  it.each([
    ['plain', ';', 'plain'],
    ['a, b', ';', 'a, b'],
    ['a; b', ';', '"a; b"'],
    ['say "hi"', ';', '"say ""hi"""'],
    ['two\nlines', ';', '"two\nlines"'],
    ['carriage\rreturn', ';', '"carriage\rreturn"'],
    ['a\tb', '\t', '"a\tb"'],
    ['a\tb', ';', 'a\tb'],
    ['=SUM(A1)', ';', "'=SUM(A1)"],
    ['+33 1', ';', "'+33 1"],
    ['-5', ';', "'-5"],
    ['@cmd', ';', "'@cmd"],
    ['=a;b', ';', `"'=a;b"`],
    ['a=b', ';', 'a=b'],
    ['', ';', ''],
  ])('%j with %j gives %j', (value, separator, expected) => {
    expect(csvCell(value, separator)).toBe(expected);
  });

  it('ends every row, the last included, with CR LF', () => {
    expect(delimitedText([['a', 'b'], ['c', 'd']], ';')).toBe('a;b\r\nc;d\r\n');
  });
});

describe('the exported rows', () => {
  const bill: Bill = {
    tracks: [track({ total_length_mm: 12345.4, series: 'S' }), flex],
    locomotives: [{ id: 1, name: 'Loco', address: 3, model: 'bb67000', length_mm: 1200 }],
    wagons: [{ model: null, color: '#f00', length_mm: 100, triggers_sensors: false, trains: ['T1', 'T2'], quantity: 4 }],
  };

  it('writes numbers rounded and without grouping', () => {
    const rows = billRows(bill, false, texts);
    expect(rows[1]).toEqual(['Acme', 'R1', 'Straight', 'S', 'bom.types.fixed', '3', '3', '0', '12345', '']);
    expect(rows[2][8]).toBe('1235');
  });

  it('adds one row per stock rail after its track only with the plan on', () => {
    expect(billRows(bill, false, texts)).toHaveLength(5);
    const rows = billRows(bill, true, texts);
    expect(rows).toHaveLength(6);
    expect(rows[3]).toEqual(['Acme', 'F9', 'bom.cut_plan.rail{"index":1}', '', '', '', '', '', '', expect.stringContaining('offcut')]);
  });

  it('describes locomotives and wagons as on screen', () => {
    const rows = billRows(bill, false, texts);
    expect(rows[3]).toEqual(['', '', 'Loco', '', 'bom.types.locomotive', '1', '', '', '', 'bom.locomotive.address{"address":3} · BB67000 · 1,200 mm']);
    expect(rows[4].slice(2, 6)).toEqual(['bom.wagon.generic', '', 'bom.types.wagon', '4']);
    expect(rows[4][9]).toBe('100 mm · bom.wagon.not_detected · bom.wagon.trains{"trains":"T1, T2","count":2}');
  });

  it('counts quantities and references', () => {
    expect(billTotals(bill)).toEqual({ quantity: 3 + 2 + 1 + 4, references: 4 });
  });
});

describe('the cutting plan', () => {
  it.each([
    [0.4, false],
    [0.5, true],
  ])('an offcut of %d mm is shown: %s', (offcut, shown) => {
    const text = stockRailText({ cuts: [{ track_id: 7, length_mm: 200, part: 1, parts: 1 }], offcut_mm: offcut }, texts);
    expect(text.includes('bom.cut_plan.offcut')).toBe(shown);
  });

  it('turning the tracks off leaves no plan to offer', () => {
    const bill = billFromReply({ tracks: [flex], wagons: null });
    expect(hasCuttingPlan(bill)).toBe(true);
    const filtered = filterBill(bill, { tracks: false, locomotives: true, wagons: true });
    expect(hasCuttingPlan(filtered)).toBe(false);
    expect(billRows(filtered, true, texts)).toHaveLength(1);
  });

  it('a null plan counts as none', () => {
    expect(hasCuttingPlan(billFromReply({ tracks: [track({ cutting_plan: null })] }))).toBe(false);
  });

  it('shows "?" for a flexible track without a nominal length', () => {
    expect(flexDetail({ ...flex, nominal_length_mm: null }, texts)).toContain('"nominal":"?"');
  });
});

describe('the file name offered', () => {
  it.each([
    ['/:', 'bill of materials.csv'],
    ['A/B', 'AB - bill of materials.csv'],
    ['  My layout  ', 'My layout - bill of materials.csv'],
    ['', 'bill of materials.csv'],
  ])('%j gives %j', (name, expected) => {
    expect(defaultFileName(name, 'bill of materials')).toBe(expected);
  });
});
