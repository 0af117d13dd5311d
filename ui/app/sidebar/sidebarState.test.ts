// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';

import {
  easeInOutQuart,
  hideCategory,
  loadSidebarItems,
  moveSection,
  revealCategory,
  showAll,
  SIDEBAR_CATEGORIES,
  stationSummary,
  type SidebarItem,
} from './sidebarState';

beforeEach(() => localStorage.clear());

const ids = (items: SidebarItem[]) => items.map((item) => item.id);
const store = (items: unknown) => localStorage.setItem('velmora_sidebar_items', JSON.stringify(items));

describe('the stored sidebar', () => {
  it('is the default list when nothing is stored', () => {
    expect(ids(loadSidebarItems())).toEqual(['locomotives', 'trains', 'switches', 'travelRequests', 'baseboard', 'library', 'scenery']);
  });

  it('drops what is no category and keeps the rest in its order', () => {
    store([
      { id: 'library', isExpanded: false },
      { id: 'weather', isExpanded: true },
      { id: 'trains', isExpanded: true },
      { id: 'scenery', isExpanded: true },
      { id: 'baseboard', isExpanded: true },
    ]);
    expect(loadSidebarItems()).toEqual([
      { id: 'library', isExpanded: false },
      { id: 'trains', isExpanded: true },
      { id: 'scenery', isExpanded: true },
      { id: 'baseboard', isExpanded: true },
    ]);
  });

  it.each([
    {
      name: 'an old list gains the newer categories in their places',
      stored: ['blocks', 'locomotives', 'library', 'sensors'],
      expected: ['blocks', 'locomotives', 'trains', 'baseboard', 'library', 'scenery', 'sensors'],
    },
    {
      name: 'without locomotives or library they go first and last',
      stored: ['sensors'],
      expected: ['trains', 'sensors', 'scenery', 'baseboard'],
    },
  ])('$name', ({ stored, expected }) => {
    store(stored.map((id) => ({ id, isExpanded: true })));
    const items = loadSidebarItems();
    expect(ids(items)).toEqual(expected);
    expect(items.find((i) => i.id === 'scenery')?.isExpanded).toBe(false);
  });

  it('lets a newer category hidden again stay hidden', () => {
    store([{ id: 'locomotives', isExpanded: true }]);
    loadSidebarItems();
    store([{ id: 'locomotives', isExpanded: true }]);
    expect(ids(loadSidebarItems())).toEqual(['locomotives']);
  });

  it.each(['{', '"text"', '{"id":"trains"}'])('reads %s as no list', (text) => {
    localStorage.setItem('velmora_sidebar_items', text);
    expect(loadSidebarItems()).toHaveLength(7);
  });
});

describe('sidebar operations', () => {
  const items: SidebarItem[] = [
    { id: 'locomotives', isExpanded: true },
    { id: 'trains', isExpanded: false },
    { id: 'library', isExpanded: true },
  ];

  it('show every category, reveal one and hide one', () => {
    const all = showAll(items);
    expect(ids(all)).toEqual(['locomotives', 'trains', 'library', 'blocks', 'switches', 'sensors', 'baseboard', 'scenery', 'travelRequests']);
    expect(all).toHaveLength(SIDEBAR_CATEGORIES.length);
    expect(revealCategory(items, 'trains')[1]).toEqual({ id: 'trains', isExpanded: true });
    expect(revealCategory(items, 'sensors').at(-1)).toEqual({ id: 'sensors', isExpanded: true });
    expect(ids(hideCategory(items, 'trains'))).toEqual(['locomotives', 'library']);
  });

  it.each([
    ['locomotives', 'library', ['trains', 'library', 'locomotives']],
    ['library', 'locomotives', ['library', 'locomotives', 'trains']],
    ['trains', 'trains', ['locomotives', 'trains', 'library']],
    ['trains', null, ['locomotives', 'trains', 'library']],
  ] as const)('move %s onto %s', (from, to, expected) => {
    expect(ids(moveSection(items, from, to))).toEqual(expected);
  });

  it('eases the scroll in and out', () => {
    expect(easeInOutQuart(0)).toBe(0);
    expect(easeInOutQuart(0.25)).toBeCloseTo(0.03125, 10);
    expect(easeInOutQuart(0.5)).toBe(0.5);
    expect(easeInOutQuart(1)).toBe(1);
  });

  it.each([
    ['Simulation', [{ id: 'z21' }], { z21: 'offline' }, 'simulated'],
    ['Normal', [], {}, 'connecting'],
    ['Normal', [{ id: 'a' }, { id: 'b' }], { a: 'online', b: 'offline' }, 'offline'],
    ['Normal', [{ id: 'a' }, { id: 'b' }], { a: 'online' }, 'connecting'],
    ['Normal', [{ id: 'a' }], { a: 'online' }, 'online'],
  ])('sums up the stations in %s mode', (mode, stations, statuses, expected) => {
    expect(stationSummary(mode, stations, statuses)).toBe(expected);
  });
});
