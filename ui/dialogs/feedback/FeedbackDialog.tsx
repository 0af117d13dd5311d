// A problem report or an idea, sent to the product's web site or saved as a zip archive, with the
// project, the console log and a capture of the view attached on request.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { CheckIcon, DownloadIcon, FlagIcon, SendIcon } from '../../kit/icons';
import { Field, Row, Segmented, Toggle } from '../../kit/inspector';
import { InfoTip } from '../../kit/InfoTip';
import { Modal } from '../../kit/Modal';
import { dialog, invoke } from '../../state/bridge';
import { errorText, type Translate } from '../../state/errors';
import { useMirror } from '../../state/mirror';
import { useProgramSettings } from '../../state/programSettings';
import '../documents.css';
import {
  exportFileName,
  feedbackInput,
  formErrors,
  isValid,
  projectAvailable,
  readContact,
  submitOutcome,
  writeContact,
  type FeedbackForm,
  type FeedbackKind,
} from './feedbackRules';

type Status = { kind: 'error' | 'info'; text: string } | null;

function DoneView({ done, onClose }: { done: 'sent' | 'queued'; onClose: () => void }) {
  const { t } = useTranslation();
  const close = useRef<HTMLButtonElement>(null);
  return (
    <Modal
      open
      onClose={onClose}
      title={t(done === 'sent' ? 'feedback.sent_title' : 'feedback.queued_title')}
      icon={<CheckIcon size={18} />}
      size="sm"
      closable
      closeLabel={t('common.close')}
      testId="feedback-dialog"
      initialFocus={close}
      actions={
        <>
          <span className="vld__spacer" />
          <button ref={close} type="button" className="vli-btn vli-btn--primary" onClick={onClose}>
            {t('common.close')}
          </button>
        </>
      }
    >
      <span data-testid="feedback-done">{t(done === 'sent' ? 'feedback.sent' : 'feedback.queued')}</span>
    </Modal>
  );
}

export function FeedbackDialog({ screenshot, onClose }: { screenshot: string | null; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const tr = t as unknown as Translate;
  const supportEmail = useProgramSettings((s) => s.supportEmail);
  const [initial] = useState(readContact);
  const [form, setForm] = useState<FeedbackForm>(() => ({
    kind: 'bug',
    name: initial.name,
    email: initial.email,
    message: '',
    includeProject: true,
    includeLogs: true,
    includeScreenshot: screenshot !== null,
  }));
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState<Status>(null);
  const [done, setDone] = useState<'sent' | 'queued' | null>(null);
  const [showErrors, setShowErrors] = useState(false);
  const mounted = useRef(true);
  const nameField = useRef<HTMLInputElement>(null);
  const messageField = useRef<HTMLTextAreaElement>(null);
  const hasProject = useMirror((m) => projectAvailable(m.infra.tracks.entities as Record<string, unknown> | undefined, m.locomotives.entities as Record<string, unknown> | undefined));

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const errors = formErrors(form);
  const shown = showErrors ? errors : {};
  const set = <K extends keyof FeedbackForm>(key: K, value: FeedbackForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const input = () => feedbackInput(form, hasProject, screenshot, i18n.language || 'en');

  // Both ways out start alike: nothing goes while a field is wrong or a command runs.
  const ready = () => {
    if (!isValid(errors)) {
      setShowErrors(true);
      return false;
    }
    if (busy) return false;
    writeContact(form);
    return true;
  };

  const send = async () => {
    if (!ready()) return;
    setBusy(true);
    setStatus(null);
    try {
      const outcome = submitOutcome(await invoke('submit_feedback', { input: input() }));
      if (!mounted.current) return;
      if ('done' in outcome) setDone(outcome.done);
      else setStatus({ kind: 'error', text: t('feedback.rejected', { error: outcome.error }) });
    } catch (failure) {
      console.error('Failed to send the report:', failure);
      if (mounted.current) setStatus({ kind: 'error', text: t('feedback.rejected', { error: errorText(failure, tr) }) });
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  const save = async () => {
    if (!ready()) return;
    const path = await dialog
      .save({ defaultPath: exportFileName(form.kind, new Date()), filters: [{ name: 'Zip', extensions: ['zip'] }] })
      .catch((failure: unknown) => {
        console.error('Failed to open the save dialog:', failure);
        return null;
      });
    if (!path || !mounted.current) return;
    setBusy(true);
    try {
      await invoke('export_feedback', { input: input(), path });
      if (mounted.current) setStatus({ kind: 'info', text: t('feedback.exported', { email: supportEmail }) });
    } catch (failure) {
      console.error('Failed to save the report:', failure);
      if (mounted.current) setStatus({ kind: 'error', text: t('feedback.export_error', { error: errorText(failure, tr) }) });
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  if (done) return <DoneView done={done} onClose={onClose} />;

  return (
    <Modal
      open
      onClose={onClose}
      title={t('feedback.title')}
      subtitle={t('feedback.subtitle')}
      icon={<FlagIcon size={18} />}
      size="md"
      closable
      dismissOnBackdrop={false}
      closeLabel={t('common.close')}
      className="feedback-dialog"
      testId="feedback-dialog"
      initialFocus={initial.name ? messageField : nameField}
      actions={
        <>
          <span className={status?.kind === 'error' ? 'vld__status vld__status--error' : 'vld__status'} role="status" data-testid="feedback-status">
            {status?.text ?? ''}
          </span>
          <button type="button" className="vli-btn" disabled={busy} data-testid="feedback-export" onClick={() => void save()}>
            <DownloadIcon size={14} />
            {t('feedback.export')}
          </button>
          <button type="button" className="vli-btn vli-btn--primary" disabled={busy} data-testid="feedback-send" onClick={() => void send()}>
            <SendIcon size={14} />
            {busy ? t('feedback.sending') : t('feedback.send')}
          </button>
        </>
      }
    >
      <div className="vli-stack">
        <Field label={t('feedback.kind')}>
          <Segmented<FeedbackKind>
            ariaLabel={t('feedback.kind')}
            value={form.kind}
            onChange={(kind) => set('kind', kind)}
            options={[
              { value: 'bug', label: t('feedback.kind_bug'), testId: 'feedback-kind-bug' },
              { value: 'suggestion', label: t('feedback.kind_suggestion'), testId: 'feedback-kind-suggestion' },
            ]}
          />
        </Field>
        <Row>
          <Field label={t('feedback.name')} htmlFor="feedback-name" error={shown.name ? t(shown.name) : undefined}>
            <input ref={nameField} id="feedback-name" type="text" autoComplete="name" data-testid="feedback-name" value={form.name} onChange={(e) => set('name', e.target.value)} />
          </Field>
          <Field label={t('feedback.email')} htmlFor="feedback-email" error={shown.email ? t(shown.email) : undefined}>
            <input id="feedback-email" type="email" className="vli-control" autoComplete="email" data-testid="feedback-email" value={form.email} onChange={(e) => set('email', e.target.value)} />
          </Field>
        </Row>
        <Field label={t('feedback.message')} htmlFor="feedback-message" error={shown.message ? t(shown.message) : undefined}>
          <textarea
            ref={messageField}
            id="feedback-message"
            className="vli-textarea"
            rows={7}
            data-testid="feedback-message"
            placeholder={t(form.kind === 'bug' ? 'feedback.message_placeholder_bug' : 'feedback.message_placeholder_suggestion')}
            value={form.message}
            onChange={(e) => set('message', e.target.value)}
          />
        </Field>
        <Toggle
          label={t('feedback.include_project')}
          info={{ label: t('common.more_info'), text: t('feedback.include_project_info') }}
          hint={hasProject ? undefined : t('feedback.no_project')}
          checked={hasProject && form.includeProject}
          disabled={!hasProject}
          testId="feedback-include-project"
          onChange={(on) => set('includeProject', on)}
        />
        <Toggle label={t('feedback.include_logs')} checked={form.includeLogs} testId="feedback-include-logs" onChange={(on) => set('includeLogs', on)} />
        <Toggle
          label={t('feedback.include_screenshot')}
          hint={screenshot ? undefined : t('feedback.no_screenshot')}
          checked={screenshot !== null && form.includeScreenshot}
          disabled={screenshot === null}
          testId="feedback-include-screenshot"
          onChange={(on) => set('includeScreenshot', on)}
        />
        {screenshot && form.includeScreenshot ? <img className="feedback-screenshot" src={screenshot} alt={t('feedback.include_screenshot')} data-testid="feedback-screenshot" /> : null}
        <div className="vld__hint">
          {t('feedback.also_sent')}{' '}
          <InfoTip label={t('common.more_info')}>{t('feedback.also_sent_info')}</InfoTip>
        </div>
      </div>
    </Modal>
  );
}
