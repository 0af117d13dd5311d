// The two text tables are data; these checks catch the faults an edit of them can bring:
// a key in one language only, a placeholder renamed in one language, a broken plural pair,
// a nested key that does not exist, and keys that the code or the back end use without text.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';

import en from './en.json';
import fr from './fr.json';

type Tree = { [name: string]: string | Tree };

function flatten(tree: Tree, prefix = ''): Map<string, string> {
  const out = new Map<string, string>();
  for (const [name, value] of Object.entries(tree)) {
    const key = prefix + name;
    if (typeof value === 'string') out.set(key, value);
    else for (const [k, v] of flatten(value, key + '.')) out.set(k, v);
  }
  return out;
}

const english = flatten(en as Tree);
const french = flatten(fr as Tree);

const placeholders = (text: string) => [...new Set([...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]))].sort();
const PLURAL = /_(zero|one|other)$/;

/** A key as the code asks for it: itself, or the base of a plural pair. */
function known(key: string): boolean {
  return english.has(key) || english.has(`${key}_one`) || english.has(`${key}_other`);
}

function sourceFiles(dir: string, pattern: RegExp): string[] {
  const out: string[] = [];
  for (const name of readdirSync(dir)) {
    if (name === 'node_modules' || name === 'dist') continue;
    const path = join(dir, name);
    if (statSync(path).isDirectory()) out.push(...sourceFiles(path, pattern));
    else if (pattern.test(name)) out.push(path);
  }
  return out;
}

describe('text tables', () => {
  it('hold the same keys in English and French, 39 groups', () => {
    expect([...french.keys()].sort()).toEqual([...english.keys()].sort());
    expect(Object.keys(en)).toEqual(Object.keys(fr));
    expect(Object.keys(en)).toHaveLength(39);
  });

  it('hold each group with all its keys, sub-groups included', () => {
    const groups = {
      common: 41, errors: 9, sidebar: 12, project: 45, hardware: 7, unit: 3, speed_unit: 4,
      locomotive: 122, train: 58, block: 44, sensor: 61, switch: 2, travel: 88, safety: 2,
      library: 13, track: 103, dialog: 33, overview: 54, log: 106, logs: 15, voice: 43, about: 6,
      feedback: 31, bom: 52, print: 70, missing_locomotives: 4, speed_limit: 20, levels: 44,
      level: 1, ramp: 3, tracks_selection: 17, baseboard: 45, terrain: 34, structure: 16,
      scenery: 130, assistant: 210, update: 15, chrome: 4, rolling: 45,
    };
    const counted = Object.fromEntries(Object.keys(groups).map((group) => [group, 0]));
    for (const key of english.keys()) {
      const group = key.split('.')[0] ?? '';
      counted[group] = (counted[group] ?? 0) + 1;
    }
    expect(counted).toEqual(groups);
    expect(english.size).toBe(1612);
  });

  it('give every key a text in both languages', () => {
    const empty = [...english].filter(([key, text]) => !text.trim() || !french.get(key)?.trim());
    expect(empty).toEqual([]);
  });

  it('use the same placeholders in both languages', () => {
    const differing = [...english]
      .filter(([key, text]) => placeholders(text).join() !== placeholders(french.get(key) ?? '').join())
      .map(([key]) => key);
    expect(differing).toEqual([]);
  });

  it('pair every plural variant with its partner', () => {
    const broken: string[] = [];
    for (const key of english.keys()) {
      const m = PLURAL.exec(key);
      if (!m) continue;
      const base = key.slice(0, m.index);
      // A base key may stand in for the singular (print.summary serves one sheet).
      const hasOne = english.has(`${base}_one`) || english.has(base);
      if (!hasOne || !english.has(`${base}_other`)) broken.push(key);
    }
    expect(broken).toEqual([]);
  });

  it('nest only keys that exist', () => {
    const dangling: string[] = [];
    for (const table of [english, french]) {
      for (const [key, text] of table) {
        for (const [, nested] of text.matchAll(/\$t\(([^)]+)\)/g)) {
          if (!nested?.includes('{{') && !english.has(nested ?? '')) dangling.push(`${key} -> ${nested}`);
        }
      }
    }
    expect(dangling).toEqual([]);
  });

  it('hold markup only in the speed explanations, balanced in both languages', () => {
    const marked = [...english.keys()].filter((key) => /<\w+>/.test(english.get(key) ?? '')).sort();
    expect(marked).toEqual(
      [...english.keys()].filter((key) => key.startsWith('train.auto_speed.explain_')).sort(),
    );
    for (const key of marked) {
      for (const text of [english.get(key) ?? '', french.get(key) ?? '']) {
        const tag = key.endsWith('explain_locomotive') ? 'loco' : 'place';
        expect(text.split(`<${tag}>`).length, `${key}: ${text}`).toBe(2);
        expect(text.split(`</${tag}>`).length, `${key}: ${text}`).toBe(2);
      }
    }
  });
});

describe('keys used elsewhere', () => {
  it('has a text for every literal key the page asks for', () => {
    const root = join(import.meta.dirname, '..');
    const missing: string[] = [];
    for (const file of sourceFiles(root, /^(?!.*\.test\.).*\.tsx?$/)) {
      const text = readFileSync(file, 'utf8');
      for (const m of text.matchAll(/\b(?:t|i18n\.t)\(\s*['"]([a-z_]+(?:\.[A-Za-z0-9_-]+)+)['"]|i18nKey=['"]([^'"]+)['"]/g)) {
        const key = m[1] ?? m[2] ?? '';
        if (!known(key)) missing.push(`${relative(root, file)}: ${key}`);
      }
    }
    expect(missing).toEqual([]);
  });

  it('has a text for every key the back end sends', () => {
    // The groups whose keys the back end sends to the page (its menu, dialog and undo texts
    // come from its own table).
    const sent =
      /"((?:log|travel\.(?:error|status)|train\.error|locomotive\.error|hardware\.error|block\.state|sensor\.state|voice\.error|level\.error|ramp\.error|baseboard\.error|terrain\.error|scenery\.error)\.[a-z0-9_]+|feedback\.(?:sent|rejected))"/g;
    const missing: string[] = [];
    for (const file of sourceFiles(join(import.meta.dirname, '../../src'), /\.(cpp|hpp)$/)) {
      for (const [, key] of readFileSync(file, 'utf8').matchAll(sent)) {
        if (key && !english.has(key)) missing.push(key);
      }
    }
    expect([...new Set(missing)]).toEqual([]);
  });
});
