// The building blocks of the inspectors: headers, sections that remember whether they are
// open, fields, choices, toggles, chips and the action footer.
import { useId, useRef, useState, type KeyboardEvent, type ReactNode, type SelectHTMLAttributes } from 'react';

import { CheckIcon, ChevronDownIcon, ChevronRightIcon, CloseIcon, TrashIcon } from './icons';
import { InfoTip } from './InfoTip';
import { readBool, writeBool } from '../state/storage';
import { FieldReasonContext, FieldUnitContext, useFieldReason } from './fieldRefusal';

export interface InfoSpec {
  label: string;
  text: ReactNode;
  testId?: string;
}

function Info({ info }: { info: InfoSpec | undefined }) {
  if (!info) return null;
  return (
    <InfoTip label={info.label} {...(info.testId ? { testId: info.testId } : {})}>
      {info.text}
    </InfoTip>
  );
}

export function InspectorHeader({
  category,
  icon,
  title,
  subtitle,
  onClose,
  closeLabel,
}: {
  category?: string;
  icon?: ReactNode;
  title: ReactNode;
  subtitle?: ReactNode;
  onClose?: () => void;
  closeLabel?: string;
}) {
  return (
    <div className="vli-header" data-category={category}>
      {icon ? <div className="vli-header__icon">{icon}</div> : null}
      <div className="vli-header__text">
        <div className="vli-header__title">{title}</div>
        {subtitle ? <div className="vli-header__subtitle">{subtitle}</div> : null}
      </div>
      {onClose ? (
        <button type="button" className="vli-icon-btn" aria-label={closeLabel} title={closeLabel} onClick={onClose}>
          <CloseIcon />
        </button>
      ) : null}
    </div>
  );
}

export function Section({
  title,
  meta,
  storageKey,
  defaultOpen = true,
  testId,
  assist,
  children,
}: {
  title: ReactNode;
  meta?: ReactNode;
  storageKey?: string;
  defaultOpen?: boolean;
  testId?: string;
  assist?: string;
  children?: ReactNode;
}) {
  const [open, setOpen] = useState(() => (storageKey ? readBool(storageKey, defaultOpen) : defaultOpen));
  const toggle = () => {
    const next = !open;
    setOpen(next);
    if (storageKey) writeBool(storageKey, next);
  };
  return (
    <section className="vli-section" data-testid={testId} data-assist={assist}>
      <button type="button" className="vli-section__head" aria-expanded={open} onClick={toggle}>
        <span className="vli-section__title">{title}</span>
        {meta !== undefined && meta !== null && meta !== '' ? <span className="vli-section__meta">{meta}</span> : null}
        {open ? <ChevronDownIcon /> : <ChevronRightIcon />}
      </button>
      {open ? <div className="vli-section__body">{children}</div> : null}
    </section>
  );
}

export function Field({
  label,
  htmlFor,
  info,
  hint,
  error,
  invalid,
  testId,
  children,
}: {
  label?: ReactNode;
  htmlFor?: string;
  info?: InfoSpec;
  hint?: ReactNode;
  error?: ReactNode;
  invalid?: boolean;
  testId?: string;
  children?: ReactNode;
}) {
  // The reason an input inside refuses its text, unless the form gives its own error.
  const [reason, setReason] = useFieldReason();
  const shownError = error || reason;
  const bad = Boolean(shownError) || invalid === true;
  return (
    <div className={bad ? 'vli-field is-invalid' : 'vli-field'} data-testid={testId}>
      {label !== undefined ? (
        <div className="vli-label-row">
          <label className="vli-label" htmlFor={htmlFor}>
            {label}
          </label>
          <Info info={info} />
        </div>
      ) : null}
      <FieldReasonContext.Provider value={setReason}>{children}</FieldReasonContext.Provider>
      {shownError ? <div className="vli-error">{shownError}</div> : hint ? <div className="vli-hint">{hint}</div> : null}
    </div>
  );
}

export function Row({ children }: { children?: ReactNode }) {
  return <div className="vli-row">{children}</div>;
}

export function InlineRow({
  label,
  htmlFor,
  info,
  invalid,
  testId,
  children,
}: {
  label: ReactNode;
  htmlFor?: string;
  info?: InfoSpec;
  invalid?: boolean;
  testId?: string;
  children?: ReactNode;
}) {
  const [reason, setReason] = useFieldReason();
  return (
    <>
      <div className={invalid || reason ? 'vli-inline is-invalid' : 'vli-inline'} data-testid={testId}>
        <label className="vli-label" htmlFor={htmlFor}>
          {label}
        </label>
        <Info info={info} />
        <div className="vli-inline__control">
          <FieldReasonContext.Provider value={setReason}>{children}</FieldReasonContext.Provider>
        </div>
      </div>
      {reason ? <div className="vli-error vli-inline__error">{reason}</div> : null}
    </>
  );
}

export function SubHeading({ children }: { children?: ReactNode }) {
  return <h4 className="vli-subheading">{children}</h4>;
}

export function ControlFrame({
  unit,
  numeric,
  disabled,
  leading,
  children,
}: {
  unit?: ReactNode;
  numeric?: boolean;
  disabled?: boolean;
  leading?: ReactNode;
  children?: ReactNode;
}) {
  const classes = ['vli-control', numeric && 'vli-control--numeric', disabled && 'is-disabled'].filter(Boolean).join(' ');
  return (
    <div className={classes}>
      {leading ? <span className="vli-control__lead">{leading}</span> : null}
      <FieldUnitContext.Provider value={typeof unit === 'string' && unit !== '' ? unit : null}>{children}</FieldUnitContext.Provider>
      {unit ? <span className="vli-control__unit">{unit}</span> : null}
    </div>
  );
}

export function SelectFrame({ disabled, children, ...native }: SelectHTMLAttributes<HTMLSelectElement>) {
  return (
    <div className={disabled ? 'vli-control vli-select is-disabled' : 'vli-control vli-select'}>
      <select disabled={disabled} {...native}>
        {children}
      </select>
      <ChevronDownIcon />
    </div>
  );
}

export function ReadOnlyValue({ children }: { children?: ReactNode }) {
  return <div className="vli-readonly">{children}</div>;
}

export interface SegmentOption<V> {
  value: V;
  label: ReactNode;
  testId?: string;
}

/** A radio group of buttons: one Tab stop, and the arrow keys, Home and End move the choice. */
export function Segmented<V>({
  options,
  value,
  onChange,
  disabled,
  ariaLabel,
  fit,
  assist,
}: {
  options: SegmentOption<V>[];
  value: V;
  onChange: (value: V) => void;
  disabled?: boolean;
  ariaLabel?: string;
  fit?: boolean;
  assist?: string;
}) {
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const chosen = options.findIndex((o) => Object.is(o.value, value));
  const stop = chosen >= 0 ? chosen : 0;

  const choose = (index: number) => {
    const option = options[index];
    if (!option || disabled) return;
    onChange(option.value);
    buttons.current[index]?.focus();
  };

  const onKeyDown = (event: KeyboardEvent, index: number) => {
    const last = options.length - 1;
    const moves: Record<string, number> = {
      ArrowRight: index === last ? 0 : index + 1,
      ArrowDown: index === last ? 0 : index + 1,
      ArrowLeft: index === 0 ? last : index - 1,
      ArrowUp: index === 0 ? last : index - 1,
      Home: 0,
      End: last,
    };
    const target = moves[event.key];
    if (target === undefined) return;
    event.preventDefault();
    choose(target);
  };

  return (
    <div className={fit ? 'vli-seg vli-seg--fit' : 'vli-seg'} role="radiogroup" aria-label={ariaLabel} data-assist={assist}>
      {options.map((option, i) => (
        <button
          key={i}
          ref={(element) => {
            buttons.current[i] = element;
          }}
          type="button"
          role="radio"
          aria-checked={i === chosen}
          tabIndex={i === stop ? 0 : -1}
          disabled={disabled}
          data-testid={option.testId}
          className={i === chosen ? 'vli-seg__btn is-active' : 'vli-seg__btn'}
          onClick={() => choose(i)}
          onKeyDown={(event) => onKeyDown(event, i)}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}

export function Toggle({
  label,
  info,
  hint,
  checked,
  onChange,
  disabled,
  testId,
}: {
  label: ReactNode;
  info?: InfoSpec;
  hint?: ReactNode;
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
  testId?: string;
}) {
  const id = useId();
  return (
    <label className="vli-toggle" htmlFor={id}>
      <span className="vli-toggle__text">
        <span className="vli-toggle__title">
          {label}
          <Info info={info} />
        </span>
        {hint ? <span className="vli-hint">{hint}</span> : null}
      </span>
      <input
        id={id}
        type="checkbox"
        role="switch"
        className="vli-switch"
        checked={checked}
        disabled={disabled}
        data-testid={testId}
        onChange={(event) => {
          onChange(event.target.checked);
          event.target.focus();
        }}
      />
    </label>
  );
}

export type ChipTone = 'neutral' | 'accent' | 'success' | 'warning' | 'danger';

export function Chip({ tone = 'neutral', icon, title, children }: { tone?: ChipTone; icon?: ReactNode; title?: string; children?: ReactNode }) {
  const classes = ['vli-chip', tone !== 'neutral' && `vli-chip--${tone}`, icon && 'vli-chip--icon'].filter(Boolean).join(' ');
  return (
    <span className={classes} title={title}>
      {icon}
      {children}
    </span>
  );
}

export function ActionFooter({
  onDelete,
  deleteLabel,
  deleteTestId,
  dirty,
  dirtyLabel,
  children,
}: {
  onDelete?: () => void;
  deleteLabel?: string;
  deleteTestId?: string;
  dirty?: boolean;
  dirtyLabel?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <div className="vli-actions">
      {onDelete ? (
        <button
          type="button"
          className="vli-icon-btn vli-icon-btn--danger"
          aria-label={deleteLabel}
          title={deleteLabel}
          data-testid={deleteTestId}
          onClick={onDelete}
        >
          <TrashIcon />
        </button>
      ) : null}
      <div className="vli-actions__status">
        {dirty ? (
          <>
            <span className="vli-dirty-dot" />
            {dirtyLabel}
          </>
        ) : null}
      </div>
      {children}
    </div>
  );
}

export function EmptyNote({ children }: { children?: ReactNode }) {
  return <div className="vli-empty">{children}</div>;
}

export function PickGuide({
  title,
  text,
  step,
  steps,
  stepLabel,
  cancelLabel,
  onCancel,
}: {
  title: ReactNode;
  text?: ReactNode;
  step: number;
  steps: number;
  stepLabel?: ReactNode;
  cancelLabel: ReactNode;
  onCancel: () => void;
}) {
  return (
    <div className="vli-form">
      <div className="vli-guide" data-testid="pick-guide">
        <div className="vli-guide__title">{title}</div>
        {text ? <div className="vli-guide__text">{text}</div> : null}
        <div className="vli-guide__steps">
          {Array.from({ length: steps }, (_, i) => (
            <span key={i} className={i < step ? 'vli-guide__dot is-done' : 'vli-guide__dot'}>
              {i < step ? <CheckIcon size={8} /> : null}
            </span>
          ))}
          {stepLabel ? <span className="vli-guide__label">{stepLabel}</span> : null}
        </div>
        <button type="button" className="vli-btn vli-btn--block" onClick={onCancel}>
          <CloseIcon />
          {cancelLabel}
        </button>
      </div>
    </div>
  );
}
