import { describe, expect, it } from 'vitest';

import { droppedPaths } from './fileDrops';
import { installErrorText, VoiceInstaller, type InstallPhase } from './voiceInstall';

function installerWith() {
  const calls: string[] = [];
  const answers: { resolve: () => void; reject: (e: unknown) => void }[] = [];
  const phases: InstallPhase['kind'][] = [];
  const installer = new VoiceInstaller(
    (path) => {
      calls.push(path);
      return new Promise<void>((resolve, reject) => answers.push({ resolve, reject }));
    },
    (phase) => phases.push(phase.kind),
  );
  return { installer, calls, answers, phases };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('installing the voice model', () => {
  it('ignores a second file while the first is being installed and after it succeeded', async () => {
    const { installer, calls, answers, phases } = installerWith();
    const first = installer.installPath('/home/u/voice-command-2.0.1.zip');
    void installer.installPath('/home/u/other.zip');
    expect(calls).toEqual(['/home/u/voice-command-2.0.1.zip']);
    answers[0]?.resolve();
    await first;
    await installer.installPath('/home/u/again.zip');
    expect(calls).toHaveLength(1);
    expect(phases).toEqual(['installing', 'installed']);
  });

  it('takes another file after a failure and installs it', async () => {
    const { installer, calls, answers, phases } = installerWith();
    const wrong = installer.installPath('/tmp/wrong.zip');
    answers[0]?.reject('voice.error.wrong_archive');
    await wrong;
    expect(installer.phase).toEqual({ kind: 'error', failure: 'voice.error.wrong_archive' });
    expect(installer.started).toBe(false);
    const right = installer.installPath('/tmp/voice-command-2.0.1.zip');
    answers[1]?.resolve();
    await right;
    await settle();
    expect(calls).toEqual(['/tmp/wrong.zip', '/tmp/voice-command-2.0.1.zip']);
    expect(phases).toEqual(['installing', 'error', 'installing', 'installed']);
  });

  const t = (key: string, options: Record<string, unknown>) => `${key}:${JSON.stringify(options)}`;
  it.each<[string, unknown, string]>([
    ['a key of the back end, with the archive name', 'voice.error.wrong_archive', 'voice.error.wrong_archive:{"name":"voice-command-2.0.1.zip"}'],
    ['a system text, inside the generic text', 'No space left on device', 'voice.error.install_failed:{"error":"No space left on device:{\\"defaultValue\\":\\"No space left on device\\"}"}'],
  ])('shows %s', (_what, failure, text) => {
    expect(installErrorText(failure, t)).toBe(text);
  });
});

describe('the paths of a file drop', () => {
  it.each<[string, string, string[]]>([
    ['one file', 'file:///home/u/voice-command-2.0.1.zip', ['/home/u/voice-command-2.0.1.zip']],
    ['escaped characters', 'file:///home/u/T%C3%A9l%C3%A9chargements/a%20b.zip\r\n', ['/home/u/Téléchargements/a b.zip']],
    ['comments and other schemes left out, order kept', '# dropped\nhttps://x/y.zip\nfile:///a.zip\nfile://localhost/b.zip', ['/a.zip', '/b.zip']],
    ['a file on another host is not local', 'file://server/share/a.zip', []],
    ['nothing', '', []],
  ])('%s', (_what, list, paths) => {
    expect(droppedPaths(list)).toEqual(paths);
  });
});
