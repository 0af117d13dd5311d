// A long list that draws only the rows in sight of the area that scrolls it (the sidebar's, not a
// box of its own) and some more around them; padding above and below stands for the rows not
// drawn, so the scroll bar and the rows' places stay those of the whole list. Rows are measured
// once drawn; a row scrolled into sight, by the wheel, the bar or the keyboard's focus moving on
// to the next row drawn, is drawn in its turn.
import { Fragment, useCallback, useLayoutEffect, useMemo, useRef, useState, type HTMLAttributes, type ReactNode } from 'react';

import { rowOffsets, rowsInWindow, sameRange, type RowKey, type RowRange } from './virtualRange';

export interface VirtualListProps<T> extends Omit<HTMLAttributes<HTMLDivElement>, 'children'> {
  items: readonly T[];
  itemKey: (item: T) => RowKey;
  renderItem: (item: T) => ReactNode;
  /** The height of a row not measured yet (px). */
  estimate: number;
  /** How far beyond the area in sight rows are drawn (px). */
  overscan?: number;
}

/** The rows drawn before the list knows where it is (a document without layout draws only these). */
const FIRST_ROWS = 40;

function scrollingAncestor(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return node;
  }
  return null;
}

interface Sight {
  top: number;
  bottom: number;
}

/** The part of the list in sight of its scrolling area, in the list's own pixels; null without layout. */
function sightOf(list: HTMLElement): Sight | null {
  const area = scrollingAncestor(list);
  const height = area ? area.clientHeight : window.innerHeight;
  if (!(height > 0)) return null;
  const areaTop = area ? area.getBoundingClientRect().top : 0;
  const listTop = list.getBoundingClientRect().top - areaTop;
  return { top: -listTop, bottom: height - listTop };
}

export function VirtualList<T>({ items, itemKey, renderItem, estimate, overscan = 600, style, ...rest }: VirtualListProps<T>) {
  const list = useRef<HTMLDivElement>(null);
  const heights = useRef(new Map<RowKey, number>());
  const [measured, setMeasured] = useState(0);
  const [gap, setGap] = useState(0);
  const [sight, setSight] = useState<Sight | null>(null);

  const keys = useMemo(() => items.map(itemKey), [items, itemKey]);
  const keysRef = useRef(keys);
  keysRef.current = keys;
  // `measured` counts the changes of the heights held in the ref.
  const offsets = useMemo(() => rowOffsets(keys, heights.current, estimate, gap), [keys, estimate, gap, measured]);
  const rangeFor = useCallback(
    (at: Sight | null): RowRange =>
      at ? rowsInWindow(offsets, at.top - overscan, at.bottom + overscan) : { start: 0, end: Math.min(keys.length, FIRST_ROWS) },
    [offsets, overscan, keys.length],
  );
  const range = rangeFor(sight);

  // The latest range and its maths, for the handlers that outlive a render.
  const latest = useRef({ range, rangeFor });
  latest.current = { range, rangeFor };

  const follow = useCallback(() => {
    const element = list.current;
    if (!element) return;
    const next = sightOf(element);
    if (!sameRange(latest.current.rangeFor(next), latest.current.range)) setSight(next);
  }, []);

  const measure = useCallback(() => {
    const element = list.current;
    if (!element) return;
    const { start } = latest.current.range;
    let changed = false;
    Array.from(element.children).forEach((row, i) => {
      const key = keysRef.current[start + i];
      const height = row.getBoundingClientRect().height;
      if (key === undefined || !(height > 0) || heights.current.get(key) === height) return;
      heights.current.set(key, height);
      changed = true;
    });
    const rowGap = parseFloat(getComputedStyle(element).rowGap) || 0;
    setGap(rowGap);
    if (changed) setMeasured((n) => n + 1);
    follow();
  }, [follow]);

  // After every render: the rows drawn are measured, and the list may have moved in its area.
  useLayoutEffect(() => measure());

  const observer = useRef<ResizeObserver | null>(null);
  const observedRows = useRef(new Set<Element>());
  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return undefined;
    const area = scrollingAncestor(element);
    const target: EventTarget = area ?? window;
    target.addEventListener('scroll', follow, { passive: true });
    window.addEventListener('resize', follow);
    // The rows' own sizes, and those of whatever sits above the list in its area (a section
    // opening there moves the list without a scroll).
    // Sizes that change while a measure re-renders the list are measured on the next frame, once.
    let pending = 0;
    const later = () => {
      if (pending === 0) pending = requestAnimationFrame(() => {
        pending = 0;
        measure();
      });
    };
    observer.current = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(later);
    if (area) {
      observer.current?.observe(area);
      for (const child of Array.from(area.children)) observer.current?.observe(child);
    }
    return () => {
      target.removeEventListener('scroll', follow);
      window.removeEventListener('resize', follow);
      if (pending !== 0) cancelAnimationFrame(pending);
      observer.current?.disconnect();
      observer.current = null;
      observedRows.current.clear();
    };
  }, [follow, measure]);
  // The rows drawn are watched, and only those: a row scrolled away is let go.
  useLayoutEffect(() => {
    const element = list.current;
    const watching = observer.current;
    if (!element || !watching) return;
    const rows = new Set(Array.from(element.children));
    for (const row of observedRows.current) if (!rows.has(row)) watching.unobserve(row);
    for (const row of rows) if (!observedRows.current.has(row)) watching.observe(row);
    observedRows.current = rows;
  });

  if (items.length === 0) return null;
  const total = offsets[keys.length] ?? 0;
  const paddingTop = offsets[range.start] ?? 0;
  const paddingBottom = Math.max(0, total - (offsets[range.end] ?? total));
  return (
    <div ref={list} style={{ ...style, paddingTop, paddingBottom }} {...rest}>
      {items.slice(range.start, range.end).map((item) => (
        <Fragment key={itemKey(item)}>{renderItem(item)}</Fragment>
      ))}
    </div>
  );
}
