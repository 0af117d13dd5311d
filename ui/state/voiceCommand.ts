// One spoken sentence to one command of the layout: the text made readable for the model, the
// model's reply read (even when it is not quite JSON), and the names it gives matched to the
// project's own entities. The error texts are French whatever the interface language: the
// sentences are spoken in French and the model answers in French names.
import { plainText } from './errors';
import type { ProjectMirror } from './mirror';

export interface VoiceName {
  name: string;
  id?: number;
}

export interface ResolvedVoiceCommand {
  action: string;
  originalText: string;
  locomotive?: VoiceName;
  block?: VoiceName;
  turnout?: VoiceName;
  speed?: string | number;
  error?: string;
}

export const MODEL_MISSING = 'voice.error.model_missing';
/** The error of a click when the engine cannot listen: nothing is heard, so nothing is pretended. */
export const NOT_SUPPORTED = 'voice.logs.not_supported';

const NUMBER_WORDS: [string, string][] = [
  ['zéro', '0'],
  ['un', '1'],
  ['une', '1'],
  ['deux', '2'],
  ['trois', '3'],
  ['quatre', '4'],
  ['cinq', '5'],
  ['six', '6'],
  ['sept', '7'],
  ['huit', '8'],
  ['neuf', '9'],
  ['dix', '10'],
];

// Word edges are ASCII ones, so an accented letter ends a word: "deuxième" is "deux" + "ième"
// only when both sides are ASCII word characters, which they are not.
const WORD_CHAR = '[A-Za-z0-9_]';

/** Lower case, and the French number words from zero to ten as digits. */
export function normalizeText(text: string): string {
  let out = text.toLowerCase();
  for (const [word, digits] of NUMBER_WORDS) {
    out = out.replace(new RegExp(`(?<!${WORD_CHAR})${word}(?!${WORD_CHAR})`, 'g'), digits);
  }
  return out;
}

type Found = Record<string, unknown>;

function readJson(text: string): Found | undefined {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Found) : undefined;
  } catch {
    return undefined;
  }
}

/** A second reading of a reply written with single quotes or bare keys. */
function readLooseJson(text: string): Found | undefined {
  const quoted = text.replace(/'/g, '"').replace(/([{,]\s*)([A-Za-z0-9_]+)(\s*:)/g, '$1"$2"$3');
  return readJson(quoted);
}

function searchValue(reply: string, keys: string[]): string | undefined {
  for (const key of keys) {
    const match = new RegExp(`["']?${key}["']?\\s*[:=]\\s*["']?([^"'\\s,}]+)`, 'i').exec(reply);
    if (match?.[1]) return match[1];
  }
  return undefined;
}

/** The members of a reply with no readable object, found by their keys. */
function searchReply(reply: string): Found {
  const action = searchValue(reply, ['action']);
  if (!action) return {};
  const found: Found = { action: action.toUpperCase() };
  const members: [string, string[]][] = [
    ['locomotive', ['locomotive', 'target']],
    ['block', ['block', 'destination']],
    ['turnout', ['turnout', 'aiguillage', 'target']],
    ['speed', ['speed', 'vitesse']],
  ];
  for (const [member, keys] of members) {
    const value = searchValue(reply, keys);
    if (value !== undefined) found[member] = value;
  }
  return found;
}

function firstName(found: Found, keys: string[]): VoiceName | undefined {
  for (const key of keys) {
    const value = found[key];
    if (value !== undefined && value !== null && value !== '') return { name: String(value) };
  }
  return undefined;
}

function withName<K extends 'locomotive' | 'block' | 'turnout'>(command: ResolvedVoiceCommand, key: K, name: VoiceName | undefined) {
  if (name) command[key] = name;
}

/** The command a reply names, before its names are matched to the project. */
export function extractCommand(reply: string, originalText: string): ResolvedVoiceCommand {
  const start = reply.indexOf('{');
  const end = reply.lastIndexOf('}');
  let found: Found | undefined;
  if (start >= 0 && end > start) {
    const span = reply.slice(start, end + 1);
    found = readJson(span) ?? readLooseJson(span);
    if (!found) return { action: 'UNKNOWN', originalText };
  } else {
    found = searchReply(reply);
  }
  const rawAction = found['action'];
  const action = typeof rawAction === 'string' && rawAction !== '' ? rawAction.toUpperCase() : 'UNKNOWN';
  const command: ResolvedVoiceCommand = { action, originalText };
  switch (action) {
    case 'START':
    case 'STOP':
      withName(command, 'locomotive', firstName(found, ['locomotive', 'target']));
      break;
    case 'TRAVEL':
      withName(command, 'locomotive', firstName(found, ['locomotive', 'target']));
      withName(command, 'block', firstName(found, ['block', 'destination']));
      break;
    case 'TOGGLE':
      withName(command, 'turnout', firstName(found, ['turnout', 'aiguillage', 'target']));
      break;
    case 'SPEED': {
      withName(command, 'locomotive', firstName(found, ['locomotive', 'target']));
      const speed = found['speed'];
      if (typeof speed === 'string' || typeof speed === 'number') command.speed = speed;
      break;
    }
    default:
      break;
  }
  return command;
}

interface Named {
  id: number;
  name: string;
}

/** Entities in ascending id order, with their names. */
function namedEntities(table: Record<string, unknown>): Named[] {
  const list: Named[] = [];
  for (const value of Object.values(table)) {
    const entity = value as { id?: unknown; name?: unknown };
    if (typeof entity.id === 'number') list.push({ id: entity.id, name: typeof entity.name === 'string' ? entity.name : '' });
  }
  return list.sort((a, b) => a.id - b.id);
}

function findNamed(table: Record<string, unknown>, given: VoiceName | undefined): VoiceName | undefined {
  if (!given) return given;
  const wanted = given.name.toLowerCase();
  const hit = namedEntities(table).find((e) => e.name.toLowerCase() === wanted || String(e.id) === given.name);
  return hit ? { name: hit.name, id: hit.id } : given;
}

function findTurnout(actuators: Record<string, unknown>, given: VoiceName | undefined): VoiceName | undefined {
  if (!given) return given;
  const digits = /^\s*[+-]?\d+/.exec(given.name);
  if (!digits) return given;
  const address = Number.parseInt(digits[0], 10);
  const entries = Object.values(actuators) as { id?: number; address?: unknown; track_id?: unknown }[];
  entries.sort((a, b) => (a.id ?? 0) - (b.id ?? 0));
  const hit = entries.find((a) => a.address === address && typeof a.track_id === 'number');
  return hit ? { name: `Aiguillage ${address}`, id: hit.track_id as number } : given;
}

const quoted = (name: string) => `"${name}"`;

function locomotiveError(command: ResolvedVoiceCommand): string | undefined {
  if (command.locomotive?.id !== undefined) return undefined;
  return command.locomotive ? `Locomotive ${quoted(command.locomotive.name)} introuvable.` : 'Aucune locomotive spécifiée.';
}

function errorOf(command: ResolvedVoiceCommand): string | undefined {
  switch (command.action) {
    case 'START':
    case 'STOP':
      return locomotiveError(command);
    case 'TRAVEL': {
      const loco = locomotiveError(command);
      if (loco || command.block?.id !== undefined) return loco;
      return command.block ? `Canton ${quoted(command.block.name)} introuvable.` : 'Aucun canton spécifié.';
    }
    case 'TOGGLE':
      if (command.turnout?.id !== undefined) return undefined;
      return command.turnout ? `Aiguillage ${quoted(command.turnout.name)} introuvable.` : 'Aucun aiguillage spécifié.';
    case 'SPEED':
      return command.speed === undefined ? 'Vitesse non spécifiée.' : locomotiveError(command);
    default:
      return undefined;
  }
}

/** The command with its names matched to the project's entities, and what stops it. */
export function resolveCommand(command: ResolvedVoiceCommand, mirror: ProjectMirror): ResolvedVoiceCommand {
  if (command.action === 'UNKNOWN') return command;
  const resolved: ResolvedVoiceCommand = { ...command };
  const locomotive = findNamed(mirror.locomotives.entities, command.locomotive);
  const block = findNamed(mirror.infra.blocks.entities, command.block);
  const turnout = findTurnout(mirror.infra.actuators.entities, command.turnout);
  if (locomotive) resolved.locomotive = locomotive;
  if (block) resolved.block = block;
  if (turnout) resolved.turnout = turnout;
  const error = errorOf(resolved);
  if (error) resolved.error = error;
  else delete resolved.error;
  return resolved;
}

export type Invoke = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

/** A sentence to a command; a failure of the back end (the missing model among them) becomes its error. */
export async function parseVoiceCommand(text: string, invoke: Invoke, mirror: () => ProjectMirror): Promise<ResolvedVoiceCommand> {
  let reply: string;
  try {
    reply = await invoke<string>('parse_voice_command', { text: normalizeText(text) });
  } catch (failure) {
    return { action: 'UNKNOWN', originalText: text, error: plainText(failure) };
  }
  return resolveCommand(extractCommand(String(reply), text), mirror());
}

/** A command that the user may confirm (or that runs when the countdown ends). */
export function canConfirm(command: ResolvedVoiceCommand | null): command is ResolvedVoiceCommand {
  return command !== null && !command.error && command.action !== 'UNKNOWN';
}

/** The speed as a number: a text is read as a decimal number. */
export function speedValue(speed: string | number | undefined): number {
  if (typeof speed === 'number') return speed;
  return Number.parseFloat(speed ?? '');
}

export interface SentenceKey {
  key: string;
  params: Record<string, string>;
}

/** The key and parameters of the sentence that shows a command; "???" for what is missing. */
export function commandSentence(command: ResolvedVoiceCommand): SentenceKey {
  const name = (n: VoiceName | undefined) => n?.name ?? '???';
  const loco = name(command.locomotive);
  switch (command.action) {
    case 'START':
      return { key: 'voice.command.start', params: { loco } };
    case 'STOP':
      return { key: 'voice.command.stop', params: { loco } };
    case 'SPEED':
      return { key: 'voice.command.speed', params: { loco, speed: command.speed === undefined ? '???' : String(command.speed) } };
    case 'TRAVEL':
      return { key: 'voice.command.travel', params: { loco, block: name(command.block) } };
    case 'TOGGLE':
      return { key: 'voice.command.toggle', params: { turnout: name(command.turnout) } };
    default:
      return { key: 'voice.command.unrecognized', params: {} };
  }
}

export interface VoiceStep {
  cmd: string;
  args: Record<string, unknown>;
}

export interface VoicePlan {
  /** The commands in order; a TRAVEL's `goto` takes the id the request's creation answers. */
  steps: VoiceStep[];
  gotoAfter: boolean;
  log?: SentenceKey;
}

/** What carrying out a confirmable command sends, and what it logs. Nothing for a missing part. */
export function executionPlan(command: ResolvedVoiceCommand): VoicePlan {
  const loco = command.locomotive;
  const none: VoicePlan = { steps: [], gotoAfter: false };
  switch (command.action) {
    case 'START':
    case 'STOP': {
      if (loco?.id === undefined) return none;
      const start = command.action === 'START';
      return {
        steps: [{ cmd: 'set_locomotive_speed', args: { id: loco.id, speed: start ? 100 : 0 } }],
        gotoAfter: false,
        log: { key: start ? 'voice.logs.loco_started' : 'voice.logs.loco_stopped', params: { name: loco.name } },
      };
    }
    case 'TOGGLE':
      if (command.turnout?.id === undefined) return none;
      return {
        steps: [{ cmd: 'activate_track_next_path', args: { id: command.turnout.id } }],
        gotoAfter: false,
        log: { key: 'voice.logs.turnout_toggled', params: { name: command.turnout.name } },
      };
    case 'TRAVEL':
      if (loco?.id === undefined || command.block?.id === undefined) return none;
      return {
        steps: [{ cmd: 'create_travel_request', args: { locomotiveId: loco.id, targetBlockId: command.block.id, exitSide: null, targetSide: null } }],
        gotoAfter: true,
        log: { key: 'voice.logs.travel_started', params: { loco: loco.name, block: command.block.name } },
      };
    case 'SPEED':
      if (loco?.id === undefined || command.speed === undefined) return none;
      return {
        steps: [{ cmd: 'set_locomotive_speed', args: { id: loco.id, speed: speedValue(command.speed) } }],
        gotoAfter: false,
        log: { key: 'voice.logs.speed_set', params: { loco: loco.name, speed: String(command.speed) } },
      };
    default:
      return none;
  }
}

/** Carries out the plan; the first failure stops it and is thrown. */
export async function runPlan(plan: VoicePlan, invoke: Invoke): Promise<void> {
  for (const step of plan.steps) {
    const answer = await invoke<unknown>(step.cmd, step.args);
    if (plan.gotoAfter) await invoke('goto', { id: answer });
  }
}
