// Entries of the voice front end in the log panel. They are sent as the page's own "log-message"
// events, so they reach the panel without entering the back end's history.
import { emit as bridgeEmit } from './bridge';

export type VoiceSeverity = 'Info' | 'Warning' | 'Error';

export interface VoiceLogEntry {
  id: number;
  timestamp: string;
  severity: VoiceSeverity;
  key: string;
  params: Record<string, string>;
  message?: string;
  source: 'Voice';
}

export function voiceLogEntry(severity: VoiceSeverity, message: string | undefined, now: Date = new Date()): VoiceLogEntry {
  const entry: VoiceLogEntry = { id: now.getTime(), timestamp: now.toLocaleTimeString(), severity, key: 'voice.command', params: {}, source: 'Voice' };
  if (message !== undefined) entry.message = message;
  return entry;
}

export type Emit = (event: string, payload?: unknown) => Promise<void>;

export function sendVoiceLog(entry: VoiceLogEntry, emit: Emit = bridgeEmit): void {
  emit('log-message', entry).catch((error: unknown) => console.error('Failed to log a voice entry:', error));
}
