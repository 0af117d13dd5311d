import { describe, expect, it, vi } from 'vitest';

import type { Translate } from '../../state/errors';
import { nextFunctionNumber, saveFunction } from './functionList';
import {
  addCalibrationPoint,
  calibrationInvalid,
  defaultBodyLength,
  formChanged,
  formOfLocomotive,
  highestStep,
  lengthForScale,
  modelLength,
  newLocoForm,
  pathOfForm,
  saveLocomotive,
  savedLength,
  type LocoFunction,
} from './locomotiveForm';

const t: Translate = (key, options) => (key === 'locomotive.new_default_name' ? `Locomotive ${String(options.n)}` : key);

describe('a new locomotive', () => {
  it.each([
    [[], 'HO', 'Locomotive 1', 230],
    [[{ name: 'Locomotive 1 ' }], 'N', 'Locomotive 2', 125],
    [[{ name: 'Locomotive 1' }, { name: 'Locomotive 2' }], 'Z', 'Locomotive 3', 91],
    [[], undefined, 'Locomotive 1', 230],
  ])('after %j in %s is %s with a %i mm body', (existing, scale, name, length) => {
    const form = newLocoForm(existing, scale, t);
    expect([form.name, form.lengthMm, form.address, form.speedSteps, form.maxSpeed]).toEqual([name, length, 3, 28, 200]);
    expect(form.functions.map((f) => [f.f_num, f.func_type, f.icon])).toEqual([[0, 'Toggle', 'Lightbulb']]);
  });
});

describe('lengths and steps', () => {
  it.each([
    ['HO', 230],
    ['N', 125],
    ['Z', 91],
  ])('a 20 m body in %s is %i mm', (scale, mm) => expect(defaultBodyLength(scale)).toBe(mm));

  it.each([
    ['141-R', 'N', 151],
    ['BB67000', 'HO', 196],
    ['EAD-X', 'Z', 96],
    ['unknown', 'HO', 196],
  ])('the model %s in %s saves %i mm', (model, scale, mm) => {
    expect(modelLength(model, scale)).toBe(mm);
    expect(savedLength({ ...newLocoForm([], scale, t), representation: 'Glb', model })).toBe(mm);
  });

  it.each([
    [14, 14],
    [28, 28],
    [128, 126],
    [64, 63],
    [0, 0],
  ])('%i speed steps drive up to step %i', (steps, max) => expect(highestStep(steps)).toBe(max));

  it('converts the typed length on a change of scale, to 0.1 mm', () => {
    expect(lengthForScale(230, 'HO', 'N')).toBe(125.1);
    expect(lengthForScale(125.1, 'N', 'HO')).toBe(230.1);
  });
});

describe('calibration', () => {
  it('refuses a step above the highest or twice, and keeps the table sorted', () => {
    expect(addCalibrationPoint([], 29, 10, 28)).toEqual({ error: 'exceeds', max: 28 });
    const first = addCalibrationPoint([{ dcc_step: 20, mm_s: 80 }], 10, 40, 28);
    expect(first).toEqual({ table: [{ dcc_step: 10, mm_s: 40 }, { dcc_step: 20, mm_s: 80 }] });
    expect(addCalibrationPoint([{ dcc_step: 20, mm_s: 80 }], 20, 1, 28)).toEqual({ error: 'exists', max: 28 });
  });

  it('marks a point at step 100 invalid once the steps go from 128 to 28', () => {
    const form = { ...newLocoForm([], 'HO', t), speedSteps: 128, calibration: [{ dcc_step: 100, mm_s: 150 }] };
    expect(calibrationInvalid(form)).toBe(false);
    expect(calibrationInvalid({ ...form, speedSteps: 28 })).toBe(true);
  });
});

describe('the path saved', () => {
  // A track typed into the form keeps the path of the one before, which it may not have.
  it.each([
    ['a path the track has', 2, [{ id: 1 }, { id: 2 }], 2],
    ['a path it does not have', 0, [{ id: 1 }, { id: 2 }], 1],
    ['its only path', 0, [{ id: 3 }], 3],
    ['an unknown definition', 5, null, 5],
  ])('%s', (_name, chosen, paths, saved) => expect(pathOfForm(chosen, paths)).toBe(saved));
});

describe('changes', () => {
  const loaded = formOfLocomotive({ name: 'Ceres', scale: 'HO', representation: { type: 'Default', color: '#112233' }, length_mm: 100 }, t);
  it.each([
    ['nothing', {}, false],
    ['the name', { name: 'Vesta' }, true],
    ['the model while the default body is shown', { model: '141-R' }, false],
    ['the representation', { representation: 'Glb' as const }, true],
    ['a function', { functions: [] as LocoFunction[] }, true],
  ])('%s changed: %s', (_name, change, changed) => {
    expect(formChanged(loaded, { ...loaded, ...change })).toBe(changed);
  });
});

describe('saving', () => {
  const form = { ...newLocoForm([], 'HO', t), trackId: 4, pathId: 1, abscissa: 50 };

  it('creates, then places the locomotive', async () => {
    const invoke = vi.fn(async (cmd: string) => (cmd === 'create_locomotive' ? 7 : null)) as never;
    await expect(saveLocomotive(form, { id: null, placed: true }, invoke, () => undefined)).resolves.toBe(7);
    expect((invoke as unknown as ReturnType<typeof vi.fn>).mock.calls.map(([cmd]) => cmd)).toEqual(['create_locomotive', 'assign_locomotive']);
  });

  it('keeps the new id when the placement fails, and saving again does not create a second locomotive', async () => {
    const calls: string[] = [];
    let placeFails = true;
    const invoke = (async (cmd: string) => {
      calls.push(cmd);
      if (cmd === 'create_locomotive') return 7;
      if (cmd === 'assign_locomotive' && placeFails) throw new Error('occupied');
      return null;
    }) as never;
    let id: number | null = null;
    await expect(saveLocomotive(form, { id, placed: true }, invoke, (created) => (id = created))).rejects.toThrow('occupied');
    expect(id).toBe(7);
    placeFails = false;
    await saveLocomotive(form, { id, placed: true }, invoke, () => undefined);
    expect(calls).toEqual(['create_locomotive', 'assign_locomotive', 'update_locomotive', 'assign_locomotive']);
  });
});

describe('function list', () => {
  const fn = (f_num: number): LocoFunction => ({ f_num, label: `F${f_num}`, func_type: 'Toggle', icon: 'Lightbulb', show_number: true });
  const all = Array.from({ length: 29 }, (_, i) => fn(i));

  it.each([
    [[], 0],
    [[fn(3), fn(1)], 4],
    [all, 29],
  ])('proposes the next free number after %#', (list, next) => expect(nextFunctionNumber(list)).toBe(next));

  it.each([
    ['29 with F0 to F28 configured', all, fn(29), null, 'locomotive.func_num_invalid'],
    ['a negative number', [], fn(-1), null, 'locomotive.func_num_invalid'],
    ['F3 saved as F5 while F5 exists', [fn(3), fn(5)], fn(5), 3, 'locomotive.func_num_exists'],
  ])('refuses %s', (_name, list, draft, editing, error) => {
    expect(saveFunction(list, draft, editing)).toEqual({ error });
  });

  it('accepts F3 saved as itself, trims the label and sorts a reordered list again', () => {
    const result = saveFunction([fn(5), fn(3), fn(1)], { ...fn(3), label: '  Horn ' }, 3);
    expect('functions' in result && result.functions.map((f) => [f.f_num, f.label])).toEqual([
      [1, 'F1'],
      [3, 'Horn'],
      [5, 'F5'],
    ]);
  });
});
