// The "Display" drop-down of the toolbar: overlays and labels of the layout view.
import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';

import { CheckIcon, ChevronDownIcon, EyeIcon } from '../../kit/icons';
import { InfoTip } from '../../kit/InfoTip';
import { useEscapeToClose, usePressOutside } from '../../kit/usePressOutside';
import type { LabelOptions } from '../../view/TrackCanvas';
import { LABELS, labelCount, overlays, withAllLabels } from './displayMenu';

export interface DisplayMenuProps {
  options: LabelOptions;
  onChange: (options: LabelOptions) => void;
  hasBaseboard: boolean;
  hasTerrain: boolean;
  sceneryShown?: boolean;
  onSceneryShown?: (shown: boolean) => void;
}

const RELIEF_COLOURS = [
  ['#ffffff', 'overview.tags_menu.sculpted_relief_same'],
  ['#ff8a1f', 'overview.tags_menu.sculpted_relief_cut'],
  ['#2f8cff', 'overview.tags_menu.sculpted_relief_filled'],
  ['#ffd60a', 'overview.tags_menu.sculpted_relief_forced'],
] as const;

function Entry({
  id,
  checked,
  disabled,
  onToggle,
  children,
}: {
  id: string;
  checked: boolean;
  disabled?: boolean;
  onToggle: () => void;
  children: React.ReactNode;
}) {
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== ' ' && event.key !== 'Enter') return;
    event.preventDefault();
    if (!disabled) onToggle();
  };
  return (
    <div
      role="checkbox"
      aria-checked={checked}
      aria-disabled={disabled || undefined}
      tabIndex={disabled ? -1 : 0}
      className={['label-visibility-item', checked && 'selected', disabled && 'disabled'].filter(Boolean).join(' ')}
      data-testid={`checkbox-${id}`}
      onClick={() => !disabled && onToggle()}
      onKeyDown={onKeyDown}
    >
      <span className="label-visibility-check">{checked ? <CheckIcon size={12} /> : null}</span>
      {children}
    </div>
  );
}

export function DisplayMenu({ options, onChange, hasBaseboard, hasTerrain, sceneryShown, onSceneryShown }: DisplayMenuProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ top: number; right: number } | null>(null);

  useLayoutEffect(() => {
    if (!open) {
      setPlace(null);
      return undefined;
    }
    const measure = () => {
      const box = trigger.current?.getBoundingClientRect();
      if (box) setPlace({ top: box.bottom + 6, right: window.innerWidth - box.right });
    };
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [open]);

  usePressOutside(open, [trigger, menu], () => setOpen(false));
  useEscapeToClose(open, trigger, () => setOpen(false));

  const withScenery = sceneryShown !== undefined && onSceneryShown !== undefined;
  const layers = overlays(hasBaseboard, hasTerrain, withScenery);
  const count = labelCount(options);

  const overlayEntry = (id: (typeof layers)[number]['id'], text: string) => {
    if (id === 'scenery') {
      return (
        <Entry key={id} id="display-scenery" checked={Boolean(sceneryShown)} onToggle={() => onSceneryShown?.(!sceneryShown)}>
          <span>{t(text)}</span>
        </Entry>
      );
    }
    const relief = id === 'sculptedRelief';
    return (
      <Entry key={id} id={id} checked={options[id]} disabled={relief && withScenery && !sceneryShown} onToggle={() => onChange({ ...options, [id]: !options[id] })}>
        <span>{t(text)}</span>
        {relief ? (
          <>
            <span className="relief-swatches">
              {RELIEF_COLOURS.map(([colour]) => (
                <span key={colour} className="relief-swatch" style={{ background: colour }} />
              ))}
            </span>
            <InfoTip label={t('overview.tags_menu.sculpted_relief_legend')}>
              <strong>{t('overview.tags_menu.sculpted_relief_legend')}</strong>
              <ul className="relief-legend">
                {RELIEF_COLOURS.map(([colour, key]) => (
                  <li key={colour}>
                    <span className="relief-swatch" style={{ background: colour }} /> {t(key)}
                  </li>
                ))}
              </ul>
            </InfoTip>
          </>
        ) : null}
      </Entry>
    );
  };

  return (
    <>
      <button
        ref={trigger}
        type="button"
        className={count > 0 ? 'toggle-btn label-visibility-trigger active' : 'toggle-btn label-visibility-trigger'}
        data-testid="toggle-tags-dropdown"
        title={t('overview.tags_menu.title')}
        aria-expanded={open}
        aria-haspopup="true"
        onClick={() => setOpen(!open)}
      >
        <EyeIcon size={14} />
        <span className="header-label">{t('overview.tags_menu.title')}</span>
        <span className="label-count-badge">{count}</span>
        <ChevronDownIcon size={12} style={{ transform: open ? 'rotate(180deg)' : undefined }} />
      </button>
      {open
        ? createPortal(
            <div
              ref={menu}
              className="label-visibility-menu"
              style={{ position: 'fixed', top: place?.top ?? 0, right: place?.right ?? 0, visibility: place ? 'visible' : 'hidden' }}
            >
              {layers.length > 0 ? (
                <>
                  <div data-testid="display-layers">{layers.map((layer) => overlayEntry(layer.id, layer.text))}</div>
                  <div className="label-visibility-separator" />
                </>
              ) : null}
              <div className="label-visibility-header">
                <span>{t('overview.tags_menu.labels')}</span>
                <span className="label-visibility-shortcuts">
                  <button type="button" data-testid="btn-show-all-labels" onClick={() => onChange(withAllLabels(options, true))}>
                    {t('overview.tags_menu.show_all')}
                  </button>
                  <button type="button" data-testid="btn-hide-all-labels" onClick={() => onChange(withAllLabels(options, false))}>
                    {t('overview.tags_menu.hide_all')}
                  </button>
                </span>
              </div>
              {LABELS.map((label) => (
                <Entry key={label.key} id={`label-${label.key}`} checked={options[label.key]} onToggle={() => onChange({ ...options, [label.key]: !options[label.key] })}>
                  <span>{t(label.text)}</span>
                  <span className="label-visibility-sample">({label.sample})</span>
                </Entry>
              ))}
            </div>,
            document.body,
          )
        : null}
    </>
  );
}
