// The bill of materials of the open layout: filtered by category, copied as tab-separated text,
// saved as a CSV file and printed.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { ClipboardListIcon } from '../../kit/icons';
import { Modal } from '../../kit/Modal';
import { dialog, invoke } from '../../state/bridge';
import { errorText, type Translate as ErrorTranslate } from '../../state/errors';
import { formatLocale } from '../formatLocale';
import { PrintPortal } from '../printRoot';
import {
  billFromReply,
  billRows,
  CLIPBOARD_SEPARATOR,
  defaultFileName,
  delimitedText,
  FILE_SEPARATOR,
  filterBill,
  hasCuttingPlan,
  isEmptyBill,
  type Bill,
  type BillTexts,
  type Categories,
} from './billText';
import { BillTable } from './BillTable';

type Status = { kind: 'info' | 'error'; message: string } | null;

const ALL: Categories = { tracks: true, locomotives: true, wagons: true };

function useBillTexts(): BillTexts {
  const { t, i18n } = useTranslation();
  return useMemo(() => {
    const format = new Intl.NumberFormat(formatLocale(i18n.language), { maximumFractionDigits: 0 });
    // The built-in models are known by their own names.
    return { t: t as unknown as BillTexts['t'], length: (mm: number) => format.format(mm), modelName: (id: string) => id };
  }, [t, i18n.language]);
}

export function BomDialog({ onClose }: { onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const texts = useBillTexts();
  const [bill, setBill] = useState<Bill | null>(null);
  const [categories, setCategories] = useState<Categories>(ALL);
  const [cuttingPlanOn, setCuttingPlanOn] = useState(false);
  const [projectName, setProjectName] = useState('');
  const [status, setStatus] = useState<Status>(null);
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);
  const printButton = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    mounted.current = true;
    invoke('get_bill_of_materials').then(
      (reply) => mounted.current && setBill(billFromReply(reply)),
      (failure: unknown) => {
        console.error('Failed to compute the bill of materials:', failure);
        if (!mounted.current) return;
        setBill(billFromReply(null));
        setStatus({ kind: 'error', message: t('bom.load_error', { error: errorText(failure, t as unknown as ErrorTranslate) }) });
      },
    );
    invoke<{ name?: unknown }>('get_project_metadata').then(
      (meta) => mounted.current && typeof meta?.name === 'string' && setProjectName(meta.name),
      () => undefined,
    );
    return () => {
      mounted.current = false;
      if (copiedTimer.current) clearTimeout(copiedTimer.current);
    };
    // Loaded once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const filtered = bill ? filterBill(bill, categories) : null;
  const planAvailable = filtered ? hasCuttingPlan(filtered) : false;
  const showPlan = cuttingPlanOn && planAvailable;
  const empty = !filtered || isEmptyBill(filtered);
  const whyDisabled = filtered && empty ? t('bom.empty') : undefined;
  // Print is disabled until the list has come: it takes the focus once, when it first can print.
  const focusedPrint = useRef(false);
  useEffect(() => {
    if (empty || focusedPrint.current) return;
    focusedPrint.current = true;
    printButton.current?.focus();
  }, [empty]);
  const fail = (key: string, failure: unknown, log: string) => {
    console.error(log, failure);
    if (mounted.current) setStatus({ kind: 'error', message: t(key, { error: errorText(failure, t as unknown as ErrorTranslate) }) });
  };

  const copy = async () => {
    if (!filtered) return;
    try {
      await navigator.clipboard.writeText(delimitedText(billRows(filtered, showPlan, texts), CLIPBOARD_SEPARATOR));
    } catch (failure) {
      console.error('Failed to copy the bill of materials:', failure);
      if (mounted.current) setStatus({ kind: 'error', message: t('bom.copy_error') });
      return;
    }
    if (!mounted.current) return;
    setStatus(null);
    setCopied(true);
    if (copiedTimer.current) clearTimeout(copiedTimer.current);
    copiedTimer.current = setTimeout(() => setCopied(false), 2000);
  };

  const exportCsv = async () => {
    if (!filtered) return;
    const contents = delimitedText(billRows(filtered, showPlan, texts), FILE_SEPARATOR);
    try {
      const path = await dialog.save({ defaultPath: defaultFileName(projectName, t('bom.file_suffix')), filters: [{ name: 'CSV', extensions: ['csv'] }] });
      if (!path) return;
      await invoke('save_bill_of_materials', { path, contents });
      if (mounted.current) setStatus({ kind: 'info', message: t('bom.exported', { path }) });
    } catch (failure) {
      fail('bom.export_error', failure, 'Failed to export the bill of materials:');
    }
  };

  const print = async () => {
    try {
      await invoke('print_window');
    } catch (failure) {
      fail('bom.print_error', failure, 'Failed to print the bill of materials:');
    }
  };

  const title = projectName ? `${t('bom.title')} — ${projectName}` : t('bom.title');
  const table = filtered && !empty ? <BillTable bill={filtered} showPlan={showPlan} texts={texts} /> : null;
  const toggle = (key: keyof Categories) => setCategories((c) => ({ ...c, [key]: !c[key] }));

  return (
    <>
      <Modal
        open
        onClose={onClose}
        title={title}
        subtitle={t('bom.subtitle')}
        icon={<ClipboardListIcon size={18} />}
        size="lg"
        closable
        closeLabel={t('common.close')}
        className="bom-dialog"
        testId="bom-dialog"
        initialFocus={printButton}
        actions={
          <>
            <span className={status?.kind === 'error' ? 'vld__status vld__status--error' : 'vld__status'} role="status" data-testid="bom-status">
              {status?.message ?? ''}
            </span>
            <button type="button" className="vli-btn" disabled={empty} title={whyDisabled} data-testid="bom-copy" onClick={() => void copy()}>
              {copied ? t('bom.copied') : t('bom.copy')}
            </button>
            <button type="button" className="vli-btn" disabled={empty} title={whyDisabled} data-testid="bom-export" onClick={() => void exportCsv()}>
              {t('bom.export_csv')}
            </button>
            <button ref={printButton} type="button" className="vli-btn vli-btn--primary" disabled={empty} title={whyDisabled} data-testid="bom-print" onClick={() => void print()}>
              {t('bom.print')}
            </button>
          </>
        }
      >
        <div className="bom-options">
          <span className="bom-options__title">{t('bom.show')}</span>
          {(['tracks', 'locomotives', 'wagons'] as const).map((key) => (
            <label key={key}>
              <input type="checkbox" checked={categories[key]} data-testid={`bom-category-${key}`} onChange={() => toggle(key)} />
              {t(`bom.categories.${key}`)}
            </label>
          ))}
          <label className={planAvailable ? undefined : 'is-disabled'} title={t('bom.cutting_plan_option_tt')}>
            <input type="checkbox" checked={showPlan} disabled={!planAvailable} data-testid="bom-cutting-plan" onChange={() => setCuttingPlanOn(!cuttingPlanOn)} />
            {t('bom.cutting_plan_option')}
          </label>
        </div>
        {!filtered ? <p className="vli-hint">{t('bom.loading')}</p> : empty ? <p className="vli-hint" data-testid="bom-empty">{t('bom.empty')}</p> : table}
      </Modal>
      <PrintPortal>
        <div className="bom-print">
          <h1>{title}</h1>
          <div className="bom-printed-on">{t('bom.printed_on', { date: new Date().toLocaleDateString(formatLocale(i18n.language)) })}</div>
          {table}
        </div>
      </PrintPortal>
    </>
  );
}
