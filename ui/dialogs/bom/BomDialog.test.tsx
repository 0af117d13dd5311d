// @vitest-environment jsdom
import { act, cleanup } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { renderWithTexts } from '../../kit/testing';
import { createBridge, useBridge } from '../../state/bridge';
import { BomDialog } from './BomDialog';

let calls: { cmd: string; args: Record<string, unknown> }[];
let answers: Record<string, { ok: boolean; value?: unknown; error?: unknown }>;

const bill = {
  tracks: [
    {
      vendor: 'Acme',
      reference: 'F1',
      label: 'Flex; "long"',
      series: null,
      track_type: 'Flexible',
      quantity_to_buy: 2,
      pieces: 3,
      cut_pieces: 1,
      total_length_mm: 1500,
      nominal_length_mm: null,
      cutting_plan: [{ cuts: [{ track_id: 3, length_mm: 700, part: 1, parts: 1 }], offcut_mm: 214 }],
    },
  ],
  locomotives: [],
  wagons: [{ model: null, color: null, length_mm: 120, triggers_sensors: true, trains: [], quantity: 2 }],
};

beforeEach(() => {
  calls = [];
  answers = {
    get_bill_of_materials: { ok: true, value: bill },
    get_project_metadata: { ok: true, value: { name: 'A/B' } },
    'plugin:dialog|save': { ok: true, value: '/tmp/AB.csv' },
  };
  useBridge(
    createBridge({
      async post({ cmd, args }) {
        calls.push({ cmd, args: args as Record<string, unknown> });
        return (answers[cmd] ?? { ok: true, value: null }) as never;
      },
    }),
  );
});
afterEach(cleanup);

const el = <T extends HTMLElement>(id: string) => document.querySelector(`[data-testid="${id}"]`) as T;
const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

describe('the bill of materials dialog', () => {
  it('gives the focus to Print once the list has come, so that Enter prints', async () => {
    await renderWithTexts(<BomDialog onClose={() => {}} />);
    await settle();
    expect(document.activeElement).toBe(el('bom-print'));
    expect(el('bom-print').title).toBe('');
  });

  it('saves the CSV under the cleaned project name, with the cutting plan only while its box is on', async () => {
    await renderWithTexts(<BomDialog onClose={() => {}} />);
    await settle();
    expect(document.body.textContent).toContain('3 sections · 1,500 mm laid · ? mm per rail');
    await act(async () => el('bom-cutting-plan').click());
    await act(async () => el('bom-export').click());
    const options = calls.find((c) => c.cmd === 'plugin:dialog|save')?.args.options as { defaultPath: string };
    expect(options.defaultPath).toBe('AB - bill of materials.csv');
    const contents = calls.find((c) => c.cmd === 'save_bill_of_materials')?.args.contents as string;
    expect(contents.split('\r\n')[1]).toBe('Acme;F1;"Flex; ""long""";;Flexible track;2;3;1;1500;');
    expect(contents).toContain('Rail 1');
    expect(el('bom-status').textContent).toBe('Saved to /tmp/AB.csv');

    await act(async () => el('bom-category-tracks').click());
    expect(el<HTMLInputElement>('bom-cutting-plan').disabled).toBe(true);
    await act(async () => el('bom-export').click());
    const later = calls.filter((c) => c.cmd === 'save_bill_of_materials')[1]?.args.contents as string;
    expect(later).not.toContain('Rail 1');
  });

  it('with every category off lists nothing and offers no action', async () => {
    await renderWithTexts(<BomDialog onClose={() => {}} />);
    await settle();
    for (const key of ['tracks', 'locomotives', 'wagons']) await act(async () => el(`bom-category-${key}`).click());
    expect(el('bom-empty').textContent).toBe('Nothing to list for the selected categories.');
    expect(['bom-copy', 'bom-export', 'bom-print'].map((id) => [el<HTMLButtonElement>(id).disabled, el(id).title])).toEqual(
      Array(3).fill([true, 'Nothing to list for the selected categories.']),
    );
  });

  it('shows a failed computation in the status line, over an empty list', async () => {
    answers.get_bill_of_materials = { ok: false, error: 'no project' };
    await renderWithTexts(<BomDialog onClose={() => {}} />);
    await settle();
    expect(el('bom-status').textContent).toBe('Could not compute the bill of materials: no project');
    expect(el('bom-empty')).not.toBeNull();
  });

  it('shows the back end\'s refusal of the file', async () => {
    answers.save_bill_of_materials = { ok: false, error: 'Not a CSV file: /tmp/AB.csv.txt' };
    await renderWithTexts(<BomDialog onClose={() => {}} />);
    await settle();
    await act(async () => el('bom-export').click());
    expect(el('bom-status').textContent).toBe('Export failed: Not a CSV file: /tmp/AB.csv.txt');
  });
});
