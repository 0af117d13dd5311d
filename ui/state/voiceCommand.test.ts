import { describe, expect, it } from 'vitest';

import { initialMirror, type ProjectMirror } from './mirror';
import {
  commandSentence,
  executionPlan,
  extractCommand,
  normalizeText,
  parseVoiceCommand,
  resolveCommand,
  type ResolvedVoiceCommand,
} from './voiceCommand';

describe('the normalisation of a recognised sentence', () => {
  it.each([
    ['Démarre la BB soixante', 'démarre la bb soixante'],
    ['arrête la locomotive deux', 'arrête la locomotive 2'],
    ['la deuxième voie', 'la deuxième voie'],
    ['zéro', '0'],
    ['Vitesse Dix pour un TGV', 'vitesse 10 pour 1 tgv'],
    ['une, deux, trois', '1, 2, 3'],
    ['dixit unanime', 'dixit unanime'],
    ['quai_un ou quai-un', 'quai_un ou quai-1'],
    ['àun sept9', 'à1 sept9'],
  ])('%s → %s', (text, normalised) => {
    expect(normalizeText(text)).toBe(normalised);
  });
});

describe('reading the model reply', () => {
  const sentence = 'phrase';
  it.each<[string, string, Partial<ResolvedVoiceCommand>]>([
    ['plain JSON', '{"action":"TOGGLE","turnout":"3"}', { action: 'TOGGLE', turnout: { name: '3' } }],
    ['text around the object', 'Voici : {"action":"start","locomotive":"BB67000"} fin', { action: 'START', locomotive: { name: 'BB67000' } }],
    ['single quotes and bare keys: second reading', "{action: 'STOP', target: 'X1234'}", { action: 'STOP', locomotive: { name: 'X1234' } }],
    ['unreadable even the second time', '{"action": START, }}', { action: 'UNKNOWN' }],
    ['cut before the brace: searched by key', '{"action": "START", "locomotive": "X1234"', { action: 'START', locomotive: { name: 'X1234' } }],
    ['search with = and no quotes', 'action=travel target=BR50 destination=Gare', { action: 'TRAVEL', locomotive: { name: 'BR50' }, block: { name: 'Gare' } }],
    ['search without an action finds nothing', 'locomotive: X1234', { action: 'UNKNOWN' }],
    ['TRAVEL falls back on target and destination', '{"action":"TRAVEL","target":"A","destination":"B"}', { action: 'TRAVEL', locomotive: { name: 'A' }, block: { name: 'B' } }],
    ['TOGGLE takes aiguillage before target', '{"action":"TOGGLE","aiguillage":"4","target":"9"}', { action: 'TOGGLE', turnout: { name: '4' } }],
    ['SPEED keeps the speed as given', '{"action":"SPEED","locomotive":"A","speed":"50"}', { action: 'SPEED', locomotive: { name: 'A' }, speed: '50' }],
    ['SPEED without a speed', '{"action":"SPEED","locomotive":"A"}', { action: 'SPEED', locomotive: { name: 'A' } }],
    ['START keeps no block', '{"action":"START","locomotive":"A","block":"B"}', { action: 'START', locomotive: { name: 'A' } }],
    ['another action keeps nothing', '{"action":"dance","locomotive":"A"}', { action: 'DANCE' }],
    ['no action at all', '{"locomotive":"A"}', { action: 'UNKNOWN' }],
  ])('%s', (_what, reply, expected) => {
    expect(extractCommand(reply, sentence)).toEqual({ originalText: sentence, ...expected });
  });
});

function mirrorWith(): ProjectMirror {
  const mirror = initialMirror();
  mirror.locomotives.entities = {
    '4': { id: 4, name: 'Autorail' },
    '2': { id: 2, name: 'BB67000' },
    '7': { id: 7, name: 'bb67000' },
  };
  mirror.infra.blocks.entities = { '5': { id: 5, name: 'Quai 1' } };
  mirror.infra.actuators.entities = { '1': { id: 1, address: 3, track_id: 12 } };
  return mirror;
}

describe('matching the names against the project', () => {
  const resolve = (command: Omit<ResolvedVoiceCommand, 'originalText'>) => resolveCommand({ originalText: 's', ...command }, mirrorWith());
  it.each<[string, Omit<ResolvedVoiceCommand, 'originalText'>, Partial<ResolvedVoiceCommand>]>([
    ['a name ignoring case, lowest id first', { action: 'START', locomotive: { name: 'bb67000' } }, { locomotive: { name: 'BB67000', id: 2 } }],
    ['an id written in decimal', { action: 'STOP', locomotive: { name: '4' } }, { locomotive: { name: 'Autorail', id: 4 } }],
    ['a turnout by its address', { action: 'TOGGLE', turnout: { name: '3' } }, { turnout: { name: 'Aiguillage 3', id: 12 } }],
    ['a turnout by leading digits', { action: 'TOGGLE', turnout: { name: '3bis' } }, { turnout: { name: 'Aiguillage 3', id: 12 } }],
    ['a block ignoring case', { action: 'TRAVEL', locomotive: { name: 'autorail' }, block: { name: 'quai 1' } }, { locomotive: { name: 'Autorail', id: 4 }, block: { name: 'Quai 1', id: 5 } }],
  ])('%s', (_what, command, expected) => {
    const resolved = resolve(command);
    expect(resolved).toMatchObject(expected);
    expect(resolved.error).toBeUndefined();
  });

  it.each<[string, Omit<ResolvedVoiceCommand, 'originalText'>, string]>([
    ['START, unknown locomotive', { action: 'START', locomotive: { name: 'Mistral' } }, 'Locomotive "Mistral" introuvable.'],
    ['STOP, no locomotive', { action: 'STOP' }, 'Aucune locomotive spécifiée.'],
    ['TRAVEL, locomotive first', { action: 'TRAVEL', locomotive: { name: 'X' }, block: { name: 'Nulle part' } }, 'Locomotive "X" introuvable.'],
    ['TRAVEL, unknown block', { action: 'TRAVEL', locomotive: { name: 'Autorail' }, block: { name: 'Nulle part' } }, 'Canton "Nulle part" introuvable.'],
    ['TRAVEL, no block', { action: 'TRAVEL', locomotive: { name: 'Autorail' } }, 'Aucun canton spécifié.'],
    ['TOGGLE, unknown address', { action: 'TOGGLE', turnout: { name: '8' } }, 'Aiguillage "8" introuvable.'],
    ['TOGGLE, not a number', { action: 'TOGGLE', turnout: { name: 'gauche' } }, 'Aiguillage "gauche" introuvable.'],
    ['TOGGLE, no turnout', { action: 'TOGGLE' }, 'Aucun aiguillage spécifié.'],
    ['SPEED, no speed even when the locomotive is unknown', { action: 'SPEED', locomotive: { name: 'Mistral' } }, 'Vitesse non spécifiée.'],
    ['SPEED, unknown locomotive', { action: 'SPEED', locomotive: { name: 'Mistral' }, speed: 40 }, 'Locomotive "Mistral" introuvable.'],
  ])('%s', (_what, command, error) => {
    expect(resolve(command).error).toBe(error);
  });

  it('leaves an unrecognised command alone', () => {
    const command = { action: 'UNKNOWN', originalText: 's', locomotive: { name: 'BB67000' } };
    expect(resolveCommand(command, mirrorWith())).toEqual(command);
  });
});

describe('interpreting a sentence through the back end', () => {
  it('sends the normalised text and resolves the reply', async () => {
    const sent: unknown[] = [];
    const invoke = async <T,>(cmd: string, args?: Record<string, unknown>) => {
      sent.push([cmd, args]);
      return '{"action":"TOGGLE","turnout":"3"}' as T;
    };
    const command = await parseVoiceCommand('Bascule l\'aiguillage trois', invoke, mirrorWith);
    expect(sent).toEqual([['parse_voice_command', { text: "bascule l'aiguillage 3" }]]);
    expect(command).toEqual({ action: 'TOGGLE', originalText: "Bascule l'aiguillage trois", turnout: { name: 'Aiguillage 3', id: 12 } });
    expect(executionPlan(command).steps).toEqual([{ cmd: 'activate_track_next_path', args: { id: 12 } }]);
  });

  it.each<[string, unknown, string]>([
    ['a key as a string', 'voice.error.model_missing', 'voice.error.model_missing'],
    ['an error object', new Error('the model failed'), 'the model failed'],
    ['anything else', 42, '42'],
  ])('turns a failure into the command error: %s', async (_what, failure, error) => {
    const invoke = async () => Promise.reject(failure);
    expect(await parseVoiceCommand('démarre', invoke, mirrorWith)).toEqual({ action: 'UNKNOWN', originalText: 'démarre', error });
  });
});

describe('carrying out a command', () => {
  const loco = { name: 'BB67000', id: 2 };
  it.each<[string, ResolvedVoiceCommand, unknown[], string | undefined]>([
    ['START at 100 mm/s', { action: 'START', originalText: '', locomotive: loco }, [{ cmd: 'set_locomotive_speed', args: { id: 2, speed: 100 } }], 'voice.logs.loco_started'],
    ['STOP', { action: 'STOP', originalText: '', locomotive: loco }, [{ cmd: 'set_locomotive_speed', args: { id: 2, speed: 0 } }], 'voice.logs.loco_stopped'],
    ['SPEED from a text', { action: 'SPEED', originalText: '', locomotive: loco, speed: '42.5' }, [{ cmd: 'set_locomotive_speed', args: { id: 2, speed: 42.5 } }], 'voice.logs.speed_set'],
    ['TRAVEL', { action: 'TRAVEL', originalText: '', locomotive: loco, block: { name: 'Quai 1', id: 5 } }, [{ cmd: 'create_travel_request', args: { locomotiveId: 2, targetBlockId: 5, exitSide: null, targetSide: null } }], 'voice.logs.travel_started'],
    ['nothing for a missing locomotive', { action: 'START', originalText: '', locomotive: { name: 'X' } }, [], undefined],
    ['nothing for another action', { action: 'DANCE', originalText: '' }, [], undefined],
  ])('%s', (_what, command, steps, log) => {
    const plan = executionPlan(command);
    expect(plan.steps).toEqual(steps);
    expect(plan.log?.key).toBe(log);
  });

  it.each<[ResolvedVoiceCommand, string, Record<string, string>]>([
    [{ action: 'SPEED', originalText: '', locomotive: loco }, 'voice.command.speed', { loco: 'BB67000', speed: '???' }],
    [{ action: 'TRAVEL', originalText: '', block: { name: 'Quai 1' } }, 'voice.command.travel', { loco: '???', block: 'Quai 1' }],
    [{ action: 'TOGGLE', originalText: '' }, 'voice.command.toggle', { turnout: '???' }],
    [{ action: 'UNKNOWN', originalText: '' }, 'voice.command.unrecognized', {}],
  ])('shows %o as its sentence', (command, key, params) => {
    expect(commandSentence(command)).toEqual({ key, params });
  });
});
