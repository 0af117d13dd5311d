// The radius field of a flexible track: in the suggestion bar while the track just laid is shaped
// ("bar"), and in the track inspector ("panel"). A radius, and optionally the arc's extent, typed
// here bends the track from its fixed end 150 ms after the last key, through the flexible-shape
// store and the view's editor. All the requests of one edit make one undo step; Escape in the
// panel puts the track back as it was before the edit.
import { useEffect, useLayoutEffect, useRef, useState, type FocusEvent, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { useShallow } from 'zustand/react/shallow';

import { useEditState } from '../../state/edit/EditProvider';
import { useFlexShapeStore, type ExtentUnit, type FlexShapeContext, type FlexSide } from '../../state/flexShape';
import { lengthUnit } from '../../state/units';
import type { FlexNode } from '../geometry';
import {
  convertExtent,
  formatExtent,
  formatLength,
  fromMm,
  nextPreset,
  parseExtent,
  parsePositive,
  presetPlacement,
  steppedExtent,
  steppedRadius,
  toMm,
  type DisplayUnit,
} from './radiusField';
import './flexRadiusField.css';

const TYPING_DELAY_MS = 150;

interface Props {
  variant: 'bar' | 'panel';
  onFinish?: () => void;
  onLayNext?: (track: number, path: FlexNode[]) => void;
  /** The panel before the track is being shaped: shown with these, and focusing starts the shaping. */
  idle?: { context: FlexShapeContext; side: FlexSide; onActivate: () => void } | null;
}

interface Pending {
  path: FlexNode[];
  radius: number | null;
  extent: number | null;
  side: FlexSide;
  committed: boolean;
}

const store = () => useFlexShapeStore.getState();

export function FlexRadiusField({ variant, onFinish, onLayNext, idle = null }: Props) {
  const { t } = useTranslation();
  const unit: DisplayUnit = lengthUnit(useEditState((s) => s.projectMetadata?.unit));
  const shape = useFlexShapeStore(
    useShallow((s) => ({
      radius: s.radius,
      extent: s.extent,
      extentUnit: s.extentUnit,
      side: s.side,
      problem: s.problem,
      context: s.context,
      epoch: s.epoch,
    })),
  );
  const context = idle?.context ?? shape.context;
  const side = idle?.side ?? shape.side;
  const radiusOf = (mm: number | null) => (mm === null ? '' : formatLength(mm, unit));
  const extentOf = (value: number | null, extentUnit: ExtentUnit) => (value === null ? '' : formatExtent(value, extentUnit, unit));
  const [radiusText, setRadiusText] = useState(() => (idle ? '' : radiusOf(shape.radius)));
  const [extentText, setExtentText] = useState(() => (idle ? '' : extentOf(shape.extent, shape.extentUnit)));
  const [presets, setPresets] = useState<{ open: boolean; index: number | null }>({ open: false, index: null });
  const pending = useRef<Pending | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const group = useRef<HTMLSpanElement>(null);
  const radiusInput = useRef<HTMLInputElement>(null);
  const focusedBeforePress = useRef(false);

  const cancelTimer = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };
  const showStore = () => {
    const s = store();
    setRadiusText(idle ? '' : radiusOf(s.radius));
    setExtentText(idle ? '' : extentOf(s.extent, s.extentUnit));
  };

  useEffect(
    () => () => {
      cancelTimer();
      store().setTyping(false);
    },
    [],
  );
  // The store forgot what was typed (an undo): so does the field.
  const firstEpoch = useRef(shape.epoch);
  useEffect(() => {
    if (shape.epoch === firstEpoch.current) return;
    cancelTimer();
    pending.current = null;
    showStore();
  }, [shape.epoch]);
  useEffect(() => {
    if (!pending.current && !timer.current) showStore();
  }, [shape.radius, shape.extent, shape.extentUnit, idle !== null]);

  const restore = () => {
    const edit = pending.current;
    if (!edit) return;
    if (edit.committed) store().editor?.restore(edit.path);
    store().restoreValues({ radius: edit.radius, extent: edit.extent, side: edit.side });
  };
  const keep = () => {
    cancelTimer();
    pending.current = null;
    showStore();
  };
  const open = () => {
    const s = store();
    pending.current ??= { path: s.editor?.path() ?? [], radius: s.radius, extent: s.extent, side: s.side, committed: false };
    return pending.current;
  };

  /** Bends the track to the typed values; false when there is nothing to bend to or it was refused. */
  const apply = (rText: string, eText: string, turn?: FlexSide): boolean => {
    const edit = open();
    const value = parsePositive(rText);
    if (value === null) {
      store().setProblem(null);
      restore();
      return false;
    }
    const s = store();
    const done = s.request({ radius: toMm(value, unit), extent: parseExtent(eText, s.extentUnit, unit), ...(turn ? { side: turn } : {}) }, !edit.committed);
    if (done) edit.committed = true;
    else restore();
    return done;
  };
  const applyLater = (rText: string, eText: string) => {
    open();
    cancelTimer();
    timer.current = setTimeout(() => {
      timer.current = null;
      apply(rText, eText);
    }, TYPING_DELAY_MS);
  };

  const layNext = (input: HTMLInputElement) => {
    if (variant !== 'bar') return;
    input.blur();
    const s = store();
    if (s.trackId !== null) onLayNext?.(s.trackId, s.editor?.path() ?? []);
  };

  const presetRows = [{ radius: context?.limit ?? 0, name: t('track.flex_radius.project_minimum') }, ...(context?.suggestions ?? [])];
  const choosePreset = (index: number) => {
    const row = presetRows[index];
    if (!row) return;
    const text = formatLength(row.radius, unit);
    setRadiusText(text);
    apply(text, extentText);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>, which: 'radius' | 'extent') => {
    if (!event.metaKey && !event.ctrlKey) event.stopPropagation();
    const input = event.currentTarget;
    const listOpen = presets.open && which === 'radius';
    if (event.key === 'Enter') {
      event.preventDefault();
      setPresets({ open: false, index: null });
      cancelTimer();
      if (parsePositive(radiusText) === null) {
        restore();
        store().unlock();
        keep();
        layNext(input);
      } else if (apply(radiusText, extentText)) {
        keep();
        layNext(input);
      }
    } else if (event.key === 'Escape') {
      event.preventDefault();
      if (listOpen) {
        setPresets({ open: false, index: null });
      } else if (variant === 'panel') {
        restore();
        store().setProblem(null);
        keep();
        input.blur();
      } else {
        leave();
        input.blur();
        onFinish?.();
      }
    } else if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      event.preventDefault();
      const direction = event.key === 'ArrowDown' ? 1 : -1;
      cancelTimer();
      if (listOpen) {
        const index = nextPreset(presets.index, presetRows.length, direction);
        setPresets({ open: true, index });
        if (index !== null) choosePreset(index);
        return;
      }
      const up = direction === -1 ? 1 : -1;
      const minimum = context?.limit ?? 0;
      if (which === 'radius') {
        const next = steppedRadius(parsePositive(radiusText), context?.currentRadius ?? null, minimum, unit, up, event.shiftKey);
        setRadiusText(String(next));
        apply(String(next), extentText);
      } else {
        const next = steppedExtent(parsePositive(extentText), store().extentUnit, unit, up, event.shiftKey);
        const base = parsePositive(radiusText) !== null ? radiusText : String(Math.round(fromMm(context?.currentRadius ?? minimum, unit) * 100) / 100);
        setRadiusText(base);
        setExtentText(String(next));
        apply(base, String(next));
      }
    }
  };

  /** Focus has left the field: a change still waiting is made now and the edit is kept. */
  const leave = () => {
    store().setTyping(false);
    if (timer.current) {
      cancelTimer();
      apply(radiusText, extentText);
    }
    if (pending.current) {
      store().setProblem(null);
      keep();
    }
  };
  const onBlur = (event: FocusEvent) => {
    setPresets({ open: false, index: null });
    if (group.current?.contains(event.relatedTarget as Node | null)) return;
    leave();
  };
  const onFocus = (event: FocusEvent) => {
    if (idle) idle.onActivate();
    if (event.target instanceof HTMLInputElement) store().setTyping(true);
  };

  const chooseSide = (way: FlexSide) => {
    if (parsePositive(radiusText) !== null) apply(radiusText, extentText, way);
    else store().setSide(way);
  };
  const chooseUnit = (to: ExtentUnit) => {
    const s = store();
    if (to === s.extentUnit) return;
    const radius = parsePositive(radiusText) !== null ? toMm(parsePositive(radiusText) as number, unit) : s.radius;
    const typed = parseExtent(extentText, s.extentUnit, unit);
    const converted = convertExtent(typed, radius, to);
    setExtentText(converted === null ? '' : formatExtent(converted, to, unit));
    s.setExtentUnit(to);
  };

  const both = context?.bothEndsFixed ?? false;
  const typed = parsePositive(radiusText);
  const tooTight = typed !== null && context !== null && toMm(typed, unit) < context.limit;
  const help = variant === 'bar' ? 'radius_title_bar' : idle ? 'radius_title_idle' : 'radius_title';
  const radiusTitle = both
    ? t('track.flex_radius.both_ends_fixed')
    : shape.problem === 'too_small'
      ? t('track.flex_radius.too_small')
      : tooTight
        ? t('track.radius_too_tight', { required: formatLength(context?.limit ?? 0, unit), unit, scale: context?.scale ?? '' })
        : t(`track.flex_radius.${help}`);
  const extentTitle =
    shape.problem === 'too_long'
      ? t('track.flex_radius.too_long', { length: formatLength(context?.maxLength ?? 0, unit), unit })
      : t('track.flex_radius.extent_title');
  const free = t('track.flex_radius.free');
  const radiusField = (
    <input
      ref={radiusInput}
      className="flex-radius-input"
      data-flex-radius-input=""
      placeholder={free}
      size={Math.max(4, free.length, radiusText.length) + 1}
      disabled={both}
      value={radiusText}
      title={radiusTitle}
      aria-label={t('track.flex_radius.radius')}
      {...(tooTight ? { 'data-too-tight': '' } : {})}
      {...(shape.problem === 'too_small' && !idle ? { 'data-too-small': '' } : {})}
      onChange={(event) => {
        setRadiusText(event.target.value);
        setPresets({ open: false, index: null });
        applyLater(event.target.value, extentText);
      }}
      onFocus={() => setPresets({ open: true, index: null })}
      onMouseDown={(event) => {
        focusedBeforePress.current = document.activeElement === event.currentTarget;
      }}
      onClick={() => {
        // The click that focused the field has just opened the list: only a later one toggles it.
        if (focusedBeforePress.current) setPresets((p) => ({ open: !p.open, index: p.index }));
      }}
      onKeyDown={(event) => onKeyDown(event, 'radius')}
    />
  );
  const wholeTrack = (typed !== null || shape.radius !== null) && !idle ? t('track.flex_radius.whole_track') : '';
  const extentField = (
    <input
      className="flex-radius-input flex-extent-input"
      data-flex-extent-input=""
      placeholder={wholeTrack}
      size={Math.max(4, wholeTrack.length, extentText.length) + 1}
      disabled={both}
      value={extentText}
      title={extentTitle}
      aria-label={t('track.flex_radius.extent')}
      {...(shape.problem === 'too_long' && !idle ? { 'data-too-long': '' } : {})}
      onChange={(event) => {
        setExtentText(event.target.value);
        applyLater(radiusText, event.target.value);
      }}
      onKeyDown={(event) => onKeyDown(event, 'extent')}
    />
  );
  const unitChoice = (
    <span className="flex-extent-unit" role="radiogroup" aria-label={t('track.flex_radius.extent_unit')} title={t('track.flex_radius.extent_unit')}>
      {(['deg', 'length'] as const).map((u) => (
        <label key={u} className={shape.extentUnit === u ? 'active' : ''}>
          <input type="radio" name={`flex-extent-unit-${variant}`} checked={shape.extentUnit === u} disabled={both} onChange={() => chooseUnit(u)} />
          {u === 'deg' ? '°' : unit}
        </label>
      ))}
    </span>
  );
  const sideButtons = (
    <span className="flex-radius-sides" role="group" aria-label={t('track.flex_radius.side')}>
      {(['left', 'right'] as const).map((way) => (
        <button
          key={way}
          type="button"
          className={`flex-radius-side${side === way ? ' active' : ''}`}
          disabled={both}
          title={t(`track.flex_radius.${way}`)}
          aria-label={t(`track.flex_radius.${way}`)}
          aria-pressed={side === way}
          onClick={() => chooseSide(way)}
        >
          {way === 'left' ? '↰' : '↱'}
        </button>
      ))}
    </span>
  );
  const list = presets.open && !both ? (
    <PresetList
      anchor={radiusInput.current}
      rows={presetRows.map((row, i) => ({
        key: i,
        text: `${row.name ? `${row.name} · ` : ''}${fromMm(row.radius, unit).toFixed(1)} ${unit}`,
        highlighted: formatLength(row.radius, unit) === radiusText.trim(),
        chosen: presets.index === i,
      }))}
      title={t('track.flex_radius.suggestions')}
      onChoose={(i) => {
        choosePreset(i);
        setPresets({ open: false, index: null });
      }}
      onClose={() => setPresets({ open: false, index: null })}
    />
  ) : null;

  if (variant === 'bar') {
    return (
      <span
        ref={group}
        className={`flex-radius-bar${both ? ' is-disabled' : ''}`}
        data-flex-radius-bar=""
        role="group"
        aria-label={t('track.flex_radius.title')}
        onFocus={onFocus}
        onBlur={onBlur}
      >
        <span>R</span>
        {radiusField}
        <span>{unit}</span>
        <span>{t('track.flex_radius.over')}</span>
        {extentField}
        {unitChoice}
        {sideButtons}
        {list}
      </span>
    );
  }
  return (
    <span ref={group} className={`flex-radius-panel${both ? ' is-disabled' : ''}`} data-flex-radius-panel="" role="group" aria-label={t('track.flex_radius.title')} onFocus={onFocus} onBlur={onBlur}>
      <label className="flex-radius-row">
        <span className="flex-radius-caption" title={t(`track.flex_radius.${help}`)}>
          {t('track.flex_radius.radius')}
        </span>
        {radiusField}
        <span>{unit}</span>
      </label>
      <label className="flex-radius-row">
        <span className="flex-radius-caption" title={t('track.flex_radius.extent_title')}>
          {t('track.flex_radius.extent')}
        </span>
        {extentField}
        <span>{shape.extentUnit === 'deg' ? '°' : unit}</span>
      </label>
      <span className="flex-radius-row">
        {sideButtons}
        {unitChoice}
      </span>
      {both ? <span className="flex-radius-hint">{t('track.flex_radius.both_ends_fixed')}</span> : null}
      {list}
    </span>
  );
}

interface Row {
  key: number;
  text: string;
  highlighted: boolean;
  chosen: boolean;
}

/** The suggested radii under (or over) the radius input; closed by any scroll or a resize. */
function PresetList({
  anchor,
  rows,
  title,
  onChoose,
  onClose,
}: {
  anchor: HTMLElement | null;
  rows: Row[];
  title: string;
  onChoose: (index: number) => void;
  onClose: () => void;
}) {
  const list = useRef<HTMLUListElement>(null);
  const [place, setPlace] = useState<{ top: number; left: number; minWidth: number } | null>(null);
  useLayoutEffect(() => {
    if (!anchor || !list.current) return;
    const box = anchor.getBoundingClientRect();
    setPlace(presetPlacement({ top: box.top, bottom: box.bottom, left: box.left, width: box.width }, list.current.offsetHeight, window.innerHeight));
  }, [anchor, rows.length]);
  const closing = useRef(onClose);
  closing.current = onClose;
  useEffect(() => {
    const close = (event: Event) => {
      if (event.target !== list.current) closing.current();
    };
    window.addEventListener('scroll', close, true);
    window.addEventListener('resize', close);
    return () => {
      window.removeEventListener('scroll', close, true);
      window.removeEventListener('resize', close);
    };
  }, []);
  return createPortal(
    <ul
      ref={list}
      className="flex-radius-presets"
      role="listbox"
      aria-label={title}
      data-testid="flex-radius-presets"
      style={place ? { top: place.top, left: place.left, minWidth: place.minWidth } : { visibility: 'hidden' }}
    >
      {rows.map((row) => (
        <li
          key={row.key}
          role="option"
          aria-selected={row.highlighted || row.chosen}
          className={`${row.highlighted ? 'highlighted' : ''}${row.chosen ? ' chosen' : ''}`}
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onChoose(row.key)}
        >
          {row.text}
        </li>
      ))}
    </ul>,
    document.body,
  );
}
