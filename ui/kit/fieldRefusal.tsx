// How a refused number reaches what surrounds its input: the field it sits in shows the reason
// beside it, the control frame lends its unit to the reason, and a form counts its refused
// fields so that it can hold its save back while one is refused.
import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';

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

export function useRefusalScopeOfInput(): RefusalScope | null {
  return useContext(RefusalScopeContext);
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
