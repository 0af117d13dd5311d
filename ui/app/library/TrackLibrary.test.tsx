// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { createI18n } from '../../i18n';
import { DialogProvider } from '../../kit/DialogProvider';
import { createBridge, useBridge } from '../../state/bridge';
import { EditProvider, useEditStore } from '../../state/edit/EditProvider';
import type { EditStore } from '../../state/edit/editStore';
import { resetMirror } from '../../state/mirror';
import { useSuggestionStore } from '../../state/suggestions';
import type { CatalogueCache } from '../AppServices';
import { DEFINITIONS } from './catalogueFixture';
import { TrackLibrary } from './TrackLibrary';

let edit: EditStore;
const INITIAL_SUGGESTIONS = useSuggestionStore.getState();

beforeEach(() => {
  localStorage.clear();
  resetMirror();
  useSuggestionStore.setState(INITIAL_SUGGESTIONS, true);
  useBridge(
    createBridge({
      async post({ cmd }) {
        return { ok: true, value: cmd === 'plugin:event|listen' ? 1 : null };
      },
    }),
  );
});
afterEach(() => cleanup());

function Grab() {
  edit = useEditStore();
  return null;
}

const CATALOGUE = { definitions: DEFINITIONS, paths: {}, ports: {}, actuators: {}, connections: [] } as unknown as CatalogueCache;

async function mount({ infra = CATALOGUE, followsAnchor = false }: { infra?: CatalogueCache | null; followsAnchor?: boolean } = {}) {
  const i18n = createI18n();
  await i18n.changeLanguage('en');
  let view!: ReturnType<typeof render>;
  await act(async () => {
    view = render(
      <I18nextProvider i18n={i18n}>
        <DialogProvider>
          <EditProvider>
            <Grab />
            <TrackLibrary infra={infra} followsAnchor={followsAnchor} />
          </EditProvider>
        </DialogProvider>
      </I18nextProvider>,
    );
  });
  await act(async () => edit.getState().actions.syncAppModeFromServer('Edit'));
  return view;
}

const row = (label: string) => screen.queryByRole('group', { name: label });
const pill = (label: string, text: string) => {
  const group = row(label);
  const found = [...(group?.querySelectorAll('button') ?? [])].find((b) => b.textContent === text);
  if (!found) throw new Error(`no pill ${text} in ${label}`);
  return found;
};
const active = (label: string) => [...(row(label)?.querySelectorAll('button[aria-pressed="true"]') ?? [])].map((b) => b.textContent);
const listed = () => [...document.querySelectorAll('.library-card')].map((card) => Number(card.getAttribute('data-piece')));
const count = () => document.querySelector('.library-count')?.textContent;
const notice = () => screen.queryByRole('status')?.textContent ?? null;

describe('track library', () => {
  it('renders nothing without a catalogue', async () => {
    const { container } = await mount({ infra: null });
    expect(container.textContent).toBe('');
  });

  it('lists the whole catalogue with the "all" pills active and the count', async () => {
    await mount();
    expect(listed()).toHaveLength(10);
    expect(count()).toBe('10 tracks');
    expect([active('BRAND'), active('SERIES'), active('TYPE'), active('SCALE')]).toEqual([['All'], ['All Series'], ['All Types'], ['All']]);
    expect([...row('SCALE')!.querySelectorAll('button')].map((b) => b.textContent)).toEqual(['All', 'HO', 'N', 'Z', 'None']);
    const card = document.querySelector('[data-piece="7"]') as HTMLElement;
    expect(card.title).toBe('Déviation gauche');
    expect([...card.querySelectorAll('.card-badge')].map((b) => b.textContent)).toEqual(['Streamline', 'N']);
  });

  it('lists nothing for a vendor and a scale it does not make, and counts one track in the singular', async () => {
    await mount();
    fireEvent.click(pill('BRAND', 'Peco'));
    fireEvent.click(pill('SCALE', 'Z'));
    expect(listed()).toEqual([]);
    expect(count()).toBe('0 tracks');
    fireEvent.click(pill('SCALE', 'None'));
    fireEvent.click(pill('BRAND', 'Generic'));
    expect(listed()).toEqual([9]);
    expect(count()).toBe('1 track');
  });

  it('falls back to all series when the new vendor lacks the chosen one, and hides the row without series', async () => {
    await mount();
    fireEvent.click(pill('SERIES', 'K Track'));
    expect(listed()).toEqual([4]);
    fireEvent.click(pill('BRAND', 'Peco'));
    expect(listed()).toEqual([8, 7]);
    expect(active('SERIES')).toEqual(['All Series']);
    fireEvent.click(pill('BRAND', 'Generic'));
    expect(row('SERIES')).toBeNull();
  });

  it('filters by the search text it shares with the suggestions', async () => {
    await mount();
    fireEvent.change(screen.getByPlaceholderText('Search tracks...'), { target: { value: 'sle39' } });
    expect(useSuggestionStore.getState().query).toBe('sle39');
    expect(listed()).toEqual([7]);
    act(() => useSuggestionStore.getState().setQuery('mini'));
    expect(listed()).toEqual([5]);
    // Laying a piece starts the next search afresh.
    act(() => useSuggestionStore.getState().setAnchor({ track: 1, port: 2 }, 5));
    expect((screen.getByPlaceholderText('Search tracks...') as HTMLInputElement).value).toBe('');
    expect(listed()).toHaveLength(10);
  });

  it('lists only the pieces that fit the last one laid while anchored, until the anchor is dropped', async () => {
    await mount({ followsAnchor: true });
    act(() => useSuggestionStore.getState().setAnchor({ track: 3, port: 12 }, 1));
    expect(listed()).toEqual([10, 2, 1, 3, 4]);
    expect(notice()).toBe('Rails compatible with the last one laid: Maerklin HO. Drop the suggestion (Esc in the view) to see them all.');
    act(() => useSuggestionStore.getState().setAnchor({ track: 4, port: 20 }, 9));
    expect(listed()).toEqual([9]);
    expect(notice()).toBe('Rails compatible with the last one laid: Generic. Drop the suggestion (Esc in the view) to see them all.');
    act(() => useSuggestionStore.getState().setAnchor(null));
    expect(listed()).toHaveLength(10);
    expect(notice()).toBeNull();
  });

  it('ignores a last piece that left the catalogue, and the anchor altogether unless asked to follow it', async () => {
    await mount({ followsAnchor: true });
    act(() => useSuggestionStore.getState().setAnchor({ track: 3, port: 12 }, 99));
    expect(listed()).toHaveLength(10);
    cleanup();
    await mount();
    act(() => useSuggestionStore.getState().setAnchor({ track: 3, port: 12 }, 1));
    expect(listed()).toHaveLength(10);
    expect(notice()).toBeNull();
  });

  it('chooses the clicked piece for laying and marks its card, preferring it while anchored', async () => {
    await mount({ followsAnchor: true });
    await act(async () => fireEvent.click(document.querySelector('[data-piece="2"]') as HTMLElement));
    expect((edit.getState().selectedTrackDef as { id: number }).id).toBe(2);
    expect(document.querySelector('.library-card.selected')?.getAttribute('data-piece')).toBe('2');
    expect(useSuggestionStore.getState().preferredDefId).toBeNull();

    act(() => useSuggestionStore.getState().setAnchor({ track: 3, port: 12 }, 2));
    await act(async () => fireEvent.click(document.querySelector('[data-piece="3"]') as HTMLElement));
    expect(useSuggestionStore.getState().preferredDefId).toBe(3);
    expect((edit.getState().selectedTrackDef as { id: number }).id).toBe(3);
  });
});
