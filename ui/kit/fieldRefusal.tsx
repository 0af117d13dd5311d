// How a refused number reaches what surrounds its input: the field it sits in shows the reason
// beside it, the control frame lends its unit to the reason, and a form counts its refused
// fields so that it can hold its save back while one is refused.
import { createContext, useCallback, useContext, useEffect, useId, useMemo, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { formatLocale } from '../dialogs/formatLocale';
import type { NumberRefusal } from './numberRefusal';

/** Given by a field to the input inside it: the reason to show beside the field, or null. */
export const FieldReasonContext = createContext<((reason: string | null) => void) | null>(null);

/** The unit a control frame writes after its input. */
export const FieldUnitContext = createContext<string | null>(null);

interface RefusalScope {
  mark: (id: string, refused: boolean) => void;
}

const RefusalScopeContext = createContext<RefusalScope | null>(null);

/** The reason a field's input reports, and the setter its input reaches through the context. */
export function useFieldReason(): [string | null, (reason: string | null) => void] {
  return useState<string | null>(null);
}

/** The reason of a refusal in the interface's language, its bounds written with the field's unit. */
function useReasonText(): (refusal: NumberRefusal) => string {
  const { t, i18n } = useTranslation();
  const unit = useContext(FieldUnitContext);
  // Built once per language, not on every render of every number field.
  const number = useMemo(() => new Intl.NumberFormat(formatLocale(i18n.language), { maximumFractionDigits: 4 }), [i18n.language]);
  const suffix = unit ? `\u00a0${unit}` : '';
  return (refusal) => {
    const bound = (n: number) => `${number.format(n)}${suffix}`;
    switch (refusal.key) {
      case 'at_least':
        return t('common.number.at_least', { min: bound(refusal.min) });
      case 'at_most':
        return t('common.number.at_most', { max: bound(refusal.max) });
      case 'between':
        return t('common.number.between', { min: number.format(refusal.min), max: bound(refusal.max) });
      default:
        return t(`common.number.${refusal.key}`);
    }
  };
}

/**
 * Reports an input's refusal to what surrounds it: its reason beside the field, a mark in the
 * form's count. Answers the reason, for the input's own title.
 */
export function useReportedRefusal(refusal: NumberRefusal | null, rangeReason?: string): string | null {
  const showReason = useContext(FieldReasonContext);
  const scope = useContext(RefusalScopeContext);
  const id = useId();
  const reasonText = useReasonText();
  const outOfRange = refusal !== null && refusal.key !== 'required' && refusal.key !== 'whole';
  const reason = refusal ? (outOfRange && rangeReason ? rangeReason : reasonText(refusal)) : null;

  useEffect(() => {
    showReason?.(reason);
  }, [showReason, reason]);
  useEffect(() => () => showReason?.(null), [showReason]);

  const refused = refusal !== null;
  useEffect(() => {
    scope?.mark(id, refused);
  }, [scope, id, refused]);
  useEffect(() => () => scope?.mark(id, false), [scope, id]);
  return reason;
}

/** A form's count of refused inputs, and the frame its inputs report to. */
export function useRefusals(): { refused: boolean; Scope: (props: { children?: ReactNode }) => ReactNode } {
  const [ids, setIds] = useState<ReadonlySet<string>>(() => new Set());
  const mark = useCallback((id: string, refused: boolean) => {
    setIds((current) => {
      if (current.has(id) === refused) return current;
      const next = new Set(current);
      if (refused) next.add(id);
      else next.delete(id);
      return next;
    });
  }, []);
  const scope = useMemo(() => ({ mark }), [mark]);
  const Scope = useMemo(
    () =>
      function Scope({ children }: { children?: ReactNode }) {
        return <RefusalScopeContext.Provider value={scope}>{children}</RefusalScopeContext.Provider>;
      },
    [scope],
  );
  return { refused: ids.size > 0, Scope };
}
