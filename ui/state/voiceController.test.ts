import { afterEach, describe, expect, it, vi } from 'vitest';

import { initialMirror } from './mirror';
import { createSpeechCapture, ScriptedCapture } from './voiceCapture';
import { VoiceController } from './voiceController';
import type { VoiceLogEntry } from './voiceLog';

type Answers = Record<string, (args: Record<string, unknown>) => unknown>;

function setUp(answers: Answers = {}) {
  const capture = new ScriptedCapture();
  const sent: [string, Record<string, unknown>][] = [];
  const logged: VoiceLogEntry[] = [];
  const mirror = initialMirror();
  mirror.locomotives.entities = { '2': { id: 2, name: 'BB67000' } };
  mirror.infra.blocks.entities = { '5': { id: 5, name: 'Quai 1' } };
  const defaults: Answers = {
    check_voice_model_status: () => true,
    parse_voice_command: () => '{"action":"START","locomotive":"BB67000"}',
  };
  const invoke = async <T,>(cmd: string, args: Record<string, unknown> = {}): Promise<T> => {
    sent.push([cmd, args]);
    const answer = answers[cmd] ?? defaults[cmd];
    return (answer ? await answer(args) : null) as T;
  };
  const pending: (() => void)[] = [];
  const controller = new VoiceController({
    capture,
    invoke,
    mirror: () => mirror,
    t: (key, options) => (typeof options['defaultValue'] === 'string' ? options['defaultValue'] : `${key} ${JSON.stringify(options)}`),
    log: (entry) => logged.push(entry),
    later: (run) => pending.push(run),
  });
  const commands = () => sent.map(([cmd]) => cmd);
  return { capture, controller, sent, logged, pending, commands };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('the voice button', () => {
  it('listens, interprets, and carries out the confirmed command with a log entry', async () => {
    const { capture, controller, logged, sent } = setUp();
    await controller.click();
    expect(controller.snapshot().status).toBe('recording');
    capture.onResult?.({ transcript: 'démarre la', isFinal: false });
    expect(controller.snapshot()).toMatchObject({ status: 'recording', transcription: 'démarre la' });
    capture.say('Démarre la BB67000');
    expect(controller.snapshot().status).toBe('parsing');
    await settle();
    expect(controller.snapshot()).toMatchObject({ status: 'ready', command: { action: 'START', locomotive: { name: 'BB67000', id: 2 } } });
    await controller.confirm();
    expect(sent.at(-1)).toEqual(['set_locomotive_speed', { id: 2, speed: 100 }]);
    expect(controller.snapshot()).toEqual({ status: 'OFF', transcription: '', command: null });
    expect(logged.map((e) => [e.severity, e.source, e.key, e.message])).toEqual([
      ['Info', 'Voice', 'voice.command', 'voice.logs.loco_started {"name":"BB67000"}'],
    ]);
  });

  it('asks for the installation when the model is missing, without listening', async () => {
    const { capture, controller } = setUp({ check_voice_model_status: () => false });
    await controller.click();
    expect(capture.active).toBe(false);
    expect(controller.snapshot()).toMatchObject({ status: 'ready', command: { action: 'UNKNOWN', originalText: '', error: 'voice.error.model_missing' } });
  });

  it('listens anyway when the status check itself fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { capture, controller } = setUp({ check_voice_model_status: () => Promise.reject(new Error('gone')) });
    await controller.click();
    expect(capture.active).toBe(true);
    expect(controller.snapshot().status).toBe('recording');
    expect(console.error).toHaveBeenCalledWith('Failed to check voice model status:', expect.any(Error));
  });

  it.each([
    ['aborted', 'recording', 0],
    ['no-speech', 'OFF', 1],
  ])('after the recognition error %s is %s', async (code, status, entries) => {
    const { capture, controller, logged } = setUp();
    await controller.click();
    capture.onError?.(code);
    expect(controller.snapshot().status).toBe(status);
    expect(logged).toHaveLength(entries);
    if (entries) expect(logged[0]).toMatchObject({ severity: 'Error', message: `voice.logs.recognition_error {"error":"${code}"}` });
  });

  it('logs a Warning for a reply with no action and cannot confirm it', async () => {
    const { capture, controller, logged, commands } = setUp({ parse_voice_command: () => 'je ne sais pas' });
    await controller.click();
    capture.say('chante');
    await settle();
    expect(controller.snapshot()).toMatchObject({ status: 'ready', command: { action: 'UNKNOWN', originalText: 'chante' } });
    expect(logged.map((e) => [e.severity, e.message])).toEqual([['Warning', 'voice.logs.unrecognized {"text":"chante"}']]);
    await controller.confirm();
    expect(commands()).not.toContain('set_locomotive_speed');
  });

  it('keeps a failed execution in the dialog as the command error', async () => {
    const { capture, controller, logged } = setUp({ set_locomotive_speed: () => Promise.reject('locomotive is derailed') });
    await controller.click();
    capture.say('démarre');
    await settle();
    await controller.confirm();
    expect(controller.snapshot()).toMatchObject({ status: 'ready', command: { error: 'locomotive is derailed' } });
    expect(logged.map((e) => [e.severity, e.message])).toEqual([['Error', 'voice.execution_error {"error":"locomotive is derailed"}']]);
  });

  it('creates the travel request and sends its id to goto', async () => {
    const { capture, controller, sent } = setUp({
      parse_voice_command: () => '{"action":"TRAVEL","locomotive":"BB67000","block":"Quai 1"}',
      create_travel_request: () => 31,
    });
    await controller.click();
    capture.say('envoie');
    await settle();
    await controller.confirm();
    expect(sent.slice(-2)).toEqual([
      ['create_travel_request', { locomotiveId: 2, targetBlockId: 5, exitSide: null, targetSide: null }],
      ['goto', { id: 31 }],
    ]);
    expect(controller.snapshot().status).toBe('OFF');
  });

  it('retries: clears the command, checks the model, listens again 100 ms later', async () => {
    const { capture, controller, pending, commands } = setUp({ parse_voice_command: () => 'rien' });
    await controller.click();
    capture.say('rien');
    await settle();
    await controller.retry();
    expect(controller.snapshot()).toEqual({ status: 'recording', transcription: '', command: null });
    expect(commands().filter((c) => c === 'check_voice_model_status')).toHaveLength(2);
    expect(capture.active).toBe(false);
    pending.forEach((run) => run());
    expect(capture.active).toBe(true);
  });

  it('a click while listening stops, and cancel clears everything', async () => {
    const { capture, controller } = setUp();
    await controller.click();
    await controller.click();
    expect(capture.active).toBe(false);
    expect(controller.snapshot().status).toBe('OFF');
    await controller.click();
    capture.onResult?.({ transcript: 'dém', isFinal: false });
    controller.cancel();
    expect(controller.snapshot()).toEqual({ status: 'OFF', transcription: '', command: null });
  });

  it('drops the answer of a sentence cancelled while it was interpreted', async () => {
    let answer: (reply: string) => void = () => {};
    const { capture, controller } = setUp({ parse_voice_command: () => new Promise((resolve) => (answer = resolve)) });
    await controller.click();
    capture.say('démarre');
    controller.cancel();
    answer('{"action":"START","locomotive":"BB67000"}');
    await settle();
    expect(controller.snapshot()).toEqual({ status: 'OFF', transcription: '', command: null });
  });
});

describe('the recogniser', () => {
  afterEach(() => vi.restoreAllMocks());

  it('without speech recognition: a click logs that it is not supported and says so at once, without listening', async () => {
    const capture = createSpeechCapture({ scope: {}, automation: false });
    expect(capture.supported).toBe(false);
    expect(() => capture.start()).not.toThrow();
    const logged: VoiceLogEntry[] = [];
    const sent: string[] = [];
    const controller = new VoiceController({
      capture,
      invoke: async <T,>(cmd: string) => (sent.push(cmd), true) as T,
      mirror: () => initialMirror(),
      t: (key) => key,
      log: (entry) => logged.push(entry),
    });
    await controller.click();
    expect(controller.snapshot()).toEqual({ status: 'ready', transcription: '', command: { action: 'UNKNOWN', originalText: '', error: 'voice.logs.not_supported' } });
    expect(logged.map((e) => [e.severity, e.key, e.source, e.message])).toEqual([['Error', 'voice.logs.not_supported', 'Voice', undefined]]);
    expect(sent).toEqual([]);
    controller.cancel();
    expect(controller.snapshot().status).toBe('OFF');
  });

  it('takes the prefixed engine, listens for one French sentence and hands on the last result', () => {
    const made: Record<string, unknown>[] = [];
    class Recognition {
      continuous = true;
      interimResults = false;
      lang = '';
      onresult: ((event: unknown) => void) | null = null;
      onend = null;
      onerror = null;
      constructor() {
        made.push(this as unknown as Record<string, unknown>);
      }
      start() {}
      stop() {}
    }
    const capture = createSpeechCapture({ scope: { webkitSpeechRecognition: Recognition as never }, automation: false });
    expect(made[0]).toMatchObject({ continuous: false, interimResults: true, lang: 'fr-FR' });
    const results: unknown[] = [];
    capture.onResult = (r) => results.push(r);
    const result = (transcript: string, isFinal: boolean) => Object.assign([{ transcript }, { transcript: 'other' }], { isFinal });
    (made[0] as unknown as Recognition).onresult?.({ results: [result('dé', false), result('démarre', true)] });
    expect(results).toEqual([{ transcript: 'démarre', isFinal: true }]);
  });

  it('under automation gives the harness a way to speak to the listening recogniser', () => {
    const scope: { __velmoraVoice?: { say(t: string): boolean; listening(): boolean } } = {};
    const capture = createSpeechCapture({ scope, automation: true });
    const heard: string[] = [];
    capture.onResult = (r) => heard.push(r.transcript);
    expect(scope.__velmoraVoice?.say('trop tôt')).toBe(false);
    capture.start();
    expect(scope.__velmoraVoice?.listening()).toBe(true);
    expect(scope.__velmoraVoice?.say('démarre')).toBe(true);
    expect(heard).toEqual(['démarre']);
  });
});
