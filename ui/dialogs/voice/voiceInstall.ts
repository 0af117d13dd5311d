// Installing the voice model from its archive: one installation at a time, none after a success,
// and a failure that lets the user give another file.
import { errorText, type Translate } from '../../state/errors';

export const VOICE_ARCHIVE = 'voice-command-2.0.1.zip';

export type InstallPhase = { kind: 'idle' } | { kind: 'installing' } | { kind: 'installed' } | { kind: 'error'; failure: unknown };

export class VoiceInstaller {
  phase: InstallPhase = { kind: 'idle' };
  started = false;

  constructor(
    private readonly install: (path: string) => Promise<unknown>,
    private readonly onChange: (phase: InstallPhase) => void,
  ) {}

  async installPath(path: string): Promise<void> {
    if (this.started) return;
    this.started = true;
    this.setPhase({ kind: 'installing' });
    try {
      await this.install(path);
      this.setPhase({ kind: 'installed' });
    } catch (failure) {
      this.started = false;
      this.setPhase({ kind: 'error', failure });
    }
  }

  private setPhase(phase: InstallPhase): void {
    this.phase = phase;
    this.onChange(phase);
  }
}

/** The back end's "voice.error." keys are shown as texts of their own, anything else inside the generic one. */
export function installErrorText(failure: unknown, t: Translate): string {
  const text = typeof failure === 'string' ? failure : undefined;
  if (text?.startsWith('voice.error.')) return t(text, { name: VOICE_ARCHIVE });
  return t('voice.error.install_failed', { error: errorText(failure, t) });
}
