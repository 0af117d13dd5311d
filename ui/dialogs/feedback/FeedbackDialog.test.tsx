// @vitest-environment jsdom
import { act, cleanup, fireEvent } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { renderWithTexts } from '../../kit/testing';
import { createBridge, useBridge } from '../../state/bridge';
import { applyUpdate, resetMirror } from '../../state/mirror';
import { openFeedback, useDocumentDialogs } from '../documentDialogs';
import { FeedbackDialog } from './FeedbackDialog';

let calls: { cmd: string; args: Record<string, unknown> }[];
let answers: Record<string, unknown>;

beforeEach(() => {
  calls = [];
  answers = {};
  localStorage.clear();
  resetMirror();
  useBridge(
    createBridge({
      async post({ cmd, args }) {
        calls.push({ cmd, args: args as Record<string, unknown> });
        const answer = answers[cmd];
        if (answer instanceof Error) return { ok: false, error: answer.message };
        return { ok: true, value: answer ?? null };
      },
    }),
  );
});
afterEach(() => {
  cleanup();
  useDocumentDialogs.setState({ feedback: null });
});

const el = <T extends HTMLElement>(id: string) => document.querySelector(`[data-testid="${id}"]`) as T;
const type = (id: string, value: string) => fireEvent.change(el(id), { target: { value } });
const sent = (cmd: string) => calls.filter((c) => c.cmd === cmd);

async function fillAndSend(message = 'The points stick') {
  type('feedback-name', 'Ann');
  type('feedback-email', 'ann@example.org');
  type('feedback-message', message);
  await act(async () => el('feedback-send').click());
}

describe('the feedback dialog', () => {
  it('with no track and no locomotive offers no project, and sends none', async () => {
    await renderWithTexts(<FeedbackDialog screenshot={null} onClose={() => {}} />);
    const project = el<HTMLInputElement>('feedback-include-project');
    expect(project.disabled).toBe(true);
    expect(project.checked).toBe(false);
    expect(el<HTMLInputElement>('feedback-include-screenshot').disabled).toBe(true);
    answers.submit_feedback = { status: 'sent' };
    await fillAndSend();
    expect((sent('submit_feedback')[0].args.input as { include_project: boolean }).include_project).toBe(false);
    expect(el('feedback-done').textContent).toBe('Your report has been sent.');
  });

  it('shows the message error on the first send without calling the back end, and drops it as soon as one is typed', async () => {
    applyUpdate('infra.tracks.entities', { 1: { id: 1 } });
    await renderWithTexts(<FeedbackDialog screenshot="data:image/png;base64,AA" onClose={() => {}} />);
    await fillAndSend('   ');
    expect(sent('submit_feedback')).toHaveLength(0);
    expect(document.body.textContent).toContain('Describe the problem or the idea.');
    type('feedback-message', 'x');
    expect(document.body.textContent).not.toContain('Describe the problem or the idea.');
    expect(el('feedback-screenshot')).not.toBeNull();
  });

  it('a suggestion changes the placeholder and the name of the archive', async () => {
    await renderWithTexts(<FeedbackDialog screenshot={null} onClose={() => {}} />);
    await act(async () => el('feedback-kind-suggestion').click());
    expect(el<HTMLTextAreaElement>('feedback-message').placeholder).toBe('What would you like Velmora to do, and what for?');
    answers['plugin:dialog|save'] = '/tmp/report.zip';
    type('feedback-name', 'Ann');
    type('feedback-email', 'ann@example.org');
    type('feedback-message', 'More trains');
    await act(async () => el('feedback-export').click());
    const options = sent('plugin:dialog|save')[0].args.options as { defaultPath: string };
    expect(options.defaultPath).toMatch(/^Velmora-idea-\d{4}-\d\d-\d\d-\d\dh\d\d\.zip$/);
    expect(sent('export_feedback')[0].args.path).toBe('/tmp/report.zip');
    expect(el('feedback-status').textContent).toContain('support@velmora.app');
    expect(JSON.parse(localStorage.getItem('velmora.feedback.contact') ?? '')).toEqual({ name: 'Ann', email: 'ann@example.org' });
  });

  it.each([
    [{ status: 'rejected', message: 'Message too long' }, 'The report could not be sent: Message too long. Save it as a file'],
    [new Error('offline'), 'The report could not be sent: offline.'],
  ])('a refusal %j stays open with the reason', async (answer, text) => {
    answers.submit_feedback = answer;
    await renderWithTexts(<FeedbackDialog screenshot={null} onClose={() => {}} />);
    await fillAndSend();
    expect(el('feedback-status').textContent).toContain(text);
    expect(el<HTMLButtonElement>('feedback-send').disabled).toBe(false);
  });

  it('after "queued" says the report goes later', async () => {
    answers.submit_feedback = { status: 'queued' };
    await renderWithTexts(<FeedbackDialog screenshot={null} onClose={() => {}} />);
    await fillAndSend();
    expect(el('feedback-done').textContent).toContain('as soon as it is');
  });

  it('takes one capture per opening', () => {
    let captures = 0;
    const capture = () => `data:image/png;base64,${++captures}`;
    openFeedback(capture);
    openFeedback(capture);
    expect(captures).toBe(1);
    expect(useDocumentDialogs.getState().feedback).toEqual({ screenshot: 'data:image/png;base64,1' });
  });
});
