// A drop-down of our own: the trigger shows the chosen label; the keyboard opens, closes and
// steps through the options without closing.
import { useEffect, useRef, useState, type CSSProperties, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { CheckIcon, ChevronDownIcon } from './icons';

export interface SelectOption<V> {
  value: V;
  label: string;
}

export interface SelectProps<V> {
  options: SelectOption<V>[];
  value: V | null | undefined;
  onChange: (value: V) => void;
  placeholder?: string;
  className?: string;
  style?: CSSProperties;
  disabled?: boolean;
}

export function Select<V>({ options, value, onChange, placeholder, className, style, disabled = false }: SelectProps<V>) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const index = options.findIndex((o) => Object.is(o.value, value));
  const chosen = index >= 0 ? options[index] : undefined;

  useEffect(() => {
    if (!open) return undefined;
    const onPress = (event: PointerEvent | MouseEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', onPress);
    document.addEventListener('mousedown', onPress);
    return () => {
      document.removeEventListener('pointerdown', onPress);
      document.removeEventListener('mousedown', onPress);
    };
  }, [open]);

  const step = (by: number) => {
    if (options.length === 0) return;
    const next = index < 0 ? (by > 0 ? 0 : options.length - 1) : (index + by + options.length) % options.length;
    const option = options[next];
    if (option) onChange(option.value);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (disabled) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      setOpen((o) => !o);
    } else if (event.key === 'Escape') {
      if (open) event.preventDefault();
      setOpen(false);
    } else if (open && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
      event.preventDefault();
      step(event.key === 'ArrowDown' ? 1 : -1);
    }
  };

  const classes = ['premium-select-custom', open && 'is-open', disabled && 'disabled', className].filter(Boolean).join(' ');
  return (
    <div ref={root} className={classes} style={style}>
      <div
        className="select-trigger"
        role="combobox"
        aria-expanded={open}
        aria-disabled={disabled || undefined}
        tabIndex={disabled ? -1 : 0}
        onClick={() => !disabled && setOpen((o) => !o)}
        onKeyDown={onKeyDown}
      >
        <span className={chosen ? 'selected-value' : 'selected-value placeholder'}>
          {chosen ? chosen.label : (placeholder ?? t('common.select_placeholder'))}
        </span>
        <span className="dropdown-arrow">
          <ChevronDownIcon />
        </span>
      </div>
      {open ? (
        <div className="dropdown-menu" role="listbox">
          <div className="dropdown-options-scroll">
            {options.map((option, i) => (
              <div
                key={i}
                role="option"
                aria-selected={i === index}
                className={i === index ? 'dropdown-option selected' : 'dropdown-option'}
                onClick={() => {
                  onChange(option.value);
                  setOpen(false);
                }}
              >
                <span>{option.label}</span>
                {i === index ? (
                  <span className="check-mark">
                    <CheckIcon />
                  </span>
                ) : null}
              </div>
            ))}
          </div>
        </div>
      ) : null}
    </div>
  );
}
