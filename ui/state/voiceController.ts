// The voice button's life: listening, interpreting, confirming and carrying out one sentence at
// a time. A plain object, so that the component only draws it and the tests drive it directly.
import { errorText, type Translate } from './errors';
import type { ProjectMirror } from './mirror';
import { notSupportedEntry, type SpeechCapture } from './voiceCapture';
import {
  MODEL_MISSING,
  NOT_SUPPORTED,
  canConfirm,
  executionPlan,
  parseVoiceCommand,
  runPlan,
  type Invoke,
  type ResolvedVoiceCommand,
} from './voiceCommand';
import { voiceLogEntry, type VoiceLogEntry, type VoiceSeverity } from './voiceLog';

export type VoiceStatus = 'OFF' | 'recording' | 'parsing' | 'ready';

export interface VoiceSnapshot {
  status: VoiceStatus;
  transcription: string;
  command: ResolvedVoiceCommand | null;
}

export interface VoiceDeps {
  capture: SpeechCapture;
  invoke: Invoke;
  mirror: () => ProjectMirror;
  t: Translate;
  log: (entry: VoiceLogEntry) => void;
  /** Waits before listening again after a retry (the recogniser needs its previous run ended). */
  later?: (run: () => void, ms: number) => void;
}

export class VoiceController {
  private state: VoiceSnapshot = { status: 'OFF', transcription: '', command: null };
  private readonly listeners = new Set<() => void>();
  // Each listening gets a number; what an older one delivers late is dropped.
  private run = 0;

  constructor(private readonly deps: VoiceDeps) {
    deps.capture.onResult = (result) => {
      if (this.state.status !== 'recording') return;
      this.set({ transcription: result.transcript });
      if (result.isFinal) void this.interpret(result.transcript);
    };
    deps.capture.onEnd = () => {};
    deps.capture.onError = (code) => {
      if (code === 'aborted') return;
      this.log('Error', 'voice.logs.recognition_error', { error: code });
      this.set({ status: 'OFF' });
    };
  }

  snapshot = (): VoiceSnapshot => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  async click(): Promise<void> {
    if (this.state.status !== 'OFF') {
      this.deps.capture.stop();
      this.run += 1;
      this.set({ status: 'OFF' });
      return;
    }
    if (!this.deps.capture.supported) {
      this.deps.log(notSupportedEntry());
      this.set({ status: 'ready', transcription: '', command: { action: 'UNKNOWN', originalText: '', error: NOT_SUPPORTED } });
      return;
    }
    if (await this.prepare()) {
      this.set({ status: 'recording' });
      this.deps.capture.start();
    }
  }

  async retry(): Promise<void> {
    if (!(await this.prepare())) return;
    this.set({ status: 'recording' });
    const later = this.deps.later ?? ((run, ms) => setTimeout(run, ms));
    const run = this.run;
    later(() => {
      if (this.run === run && this.state.status === 'recording') this.deps.capture.start();
    }, 100);
  }

  cancel(): void {
    this.deps.capture.stop();
    this.run += 1;
    this.set({ status: 'OFF', command: null, transcription: '' });
  }

  /** Carries out the shown command; a failure stays in the dialog as the command's error. */
  async confirm(): Promise<void> {
    const command = this.state.command;
    if (this.state.status !== 'ready' || !canConfirm(command)) return;
    const plan = executionPlan(command);
    try {
      await runPlan(plan, this.deps.invoke);
    } catch (failure) {
      const text = errorText(failure, this.deps.t);
      this.log('Error', 'voice.execution_error', { error: text });
      if (this.state.command === command) this.set({ command: { ...command, error: text } });
      return;
    }
    if (plan.log) this.log('Info', plan.log.key, plan.log.params);
    if (this.state.command === command) this.set({ status: 'OFF', command: null, transcription: '' });
  }

  dispose(): void {
    this.run += 1;
    this.deps.capture.stop();
    this.listeners.clear();
  }

  /** Clears the last sentence and checks the model; false when the installation is needed. */
  private async prepare(): Promise<boolean> {
    this.run += 1;
    const run = this.run;
    this.set({ command: null, transcription: '' });
    try {
      const installed = await this.deps.invoke<boolean>('check_voice_model_status');
      if (run !== this.run) return false;
      if (installed === false) {
        this.set({ status: 'ready', command: { action: 'UNKNOWN', originalText: '', error: MODEL_MISSING } });
        return false;
      }
    } catch (error) {
      console.error('Failed to check voice model status:', error);
    }
    return run === this.run;
  }

  private async interpret(sentence: string): Promise<void> {
    const run = this.run;
    this.set({ status: 'parsing' });
    let command: ResolvedVoiceCommand;
    try {
      command = await parseVoiceCommand(sentence, this.deps.invoke, this.deps.mirror);
    } catch (error) {
      if (run !== this.run) return;
      this.log('Error', 'voice.logs.parsing_error', { error: String(error) });
      this.set({ status: 'ready' });
      return;
    }
    if (run !== this.run) return;
    this.set({ command, status: 'ready' });
    if (command.action === 'UNKNOWN') this.log('Warning', 'voice.logs.unrecognized', { text: sentence });
  }

  private log(severity: VoiceSeverity, key: string, params: Record<string, string>): void {
    this.deps.log(voiceLogEntry(severity, this.deps.t(key, params)));
  }

  private set(change: Partial<VoiceSnapshot>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }
}
