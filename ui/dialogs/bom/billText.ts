// The bill of materials as the back end computes it, and the rules that turn it into the table
// on screen, the clipboard text and the CSV file: filtering by category, totals, the stock-rail
// texts and the file name offered.

export type TrackType = 'Fixed' | 'Turnout' | 'Flexible';

export interface Cut {
  track_id: number | string;
  length_mm: number;
  part: number;
  parts: number;
}

export interface StockRail {
  cuts: Cut[];
  offcut_mm: number;
}

export interface TrackRow {
  vendor: string;
  reference: string;
  label: string;
  series?: string | null;
  track_type: TrackType;
  quantity_to_buy: number;
  pieces: number;
  cut_pieces: number;
  total_length_mm: number | null;
  nominal_length_mm: number | null;
  cutting_plan?: StockRail[] | null;
}

export interface LocomotiveRow {
  id: number | string;
  name: string;
  address: number;
  model: string | null;
  length_mm: number;
}

export interface WagonRow {
  model: string | null;
  color: string | null;
  length_mm: number;
  triggers_sensors: boolean;
  trains: string[];
  quantity: number;
}

export interface Bill {
  tracks: TrackRow[];
  locomotives: LocomotiveRow[];
  wagons: WagonRow[];
}

export interface Categories {
  tracks: boolean;
  locomotives: boolean;
  wagons: boolean;
}

export type Translate = (key: string, params?: Record<string, unknown>) => string;

/** What the rules need of the interface language. */
export interface BillTexts {
  t: Translate;
  /** A length for the screen: the language's grouping, no fraction digits. */
  length: (mm: number) => string;
  /** The display name of a built-in model id, or the id itself. */
  modelName: (id: string) => string;
}

/** The back end's reply with every missing list as empty. */
export function billFromReply(reply: unknown): Bill {
  const value = (reply ?? {}) as Partial<Record<keyof Bill, unknown>>;
  const list = <T,>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);
  return { tracks: list(value.tracks), locomotives: list(value.locomotives), wagons: list(value.wagons) };
}

export function filterBill(bill: Bill, categories: Categories): Bill {
  return {
    tracks: categories.tracks ? bill.tracks : [],
    locomotives: categories.locomotives ? bill.locomotives : [],
    wagons: categories.wagons ? bill.wagons : [],
  };
}

export function isEmptyBill(bill: Bill): boolean {
  return bill.tracks.length === 0 && bill.locomotives.length === 0 && bill.wagons.length === 0;
}

export function plan(row: TrackRow): StockRail[] {
  return Array.isArray(row.cutting_plan) ? row.cutting_plan : [];
}

export function hasCuttingPlan(bill: Bill): boolean {
  return bill.tracks.some((row) => plan(row).length > 0);
}

export function billTotals(bill: Bill): { quantity: number; references: number } {
  const sum = (values: number[]) => values.reduce((a, b) => a + (Number.isFinite(b) ? b : 0), 0);
  return {
    references: bill.tracks.length + bill.locomotives.length + bill.wagons.length,
    quantity: sum(bill.tracks.map((r) => r.quantity_to_buy)) + bill.locomotives.length + sum(bill.wagons.map((w) => w.quantity)),
  };
}

/** Tracks grouped by manufacturer, in the order each manufacturer first appears. */
export function groupByVendor(rows: TrackRow[]): { vendor: string; rows: TrackRow[] }[] {
  const groups = new Map<string, TrackRow[]>();
  for (const row of rows) {
    const group = groups.get(row.vendor);
    if (group) group.push(row);
    else groups.set(row.vendor, [row]);
  }
  return [...groups].map(([vendor, list]) => ({ vendor, rows: list }));
}

const TYPE_KEYS: Record<TrackType, string> = { Fixed: 'bom.types.fixed', Turnout: 'bom.types.turnout', Flexible: 'bom.types.flexible' };

export function trackTypeText(type: TrackType, t: Translate): string {
  return t(TYPE_KEYS[type] ?? 'bom.types.fixed');
}

/** Offcuts below half a millimetre are rounding, not material left over. */
export function showsOffcut(offcutMm: number): boolean {
  return offcutMm >= 0.5;
}

export function cutsText(rail: StockRail, texts: BillTexts): string {
  return rail.cuts
    .map((cut) =>
      cut.parts > 1
        ? texts.t('bom.cut_plan.piece_part', { id: cut.track_id, length: texts.length(cut.length_mm), part: cut.part, parts: cut.parts })
        : texts.t('bom.cut_plan.piece', { id: cut.track_id, length: texts.length(cut.length_mm) }),
    )
    .join(' + ');
}

/** The cuts of one stock rail, with its offcut when there is one. */
export function stockRailText(rail: StockRail, texts: BillTexts): string {
  const cuts = cutsText(rail, texts);
  return showsOffcut(rail.offcut_mm) ? `${cuts} · ${texts.t('bom.cut_plan.offcut', { length: texts.length(rail.offcut_mm) })}` : cuts;
}

export function flexDetail(row: TrackRow, texts: BillTexts): string | null {
  if (row.track_type !== 'Flexible' || row.total_length_mm == null) return null;
  return texts.t('bom.flex_detail', {
    count: row.pieces,
    length: texts.length(row.total_length_mm),
    nominal: row.nominal_length_mm == null ? '?' : texts.length(row.nominal_length_mm),
  });
}

export function locomotiveDetail(loco: LocomotiveRow, texts: BillTexts): string {
  const model = loco.model ? texts.modelName(loco.model) : texts.t('bom.generic_model');
  return [texts.t('bom.locomotive.address', { address: loco.address }), model, `${texts.length(loco.length_mm)} mm`].join(' · ');
}

export function wagonName(wagon: WagonRow, texts: BillTexts): string {
  return wagon.model ? texts.modelName(wagon.model) : texts.t('bom.wagon.generic');
}

export function wagonDetail(wagon: WagonRow, texts: BillTexts): string {
  const parts = [`${texts.length(wagon.length_mm)} mm`, texts.t(wagon.triggers_sensors ? 'bom.wagon.detected' : 'bom.wagon.not_detected')];
  if (wagon.trains.length > 0) parts.push(texts.t('bom.wagon.trains', { trains: wagon.trains.join(', '), count: wagon.trains.length }));
  return parts.join(' · ');
}

/** A whole number with no grouping, whatever the language: spreadsheets read it as a number. */
function plainNumber(value: number | null | undefined): string {
  return value == null || !Number.isFinite(value) ? '' : String(Math.round(value));
}

const HEADER_KEYS = ['vendor', 'reference', 'label', 'series', 'type', 'quantity', 'pieces', 'cut_pieces', 'total_length', 'details'];

/** The rows of the export, as cell texts, before quoting. */
export function billRows(bill: Bill, cuttingPlan: boolean, texts: BillTexts): string[][] {
  const { t } = texts;
  const rows: string[][] = [HEADER_KEYS.map((key) => t(`bom.columns.${key}`))];
  for (const row of bill.tracks) {
    rows.push([
      row.vendor,
      row.reference,
      row.label,
      row.series ?? '',
      trackTypeText(row.track_type, t),
      plainNumber(row.quantity_to_buy),
      plainNumber(row.pieces),
      plainNumber(row.cut_pieces),
      plainNumber(row.total_length_mm),
      '',
    ]);
    if (!cuttingPlan) continue;
    plan(row).forEach((rail, index) => {
      rows.push([row.vendor, row.reference, t('bom.cut_plan.rail', { index: index + 1 }), '', '', '', '', '', '', stockRailText(rail, texts)]);
    });
  }
  for (const loco of bill.locomotives) {
    rows.push(['', '', loco.name, '', t('bom.types.locomotive'), '1', '', '', '', locomotiveDetail(loco, texts)]);
  }
  for (const wagon of bill.wagons) {
    rows.push(['', '', wagonName(wagon, texts), '', t('bom.types.wagon'), plainNumber(wagon.quantity), '', '', '', wagonDetail(wagon, texts)]);
  }
  return rows;
}

// A spreadsheet runs a cell that starts with one of these as a formula; the list comes from
// shared projects, so a name like "=HYPERLINK(...)" must stay text.
const FORMULA_START = /^[=+\-@]/;

export function csvCell(value: string, separator: string): string {
  const text = FORMULA_START.test(value) ? `'${value}` : value;
  if (text.includes(separator) || /["\r\n]/.test(text)) return `"${text.replace(/"/g, '""')}"`;
  return text;
}

/** Rows joined by CR LF, with CR LF after the last; cells quoted as spreadsheets expect. */
export function delimitedText(rows: string[][], separator: string): string {
  return rows.map((cells) => cells.map((cell) => csvCell(cell, separator)).join(separator) + '\r\n').join('');
}

export const FILE_SEPARATOR = ';';
export const CLIPBOARD_SEPARATOR = '\t';

export function defaultFileName(projectName: string, suffix: string): string {
  const name = projectName.replace(/[\\/:*?"<>|]/g, '').trim();
  return name ? `${name} - ${suffix}.csv` : `${suffix}.csv`;
}
