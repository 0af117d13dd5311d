// The listening side of voice commands behind one small interface: the web view's own speech
// recognition where the engine has one, nothing where it has not (WebKitGTK has none), and under
// automation a recogniser that the end-to-end suite hands its sentences to.
import type { VoiceLogEntry } from './voiceLog';

export interface SpeechResult {
  transcript: string;
  isFinal: boolean;
}

export interface SpeechCapture {
  /** False when the engine has no speech recognition: then nothing ever listens. */
  readonly supported: boolean;
  start(): void;
  stop(): void;
  onResult: ((result: SpeechResult) => void) | null;
  onEnd: (() => void) | null;
  onError: ((code: string) => void) | null;
}

interface RecognitionLike {
  continuous: boolean;
  interimResults: boolean;
  lang: string;
  start(): void;
  stop(): void;
  onresult: ((event: { results: ArrayLike<ArrayLike<{ transcript: string }> & { isFinal: boolean }> }) => void) | null;
  onend: (() => void) | null;
  onerror: ((event: { error: string }) => void) | null;
}

type RecognitionConstructor = new () => RecognitionLike;

interface SpeechWindow {
  SpeechRecognition?: RecognitionConstructor;
  webkitSpeechRecognition?: RecognitionConstructor;
  __velmoraVoice?: AutomationVoice;
}

/** What the automation harness uses to speak: the sentence goes to the recogniser listening now. */
export interface AutomationVoice {
  say(transcript: string): boolean;
  listening(): boolean;
}

class BaseCapture implements SpeechCapture {
  readonly supported: boolean = true;
  onResult: ((result: SpeechResult) => void) | null = null;
  onEnd: (() => void) | null = null;
  onError: ((code: string) => void) | null = null;
  start(): void {}
  stop(): void {}
}

class EngineCapture extends BaseCapture {
  private readonly recognition: RecognitionLike;
  constructor(Recognition: RecognitionConstructor, language: string) {
    super();
    this.recognition = new Recognition();
    this.recognition.continuous = false;
    this.recognition.interimResults = true;
    this.recognition.lang = language;
    this.recognition.onresult = (event) => {
      const last = event.results[event.results.length - 1];
      if (!last?.[0]) return;
      this.onResult?.({ transcript: last[0].transcript, isFinal: last.isFinal });
    };
    this.recognition.onend = () => this.onEnd?.();
    this.recognition.onerror = (event) => this.onError?.(event.error);
  }
  override start(): void {
    try {
      this.recognition.start();
    } catch (error) {
      // Started twice: the engine refuses, the first listening goes on.
      console.error('Speech recognition could not start:', error);
    }
  }
  override stop(): void {
    this.recognition.stop();
  }
}

/** A recogniser driven from outside: the tests' own, and the automation harness's. */
export class ScriptedCapture extends BaseCapture {
  active = false;
  override start(): void {
    this.active = true;
  }
  override stop(): void {
    this.active = false;
  }
  /** Hands a final result to the listener; false when nothing is listening. */
  say(transcript: string): boolean {
    if (!this.active) return false;
    this.active = false;
    this.onResult?.({ transcript, isFinal: true });
    this.onEnd?.();
    return true;
  }
}

/** Under automation a suite can ask for the engine's own recognition, to meet the page as users do. */
export const ENGINE_RECOGNITION_KEY = 'velmora-automation-engine-recognition';

function automated(): boolean {
  if (typeof navigator === 'undefined' || navigator.webdriver !== true) return false;
  try {
    return globalThis.localStorage?.getItem(ENGINE_RECOGNITION_KEY) !== 'true';
  } catch {
    return true;
  }
}

class UnsupportedCapture extends BaseCapture {
  override readonly supported = false;
}

/** The log entry that says the engine cannot listen. */
export function notSupportedEntry(now: Date = new Date()): VoiceLogEntry {
  return { id: now.getTime(), timestamp: now.toLocaleTimeString(), severity: 'Error', key: 'voice.logs.not_supported', params: {}, source: 'Voice' };
}

function automationCapture(scope: SpeechWindow): SpeechCapture {
  const capture = new ScriptedCapture();
  scope.__velmoraVoice = { say: (text) => capture.say(text), listening: () => capture.active };
  return capture;
}

export interface CaptureOptions {
  language?: string;
  scope?: SpeechWindow;
  automation?: boolean;
}

/**
 * The recogniser of the voice button. Without speech recognition in the engine it stays inert and
 * says so: the controller logs it and tells the user when the microphone is clicked.
 */
export function createSpeechCapture(options: CaptureOptions = {}): SpeechCapture {
  const scope = options.scope ?? (globalThis as SpeechWindow);
  if (options.automation ?? automated()) return automationCapture(scope);
  const Recognition = scope.SpeechRecognition ?? scope.webkitSpeechRecognition;
  if (Recognition) return new EngineCapture(Recognition, options.language ?? 'fr-FR');
  return new UnsupportedCapture();
}
