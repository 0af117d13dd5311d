// The bill of materials as a table, the same on screen and on paper.
import type { ReactNode } from 'react';

import {
  billTotals,
  flexDetail,
  groupByVendor,
  locomotiveDetail,
  plan,
  stockRailText,
  trackTypeText,
  wagonDetail,
  wagonName,
  type Bill,
  type BillTexts,
  type TrackRow,
} from './billText';

function Row({ quantity, reference, type, children }: { quantity: ReactNode; reference: ReactNode; type: ReactNode; children: ReactNode }) {
  return (
    <tr>
      <td className="bom-qty">{quantity}</td>
      <td>{reference}</td>
      <td>{children}</td>
      <td className="bom-type">{type}</td>
    </tr>
  );
}

function TrackLine({ row, showPlan, texts }: { row: TrackRow; showPlan: boolean; texts: BillTexts }) {
  const { t } = texts;
  const detail = flexDetail(row, texts);
  const rails = showPlan ? plan(row) : [];
  return (
    <Row quantity={row.quantity_to_buy} reference={row.reference} type={trackTypeText(row.track_type, t)}>
      {row.label}
      {row.series ? ` · ${row.series}` : ''}
      {row.cut_pieces > 0 ? (
        <span className="bom-badge" title={t('bom.cut_badge_tt')}>
          {t('bom.cut_badge', { count: row.cut_pieces })}
        </span>
      ) : null}
      {detail ? <div className="bom-detail">{detail}</div> : null}
      {rails.length > 0 ? (
        <ol className="bom-plan">
          {rails.map((rail, i) => (
            <li key={i}>
              {t('bom.cut_plan.rail', { index: i + 1 })}: {stockRailText(rail, texts)}
            </li>
          ))}
        </ol>
      ) : null}
    </Row>
  );
}

function Heading({ className, children }: { className: string; children: ReactNode }) {
  return (
    <tr className={className}>
      <td colSpan={4}>{children}</td>
    </tr>
  );
}

export function BillTable({ bill, showPlan, texts }: { bill: Bill; showPlan: boolean; texts: BillTexts }) {
  const { t } = texts;
  const totals = billTotals(bill);
  return (
    <table className="bom-table" data-testid="bom-table">
      <thead>
        <tr>
          <th>{t('bom.columns.quantity')}</th>
          <th>{t('bom.columns.reference')}</th>
          <th>{t('bom.columns.label')}</th>
          <th>{t('bom.columns.type')}</th>
        </tr>
      </thead>
      <tbody>
        {bill.tracks.length > 0 ? <Heading className="bom-category">{t('bom.categories.tracks')}</Heading> : null}
        {groupByVendor(bill.tracks).map((group) => [
          <Heading key={`v-${group.vendor}`} className="bom-group">
            {group.vendor}
          </Heading>,
          ...group.rows.map((row, i) => <TrackLine key={`${group.vendor}-${row.reference}-${i}`} row={row} showPlan={showPlan} texts={texts} />),
        ])}
        {bill.locomotives.length > 0 ? <Heading className="bom-category">{t('bom.categories.locomotives')}</Heading> : null}
        {bill.locomotives.map((loco, i) => (
          <Row key={`l-${loco.id}-${i}`} quantity="1" reference="" type={t('bom.types.locomotive')}>
            {loco.name}
            <div className="bom-detail">{locomotiveDetail(loco, texts)}</div>
          </Row>
        ))}
        {bill.wagons.length > 0 ? <Heading className="bom-category">{t('bom.categories.wagons')}</Heading> : null}
        {bill.wagons.map((wagon, i) => (
          <Row key={`w-${i}`} quantity={wagon.quantity} reference="" type={t('bom.types.wagon')}>
            {wagon.color ? <span className="bom-swatch" style={{ background: wagon.color }} /> : null}
            {wagonName(wagon, texts)}
            <div className="bom-detail">{wagonDetail(wagon, texts)}</div>
          </Row>
        ))}
        <tr className="bom-total">
          <td colSpan={4}>{t('bom.total', totals)}</td>
        </tr>
      </tbody>
    </table>
  );
}
